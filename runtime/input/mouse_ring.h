// The ring of mouse messages: every click, wheel step and movement over the window as one or two
// 12-byte records (window position, button bits, raw movement), read by the program's mouse
// statements one record at a time.
//
// The producers run on the main thread (freeglut's mouse callbacks, the raw-motion drain), the
// reader on the program thread. The ring never empties itself: when advancing the write index
// would reach the read index the producer carries the read index along, dropping the oldest
// message. Records and both indices change only under mouse_ring_mutex, so a reader never sees a
// record half written; the indices are atomics as well so that their values can be looked at
// without the lock.
#pragma once

#include <atomic>
#include <cstdint>

struct mouse_record {
    int16_t x; // window pixels, as the window reported them
    int16_t y;
    uint32_t buttons;   // mouse_bit_*
    int16_t movement_x; // raw relative movement; 0 except in a raw-movement record
    int16_t movement_y;
};
static_assert(sizeof(mouse_record) == 12);

constexpr int32_t mouse_ring_size = 65536;
constexpr uint32_t mouse_bit_left = 1;
constexpr uint32_t mouse_bit_middle = 2;
constexpr uint32_t mouse_bit_right = 4;
constexpr uint32_t mouse_bit_wheel_up = 8;    // a wheel step with a positive direction
constexpr uint32_t mouse_bit_wheel_down = 16; // a wheel step with a negative direction

extern std::atomic<int32_t> mouse_write_index;
extern std::atomic<int32_t> mouse_read_index;

// ---- Producers (main thread) ----

// Button index 1 left, 2 middle, 3 right, 4 wheel step up, 5 wheel step down.
void mouse_button_down(int32_t index, int32_t x, int32_t y);
void mouse_button_up(int32_t index, int32_t x, int32_t y);
// The pointer moved to (x, y) in window pixels: two identical records and a new mouse state.
void mouse_moved(int32_t x, int32_t y);
// Raw relative movement (dx, dy) from the window layer; answers 0.
int32_t mouse_movement_hook(int32_t dx, int32_t dy);

// The frame size the mouse device's axes span, -1 to 1 from edge to edge. The display layer
// installs its source at start-up; until then (and in tests without one) the axes span 640x400.
using mouse_frame_size_source = void (*)(int32_t* width, int32_t* height);
void mouse_set_frame_size_source(mouse_frame_size_source source);

// ---- The program's statements (program thread) ----

// 0 when no message is waiting; otherwise moves on to the next one and returns -1.
int32_t mouse_input();
// The record the program looks at now (the one at mouse_read_index).
mouse_record mouse_current_record();
// The newest record (the one at mouse_write_index); the read position stays where it is.
mouse_record mouse_newest_record();
// n = 1 left, 2 right, 3 middle: -1 when held in the current record, else 0; n <= 0 is error 5.
int32_t mouse_button(int32_t n);
// -1 for a step up, 1 for a step down, 0 otherwise (and when both bits are set).
int32_t mouse_wheel();

// Empties the ring and puts both indices back to 0 (start-up and tests).
void mouse_ring_reset();
// A copy of record i (tests).
mouse_record mouse_ring_at(int32_t index);

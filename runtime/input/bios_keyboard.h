// The emulated BIOS keyboard data: the 16-slot type-ahead buffer (key_queue) at 0x41E-0x43D with
// its head and tail words at 0x41A and 0x41C, and the keyboard flag bytes 0x417, 0x418, 0x496.
//
// Head and tail are offsets relative to 0x400 running 0x1E, 0x20, ..., 0x3C and wrapping; the
// buffer is empty when they are equal and full when the slot after the tail is the head (15
// keys). Only the low byte of each word is the offset. The program can POKE both words, so every
// operation first checks that each low byte is even and inside 0x1E-0x3C and empties the buffer
// when one is not: a bad offset never steers a write outside the buffer. All bytes go through
// emu_load8/emu_store8. The functions marked "locked" expect the caller to hold key_input_mutex
// (key_events.h), which orders the window thread's writes against the program thread's reads.
#pragma once

#include <cstdint>

struct rt_str;

constexpr uint32_t key_queue_first = 0x1E;
constexpr uint32_t key_queue_end = 0x3E; // one past the last slot
// Keys the buffer holds at most: one slot always stays free to tell full from empty.
constexpr int32_t key_queue_capacity = 15;
constexpr uint32_t bios_keyboard_flags_1 = 0x417;
constexpr uint32_t bios_keyboard_flags_2 = 0x418;
constexpr uint32_t bios_keyboard_flags_3 = 0x496;

// Empties the buffer: head and tail both 0x1E (locked).
void key_queue_reset_locked();
// Appends one key; false when the buffer is full and the key was dropped (locked).
bool key_queue_write_locked(uint8_t character, uint8_t scan);
// Takes the oldest key; false when the buffer is empty (locked).
bool key_queue_read_locked(uint8_t* character, uint8_t* scan);
// Number of keys waiting (locked).
int32_t key_queue_count_locked();

// Waits until a key is in the buffer, key_queue_nudge is called or timeout_ms pass; returns at
// once when a key is already there. Lets a reader that has nothing to do but wait for a key sleep
// instead of polling (takes the input lock).
// A wait of long_key_wait_ms or more marks the program thread as waiting (timer_rest.h).
void key_queue_wait(int32_t timeout_ms);
constexpr int32_t long_key_wait_ms = 100;
// Wakes every key_queue_wait, for a stop that must be seen at once.
void key_queue_nudge();

// Empties the buffer (takes the input lock).
void key_queue_reset();

// INKEY$: a new temporary string of 0, 1 or 2 characters; never blocks. An extended key gives
// character 0 followed by its scan code. Program thread only.
rt_str* read_inkey();

// Display frames: the three-slot ring the frame builder fills and the renderer shows, and the
// statements that build frames on request.
//
// A slot moves free -> writing -> ready (builder), ready -> shown and ready/shown -> free
// (renderer). Every move is a compare-and-swap on `state` with acquire/release ordering, so a
// slot's pixels, width and height are written only while its owner holds it: the builder writes
// them in `frame_writing`, the renderer reads them after it turned the slot `frame_shown` and
// until it frees it. The builder never takes a shown slot and never takes the newest ready slot
// while a free one exists, so a renderer stalled mid-upload keeps its pixels. A pixel block is
// only ever replaced by a larger one and never freed otherwise.
//
// Only one thread builds at a time: the timer thread while auto_display is non-zero, otherwise
// the program thread inside display_now and wait_for_frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// Slot states.
constexpr int32_t frame_free = 1;
constexpr int32_t frame_writing = 2;
constexpr int32_t frame_ready = 3;
constexpr int32_t frame_shown = 4;

constexpr int32_t frame_slot_count = 3;

struct display_frame {
    std::atomic<int32_t> state;
    // Given when the builder took the slot; larger is newer. 0 before the first build.
    std::atomic<uint64_t> serial;
    uint32_t* pixels; // width x height, rows from the top, 0xAARRGGBB
    int32_t width;
    int32_t height;
    size_t capacity; // bytes allocated for pixels
};

extern display_frame frame_ring[frame_slot_count];
// The serial the next slot taken will get; starts at 1. Hardware commands are stamped with it.
extern std::atomic<uint64_t> frame_serial_next;
// The serial of the slot the builder finished last, published or dropped.
extern std::atomic<uint64_t> last_built_serial;

// Moves a slot from one state to another; false (and nothing changed) when it was not in `from`.
bool frame_slot_move(int32_t slot, int32_t from, int32_t to);
// The slot with the largest serial among the ready slots (and the shown ones when asked), or -1.
int32_t newest_frame_slot(bool include_shown);

// ---- Words the builder shares with the window, renderer and program thread ---------------------

// Set to 1 at the end of every build call; wait_for_frame clears it.
extern std::atomic<int32_t> frame_built;
// Pixel size of the page built last (mouse positions are mapped with it).
extern std::atomic<int32_t> frame_pixel_width;
extern std::atomic<int32_t> frame_pixel_height;
// The window is hidden: no frames are built. Written by the window layer.
extern std::atomic<int32_t> screen_hidden;
// Place of the software screen in the display order; 0 = not shown. Starts 1; written by the
// renderer's display-order statement.
extern std::atomic<int32_t> software_layer_position;
// Hosted mode only: write each frame to the image file.
extern std::atomic<int32_t> image_output_enabled;

// ---- Operations ---------------------------------------------------------------------------------

// Turns the display page into a frame when something visible changed; grants the screen lock.
void build_frame();
// The display statement: switches automatic display off (waiting for the timer thread's next
// build) or, when it is already off, builds a frame on the calling thread.
void display_now();
void auto_display_on();
// Returns once a build has run since the call (building here when automatic display is off).
void wait_for_frame();

// Start-up: every slot free with no pixels, serials from 1, shadows and remembered state reset.
// Safe to call again between tests (blocks of an earlier run are kept and reused).
void frame_ring_startup();

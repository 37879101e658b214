// The renderer: puts the newest published frame into the window, with the hardware-image layers
// and letterbox bars, in the display order, and swaps buffers.
//
// Main thread only, inside the display callback. A render is skipped when no frame period passed
// and nothing about the window changed, so the many redisplay requests cost little. A frame's
// pixels are uploaded once, when it is first shown; later renders of it reuse the texture.
// A new frame that differs from the shown one in a few rows, while the window shows the software
// screen alone at its own size, has just those rows put into the window by Xlib: a blinking
// cursor or a typed character then costs no GL drawing at all (the texture catches up at the
// next full render). A new frame equal to the shown one draws nothing.
#pragma once

#include <atomic>
#include <cstdint>

extern int32_t render_busy;
// last_built_serial at the end of the last complete render.
extern uint64_t last_shown_serial;
// Hardware image holding the shown frame's pixels; 0 = none.
extern int32_t software_screen_hardware_frame;
// 1x1 transparent black image the bars are drawn with; made on first need.
extern int32_t letterbox_image;
extern int32_t shown_width;
extern int32_t shown_height;
// Number of frames uploaded since start (each new frame once).
extern int64_t software_frame_uploads;
// New frames shown without GL, read by tests: those whose changed rows were put straight into
// the window, and those equal to the frame shown before (nothing drawn).
extern std::atomic<int64_t> row_updates;
extern std::atomic<int64_t> frames_unchanged;
// Renders that drew and swapped (skipped ones are not counted); read by tests on other threads.
extern std::atomic<int64_t> renders_drawn;

// Display order: each layer's position 1 (back) to 4 (front), 0 = not shown. The software
// screen's position (software_layer_position) lives with the frame ring.
extern std::atomic<int32_t> hardware_layer_position;
extern std::atomic<int32_t> gl_layer_position;
extern std::atomic<int32_t> hardware1_layer_position;

void render_frame();
// The frame a render works with and whether it is new.
struct frame_choice {
    int32_t chosen; // slot, -1 none
    bool is_new;
    // For a new frame of the same size as the one it replaces: the rows that differ (0 rows when
    // none does); changed_rows is -1 when that is not known.
    int32_t changed_first;
    int32_t changed_rows;
};
// Takes the newest ready frame for showing (freeing older ones) or keeps the one shown; main
// thread, for whichever path draws the window.
frame_choice choose_frame();
// Program statement: layer codes 1 software screen, 2 hardware layer, 3 second hardware layer,
// 4 the program's GL layer, 0 none. Repeated non-zero codes are error 5.
void set_display_order(int32_t a, int32_t b, int32_t c, int32_t d);
// Start-up: the command queue's list and the start order of the layers.
void renderer_startup();

// Where the frame lies in the window: the rectangle it covers, its scale, the smoothing choice and
// which letterbox bars surround it.
//
// compute_placement is a pure step over globals (frame size, window size, full-screen mode and the
// resize scaling setting), so it runs headless. The results are main-thread state: the renderer
// writes them once per render and the drawing primitives read them while mapping frame pixels to
// window pixels. Aspect divisions are done in double: a 640x400 frame in an 800 wide window gives
// 499 rows, as the float aspect 1.6f (slightly above 1.6) demands.
#pragma once

#include <cstdint>

// Window-pixel rectangle the frame covers, inclusive, and its size.
extern int32_t placement_x1;
extern int32_t placement_y1;
extern int32_t placement_x2;
extern int32_t placement_y2;
extern int32_t placement_width;
extern int32_t placement_height;
// Placement size divided by frame size.
extern float placement_scale_x;
extern float placement_scale_y;
// Draw the software frame with linear filtering.
extern int32_t placement_smooth;
// 0 none, 1 bars left and right, 2 bars top and bottom.
extern int32_t letterbox_kind;
constexpr int32_t letterbox_none = 0;
constexpr int32_t letterbox_sides = 1;
constexpr int32_t letterbox_top_bottom = 2;

// What the program thread needs of the latest placement to map window positions to frame pixels:
// compute_placement publishes it whole under a small lock. Before the first render the frame
// covers a 640x400 window one to one.
struct placement_view {
    int32_t x1;
    int32_t y1;
    float scale_x;
    float scale_y;
    int32_t frame_width; // the shown frame's size
    int32_t frame_height;
};
placement_view placement_published();

// Places a frame of frame_width x frame_height in a window of window_width x window_height,
// following full_screen_mode, full_screen_smooth and resize_scaling.
void compute_placement(int32_t frame_width, int32_t frame_height, int32_t window_width,
                       int32_t window_height);

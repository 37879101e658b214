// DRAW: the macro language of pen moves (U10R10D10L10, BM50,50, TA45 C4 E20, X and "=" variable
// references, P fills).
//
// The pen works in unrounded pixel coordinates; its direction vectors carry the screen mode's
// pixel aspect and the turn angle. The turn angle and the scale persist in the write page's
// record (draw_angle, draw_scale); the pen's end position becomes the graphics cursor, and a
// statement stopped by an error leaves the cursor as it found it (what it drew stays). Program
// thread only; returns at once while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

void draw_statement(const rt_str* commands);

// The x factor DRAW gives a screen mode's pixels (5/6 in modes 1, 7 and 13, and so on).
double draw_aspect(int32_t compatible_mode);

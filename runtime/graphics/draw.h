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

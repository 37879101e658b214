// The viewport clip of a pixel line and the walk that stores its pixels.
//
// clip_line cuts a line to an inclusive rectangle and records in line_style_phase how many
// pixels it removed from the start, so a styled line keeps its pattern in step with the part
// that was cut away. The walk goes along the major axis with a single-precision accumulator on
// the minor one, rounded half away from zero; a clipped line lies inside its rectangle, so the
// walk never goes far, whatever the endpoints were. Program thread only.
#pragma once

#include <cstdint>

// Pixels clip_line removed from the start of the line it clipped last, modulo 16 (0 when it
// removed none).
extern int32_t line_style_phase;

struct clipped_line {
    bool visible;
    int32_t x1, y1, x2, y2;
};

clipped_line clip_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t vx1, int32_t vy1,
                       int32_t vx2, int32_t vy2);

// Walks a line already inside the write page, storing the pixels whose pattern bit is set:
// pattern is rotated left by one before each pixel and bit 0 decides (all ones: every pixel).
void walk_line(const clipped_line& line, uint32_t pattern, uint32_t color);

// A plain line between two pixel positions, clipped to the write page's viewport (CIRCLE's
// radius lines, DRAW's strokes).
void draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);

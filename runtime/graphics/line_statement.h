// LINE: lines, boxes (B) and filled boxes (BF) in program coordinates, with line styles.
#pragma once

#include <cstdint>

// passed bits of line_statement.
constexpr uint32_t line_first_given = 1;
constexpr uint32_t line_step_second = 2;
constexpr uint32_t line_step_first = 4;
constexpr uint32_t line_color_given = 8;
constexpr uint32_t line_style_given = 16;

// box: 0 line, 1 B, 2 BF. style: the low 16 bits are used.
void line_statement(float x1, float y1, float x2, float y2, uint32_t color, int32_t box,
                    int32_t style, uint32_t passed);

// A styled line between two program points on the write page, clipped to its viewport. The
// first pixel uses style bit 15, the next bit 14 and so on, counted from the line's unclipped
// start.
void draw_line_styled(float x1, float y1, float x2, float y2, uint32_t color, uint32_t style);

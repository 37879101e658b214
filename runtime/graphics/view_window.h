// VIEW, WINDOW and PMAP: the viewport and the world coordinates of the write page.
//
// VIEW sets the clip rectangle (view_x1..view_y2, always inside the image) and the view offsets;
// WINDOW maps a world rectangle onto the viewport. One routine, window_mapping, derives the
// scales and offsets from the stored window corners and the viewport, for WINDOW and for VIEW
// alike, so the order of the two statements does not change where a point lands: a world corner
// always maps onto the viewport's corner, with or without SCREEN on either statement.
#pragma once

#include <cstdint>

// passed bits of view_statement.
constexpr uint32_t view_coordinates_given = 1;
constexpr uint32_t view_screen = 2;
constexpr uint32_t view_fill_given = 4;
constexpr uint32_t view_border_given = 8;

// passed bits of window_statement.
constexpr uint32_t window_coordinates_given = 1;
constexpr uint32_t window_screen = 2;

void view_statement(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
                    uint32_t passed);
void window_statement(float x1, float y1, float x2, float y2, uint32_t passed);
// type 0/1: world x/y to viewport x/y; 2/3: viewport x/y back to world.
double pmap_function(float value, int32_t type);

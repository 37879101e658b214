// CIRCLE: circles, ellipses, arcs and pie slices on the write page.
#pragma once

#include <cstdint>

// passed bits of circle_statement.
constexpr uint32_t circle_step = 1;
constexpr uint32_t circle_color_given = 2;
constexpr uint32_t circle_start_given = 4;
constexpr uint32_t circle_end_given = 8;
constexpr uint32_t circle_aspect_given = 16;

// Angles in radians, at most 2*pi in magnitude; a negative angle also draws the radius line to
// that end of the arc. Without an aspect the image's mode gives one that makes circles round on
// the old displays.
void circle_statement(double x, double y, double r, uint32_t color, double start, double end,
                      double aspect, uint32_t passed);

// The aspect CIRCLE uses on an image of this mode when none is written.
double default_circle_aspect(int32_t mode);

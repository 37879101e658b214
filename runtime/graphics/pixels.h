// PSET, PRESET and POINT: single pixels of graphics images in program coordinates.
#pragma once

#include <cstdint>

// passed bits of pset_statement and preset_statement.
constexpr uint32_t pset_step = 1;
constexpr uint32_t pset_color_given = 2;

void pset_statement(float x, float y, uint32_t color, uint32_t passed);
void preset_statement(float x, float y, uint32_t color, uint32_t passed);

// form 1: POINT(x, y) on the read page (-1 outside its viewport; a 32-bit colour comes back
// unsigned). form 0: POINT(n) with n in x: 0 and 1 the graphics cursor's pixel, 2 and 3 the
// cursor itself.
double point_function(float x, float y, int32_t form);

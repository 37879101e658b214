// PAINT with a colour: fills the 4-connected region around a seed pixel, bounded by pixels of the
// border colour (without one, of the fill colour) and by the viewport.
//
// Every pixel of the region is tested and painted exactly once, so a translucent fill blends into
// each region pixel once and a pixel of the fill colour that is not the border is passed through.
// The walk keeps its own growing list of spans and a visited map over the viewport, both kept for
// the next fill; it never recurses, and any region the image can hold fits. Program thread only.
#pragma once

#include <cstdint>

struct img_rec;

// passed bits: 1 STEP, 2 fill written, 4 border written, 8 background written (error 5).
constexpr uint32_t paint_step = 1;
constexpr uint32_t paint_fill_given = 2;
constexpr uint32_t paint_border_given = 4;
constexpr uint32_t paint_background_given = 8;

void paint_statement(float x, float y, uint32_t fill, uint32_t border, uint32_t background,
                     uint32_t passed);

// The walk alone, from a seed pixel of an image: fills the region with fill, stopping at pixels
// equal to compare (a palette index or a 32-bit colour, as the image stores it) and at the
// viewport. A seed outside the viewport or equal to compare paints nothing. Raises error 7 when
// the work memory cannot be had (what was painted stays).
void paint_region(img_rec* img, int32_t seed_x, int32_t seed_y, uint32_t fill, uint32_t compare);

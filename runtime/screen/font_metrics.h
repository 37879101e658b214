// Cell sizes of fonts as BASIC sees them, and the width text takes on an image.
//
// All of these run on the program thread and return 0 while an error is pending. They read the
// per-font tables of fonts.h and the current write page of image.h; none changes either.
#pragma once

#include <cstdint>

struct rt_str;

// Cell width / height of a font (bit 1 of passed: the font was given). Without a font the
// write page's font is measured, whatever its number; a given font must be 8, 14, 16 or a
// loaded font, anything else (9, 15 and 17 included) is error 258 with result 0.
int32_t font_width_of(int32_t font, uint32_t passed);
int32_t font_height_of(int32_t font, uint32_t passed);

// Pixels the cursor moves after printing this character code on the write page.
int32_t glyph_advance(uint32_t code);

// Printed width of text on an image (bit 1 of passed: the handle was given; without it the write
// page): characters on a text image, pixels on a graphics image. Saturates at INT32_MAX.
int32_t print_width(const rt_str* text, int32_t handle, uint32_t passed);

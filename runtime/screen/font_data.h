// Raw code-page-437 glyph bitmaps, generated at build time from Debian's console-data fonts
// (see cmake/fonts.cmake). One byte per glyph row, most significant bit = leftmost pixel.
#pragma once

#include <cstdint>

extern const uint8_t font_8x16_bits[256][16];
extern const uint8_t font_8x8_bits[256][8];

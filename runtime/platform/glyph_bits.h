// Raw code-page-437 glyph bitmaps, generated at build time from Debian's console-data fonts
// (see cmake/fonts.cmake). They sit in the platform layer because the
// message box draws with them too, below the screen that owns fonts. One byte per glyph row, most
// significant bit = leftmost pixel.
#pragma once

#include <cstdint>

extern const uint8_t font_8x16_bits[256][16];
extern const uint8_t font_8x8_bits[256][8];

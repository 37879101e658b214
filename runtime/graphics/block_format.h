// The packed block format of graphics GET and PUT, which programs see byte for byte: a 4-byte
// header (16-bit width field, 16-bit height, little-endian) and the rows top to bottom, packed
// by the image's colour depth:
//   1 bit   (w + 7) / 8 bytes, first pixel in bit 7, a bit set for a non-zero pixel;
//   2 bits  (2w + 7) / 8 bytes, four pixels a byte, first in bits 7-6;
//   4 bits  four planes of (w + 7) / 8 bytes, plane k holding bit k of each pixel;
//   8 bits  one byte a pixel;  32 bits  one 0xAARRGGBB word a pixel.
// The width field holds w times 2 on 2-bit images and w times 8 on 8-bit images, w otherwise.
//
// Sizes are computed in 64 bits, so no width, height or depth makes them wrap.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int64_t block_header_bytes = 4;

// Bytes of one packed row of w pixels at a depth (1, 2, 4, 8 or 32).
int64_t block_row_bytes(int32_t depth, int64_t w);
// Bytes of one plane of a 4-bit row (the whole row at the other depths).
int64_t block_plane_bytes(int32_t depth, int64_t w);
// Width field for w pixels; -1 when the 16-bit field cannot hold it.
int64_t block_width_field(int32_t depth, int64_t w);
// Pixels a width field stands for; -1 when the field does not fit the depth.
int64_t block_width_from_field(int32_t depth, uint32_t field);
// Largest value a pixel of the depth holds (1, 3, 15, 255, all 32 bits).
uint32_t depth_mask(int32_t depth);

// Pixel i of a packed row.
uint32_t block_pixel(const uint8_t* row, int32_t depth, int64_t plane_bytes, int64_t i);
// Sets pixel i of a packed row whose bytes started at zero.
void block_set_pixel(uint8_t* row, int32_t depth, int64_t plane_bytes, int64_t i, uint32_t value);

uint16_t block_load16(const uint8_t* at);
void block_store16(uint8_t* at, uint16_t value);

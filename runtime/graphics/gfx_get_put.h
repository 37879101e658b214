// Graphics GET and PUT: a rectangle of a graphics page into a program array in the packed block
// format (block_format.h), and such a block drawn back with an action, a transparent colour and
// clipping at the image's edges.
//
// The array is its first byte and its size in bytes; nothing outside it is ever read or
// written, whatever its header says. Every failure is error 5 and changes neither the image nor
// the array. Program thread only; nothing happens while an error is pending.
#pragma once

#include <cstddef>
#include <cstdint>

// gfx_get flags.
constexpr uint32_t get_step_first = 1;
constexpr uint32_t get_step_second = 2;
constexpr uint32_t get_off_colour_given = 4;

// Reads the read page. Without the off-image colour the rectangle must lie inside the image;
// with it, pixels outside read as that colour masked to the depth.
void gfx_get(float x1, float y1, float x2, float y2, uint8_t* array, size_t array_bytes,
             uint32_t off_colour, uint32_t flags);

// gfx_put actions.
constexpr int32_t put_xor = 0;
constexpr int32_t put_pset = 1;
constexpr int32_t put_preset = 2;
constexpr int32_t put_and = 3;
constexpr int32_t put_or = 4;
constexpr int32_t put_xor_named = 5;
// gfx_put flags; any bit above these means the transparent colour was written.
constexpr uint32_t put_step = 1;
constexpr uint32_t put_clip = 2;
constexpr uint32_t put_transparent_given = 4;

// Draws on the write page at (x, y). Without the clip flag the block must lie inside the image;
// with it, the part inside is drawn.
void gfx_put(float x, float y, const uint8_t* array, size_t array_bytes, int32_t action,
             uint32_t transparent, uint32_t flags);

// Properties of images asked and set by handle: size, pixel size, colours, transparency,
// blending, palette entries and palette copies, fonts and print mode.
//
// Every operation resolves its optional handle as the handle operations of image.h do (bit 1 of
// passed: the handle was written; without it the write page) and returns 0 at once while an
// error is pending. The size queries and the blend statements also take a hardware image's
// handle (hardware_handles.h). Program thread only.
#pragma once

#include <cstdint>

int32_t width_function(int32_t handle, uint32_t passed);
int32_t height_function(int32_t handle, uint32_t passed);
// 0 for text images, 4 for 32-bit images, 1 for the other graphics images.
int32_t pixel_size_function(int32_t handle, uint32_t passed);
uint32_t default_colour_function(int32_t handle, uint32_t passed);
uint32_t background_colour_function(int32_t handle, uint32_t passed);
// -1 for text images, 0 for 32-bit images, else the transparent colour (-1: none).
int32_t clear_colour_function(int32_t handle, uint32_t passed);
// -1 for a 32-bit image that blends, else 0.
int32_t blend_function(int32_t handle, uint32_t passed);
// BLEND is error 5 on a palette image; DONTBLEND does nothing there.
void blend_statement(int32_t handle, uint32_t passed);
void dont_blend_statement(int32_t handle, uint32_t passed);
// Palette entry with its alpha byte set; error 5 (result 0) without a palette or for an index
// outside 0-255. Entries are set with set_palette_entry (image.h).
uint32_t palette_colour_function(int32_t index, int32_t handle, uint32_t passed);
// All 256 entries from the source's palette (default: the read page) to the target's (default:
// the write page); bits of passed: 1 source written, 2 target written.
void copy_palette(int32_t source, int32_t target, uint32_t passed);
int32_t font_function(int32_t handle, uint32_t passed);
// Releases a loaded font (32 and up); error 258 for any other number, 5 while an image uses it.
void free_font(int32_t font);
int32_t print_mode_function(int32_t handle, uint32_t passed);

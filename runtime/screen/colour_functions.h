// Colour values for an image: building them from components (the nearest palette index on
// palette images), taking them apart, the transparent colour and the alpha of 32-bit pixels.
//
// A colour is 0xAARRGGBB on 32-bit images and a palette index on the others. Each operation
// resolves its optional handle as image.h does (given: the handle was written; without it the
// write page) and returns 0 at once while an error is pending. Program thread only.
#pragma once

#include <cstdint>

// Components are clamped to 0-255 first.
uint32_t rgb_function(int32_t r, int32_t g, int32_t b, int32_t handle, int32_t given);
uint32_t rgba_function(int32_t r, int32_t g, int32_t b, int32_t a, int32_t handle, int32_t given);

// One component of a colour. On a palette image the colour must be an index the image can
// show (error 5 otherwise, result 0); its alpha is 0 for the transparent colour, else 255.
uint32_t red_function(uint32_t colour, int32_t handle, int32_t given);
uint32_t green_function(uint32_t colour, int32_t handle, int32_t given);
uint32_t blue_function(uint32_t colour, int32_t handle, int32_t given);
uint32_t alpha_function(uint32_t colour, int32_t handle, int32_t given);

// Bits of clear_colour_statement's flags.
constexpr uint32_t clear_colour_none = 1;
constexpr uint32_t clear_colour_given = 2;
constexpr uint32_t clear_colour_handle = 4;
// Palette image: the colour becomes the transparent colour (NONE alone: none). 32-bit image:
// every pixel with the colour's red, green and blue gets alpha 0.
void clear_colour_statement(uint32_t colour, int32_t handle, uint32_t flags);

// Bits of set_alpha_statement's flags.
constexpr uint32_t set_alpha_colour1 = 1;
constexpr uint32_t set_alpha_handle = 2;
constexpr uint32_t set_alpha_colour2 = 4;
// 32-bit images only: the pixels equal to colour1, or with every channel between colour1's and
// colour2's, or all pixels without colour1, get the alpha.
void set_alpha_statement(int32_t alpha, uint32_t colour1, uint32_t colour2, int32_t handle,
                         uint32_t flags);

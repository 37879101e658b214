// Storing colours into pixels: the pixel rule with alpha blending, single pixels and rectangle
// fills in pixel and in program coordinates.
//
// The pixel rule (store_pixel): 1-byte images take colour AND color_mask; 4-byte images with
// dont_blend take the colour unchanged; otherwise the source alpha decides: 255 stores, 0 leaves
// the pixel, 127 and 128 average the colour channels (low bit dropped) and every other alpha
// blends each channel through blend_table. Text images (2-byte cells) have no pixels and are
// never written here.
//
// Every write goes through page_access.h, since any image may be the page the frame builder is
// reading. Every entry point keeps its writes inside the image: callers that promise in-range
// coordinates are still clipped to the image bounds, so a wrong caller cannot write outside a
// page. Program thread only.
#pragma once

#include <cstdint>

struct img_rec;

// The 32-bit blend of a source colour over a destination pixel (alpha rule above).
uint32_t blend_pixel(uint32_t source, uint32_t destination);

// Pixel (x, y) of an image by the pixel rule; ignored outside the image or on a text image.
void image_pset(img_rec* img, int32_t x, int32_t y, uint32_t color);
// Inclusive pixel rectangle of an image by the pixel rule, clipped to the image.
void image_fill_rect(img_rec* img, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);

// The same on the write page.
void pset_pixel(int32_t x, int32_t y, uint32_t color);
// As pset_pixel, but a pixel outside the write page's viewport is ignored.
void pset_pixel_clipped(int32_t x, int32_t y, uint32_t color);
void fill_rect_pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color);
// A rectangle in program coordinates: mapped through the viewport and WINDOW, ordered, clipped
// to the viewport, then filled as fill_rect_pixels.
void fill_rect_view(float x1, float y1, float x2, float y2, uint32_t color);
// Nearest integer of a single-precision value, ties to even, saturated to the int32 range.
int32_t round_to_pixel(float value);

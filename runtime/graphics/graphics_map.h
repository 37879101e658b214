// Program coordinates to pixel positions, and the checks every graphics statement starts with.
//
// A point of the program goes through the write page's viewport and WINDOW (clipping_or_scaling
// 0, 1 or 2) to a pixel. Three precisions are in use: the ordinary mapping narrows the scaled
// value to single precision and rounds ties to even; PSET rounds the double-precision value
// without narrowing it; CIRCLE keeps the unrounded double and rounds later in its own way.
//
// Invariant: every pixel position handed out here lies within +-pixel_limit, so differences of
// two positions fit in 32 bits and no conversion to an integer type ever sees a value it cannot
// hold. A coordinate that is not a number is refused (ok false: nothing is drawn); an infinite
// or larger one is saturated to the limit, which keeps its direction for lines and boxes.
#pragma once

#include "runtime/screen/fill.h"
#include "runtime/screen/image.h"

#include <cstdint>

constexpr int32_t pixel_limit = int32_t(1) << 30;

struct pixel_point {
    int32_t x;
    int32_t y;
    bool ok; // false: a coordinate was not a number
};

// Nearest integer of a single-precision value, ties to even, saturated to +-pixel_limit; NaN
// gives 0 (callers that must refuse NaN test it first).
int32_t round_even_saturated(float value);
// Nearest integer of a double, ties to even, saturated as above.
int32_t round_even_saturated(double value);
// Nearest integer of a double, halves away from zero, saturated as above.
int32_t round_away_saturated(double value);
// v + offset, saturated to +-pixel_limit.
int32_t offset_saturated(int32_t v, int32_t offset);

// The ordinary mapping of (x, y) on an image: single precision, ties to even.
pixel_point map_point(const img_rec* img, float x, float y);
// One axis of the unrounded mapping CIRCLE uses: the scaled value plus the view offset.
double map_x_exact(const img_rec* img, double x);
double map_y_exact(const img_rec* img, double y);

// Stores pixels of one colour on one image by the pixel rule of image_pset, with the common
// cases inline: palette images and 32-bit images that store without blending. Positions
// outside the image are ignored, as image_pset ignores them.
struct pixel_writer {
    img_rec* img;
    uint32_t color;
    uint32_t width, height;
    uint8_t path; // 1: one byte, 4: a 32-bit word stored as is, 0: through image_pset

    pixel_writer(img_rec* image, uint32_t pixel_color);
    void store(int32_t x, int32_t y) const {
        if (uint32_t(x) >= width || uint32_t(y) >= height) return;
        const size_t at = size_t(y) * width + uint32_t(x);
        if (path == 1)
            pixel_store8(img->data, at, uint8_t(color));
        else if (path == 4)
            pixel_store32(img->data, at, color);
        else
            image_pset(img, x, y, color);
    }
};

// Whether a pixel lies inside the image's viewport (inclusive bounds).
inline bool inside_view(const img_rec* img, int32_t x, int32_t y) {
    return x >= img->view_x1 && x <= img->view_x2 && y >= img->view_y1 && y <= img->view_y2;
}

// The write page when it is a graphics image; on a text image raises error 5 and gives null.
img_rec* graphics_write_page();

// Program coordinates to pixels with the saturation that keeps every position within
// +-pixel_limit (see graphics_map.h).
#include "runtime/graphics/graphics_map.h"

#include "runtime/core/errors.h"

#include <algorithm>
#include <cmath>

namespace {

// NaN gives 0. A value at or beyond either limit is clamped to it. Anything else is narrowed by
// truncation, which is exact here because callers pass values that are already whole or already
// rounded.
int32_t saturate(double rounded) {
    if (std::isnan(rounded)) return 0;
    if (rounded <= -double(pixel_limit)) return -pixel_limit;
    if (rounded >= double(pixel_limit)) return pixel_limit;
    return int32_t(rounded);
}

} // namespace

// The rounding happens in single precision with the current rounding mode, ties to even by
// default: 2.5f gives 2 and 3.5f gives 4.
int32_t round_even_saturated(float value) {
    return saturate(double(std::nearbyint(value)));
}

int32_t round_even_saturated(double value) {
    return saturate(std::nearbyint(value));
}

// Adding the half and then truncating toward zero rounds halves outward: -2.5 becomes -3.0, then
// -3. NaN fails the test and goes to saturate, so it gives 0.
int32_t round_away_saturated(double value) {
    // Compared before the +-0.5, which would be lost (or overflow) far out.
    if (!(std::fabs(value) < double(pixel_limit))) return saturate(value);
    return int32_t(value < 0 ? value - 0.5 : value + 0.5);
}

// The sum is formed in 64 bits, so it cannot overflow before the clamp: pixel_limit + 5 gives
// pixel_limit.
int32_t offset_saturated(int32_t v, int32_t offset) {
    return int32_t(std::clamp<int64_t>(int64_t(v) + offset, -pixel_limit, pixel_limit));
}

// Scaling applies only in mode 2, and the view offset in modes 1 and 2. ok is tested after
// scaling, so a product that becomes NaN there is refused as well.
pixel_point map_point(const img_rec* img, float x, float y) {
    float sx = x, sy = y;
    if (img->clipping_or_scaling == 2) {
        sx = x * img->scaling_x + img->scaling_offset_x;
        sy = y * img->scaling_y + img->scaling_offset_y;
    }
    pixel_point p{round_even_saturated(sx), round_even_saturated(sy),
                  !std::isnan(sx) && !std::isnan(sy)};
    if (img->clipping_or_scaling != 0) {
        p.x = offset_saturated(p.x, img->view_offset_x);
        p.y = offset_saturated(p.y, img->view_offset_y);
    }
    return p;
}

double map_x_exact(const img_rec* img, double x) {
    if (img->clipping_or_scaling == 2)
        return x * img->scaling_x + img->scaling_offset_x + img->view_offset_x;
    if (img->clipping_or_scaling == 1) return x + img->view_offset_x;
    return x;
}

double map_y_exact(const img_rec* img, double y) {
    if (img->clipping_or_scaling == 2)
        return y * img->scaling_y + img->scaling_offset_y + img->view_offset_y;
    if (img->clipping_or_scaling == 1) return y + img->view_offset_y;
    return y;
}

// Stays on path 0 for 32-bit colours that must blend. Any other pixel size gets width 0, so every
// store is ignored.
pixel_writer::pixel_writer(img_rec* image, uint32_t pixel_color)
    : img(image), color(pixel_color), width(0), height(0), path(0) {
    if (!img || !img->data) return; // width 0: every store is ignored
    width = img->width, height = img->height;
    if (img->bytes_per_pixel == 1) {
        path = 1;
        color = pixel_color & img->color_mask;
    } else if (img->bytes_per_pixel == 4 && (img->dont_blend || (pixel_color >> 24) == 255)) {
        path = 4;
    } else if (img->bytes_per_pixel != 4) {
        width = height = 0; // text cells have no pixels
    }
}

img_rec* graphics_write_page() {
    img_rec* img = write_image();
    if (!img || img->text) {
        raise_error(error_illegal_function_call);
        return nullptr;
    }
    return img;
}

// Pixel rule, single pixels and rectangle fills.
//
// Opaque fills (1-byte images, dont_blend, alpha 255) are row fills; alpha 0 writes nothing;
// the half-blend alphas 127 and 128 average with one add and shift for all three channels; the
// rest reads blend_table with the three source rows fixed once per fill, so a pixel costs three
// byte reads and one alpha_table read.
#include "runtime/screen/fill.h"

#include "runtime/screen/blend.h"
#include "runtime/screen/image.h"

#include <algorithm>
#include <cmath>

namespace {

// Corners are inclusive pixel coordinates, so x1 == x2 is a rectangle one pixel wide.
struct pixel_rect {
    int32_t x1, y1, x2, y2;
};

// Clips an inclusive rectangle to the image; false when nothing of it is left.
bool clip_to_image(const img_rec* img, pixel_rect& r) {
    // Corners given in either order are put in order, then clamped to the image. A rectangle
    // wholly off one side ends with x1 > x2 or y1 > y2 and is rejected.
    if (r.x1 > r.x2) std::swap(r.x1, r.x2);
    if (r.y1 > r.y2) std::swap(r.y1, r.y2);
    r.x1 = std::max(r.x1, 0);
    r.y1 = std::max(r.y1, 0);
    r.x2 = std::min(r.x2, int32_t(img->width) - 1);
    r.y2 = std::min(r.y2, int32_t(img->height) - 1);
    return r.x1 <= r.x2 && r.y1 <= r.y2;
}

bool has_pixels(const img_rec* img) {
    // Only 1-byte palette pixels and 4-byte 0xAARRGGBB pixels are drawn. Any other image, or one
    // without data, is skipped by every drawing function here.
    return img && img->data && (img->bytes_per_pixel == 1 || img->bytes_per_pixel == 4);
}

size_t pixel_index(const img_rec* img, int32_t x, int32_t y) {
    // Row-major pixel number; 32-bit callers multiply it by 4 to get a byte offset.
    return size_t(y) * size_t(img->width) + size_t(x);
}

// Blends with the three source rows of blend_table picked once.
struct blender {
    uint32_t alpha;
    const uint8_t* blue_row;
    const uint8_t* green_row;
    const uint8_t* red_row;
    uint32_t source;

    // blend_table is laid out by alpha, then source byte, then destination byte, 256 entries each.
    // So alpha << 16 plus source << 8 picks a 256-byte row, which is then indexed by the
    // destination byte.
    explicit blender(uint32_t color) : alpha(color >> 24), source(color) {
        if (blend_tables_present()) {
            const uint8_t* base = blend_table + (size_t(alpha) << 16);
            blue_row = base + (size_t(color & 0xFF) << 8);
            green_row = base + (size_t((color >> 8) & 0xFF) << 8);
            red_row = base + (size_t((color >> 16) & 0xFF) << 8);
        } else {
            // When the tables are not built yet they are built here, but this blender still falls
            // back to blend_pixel for every pixel of the current fill.
            build_blend_tables();
            blue_row = green_row = red_row = nullptr;
        }
    }

    uint32_t over(uint32_t d) const {
        if (!blue_row) return blend_pixel(source, d);
        const uint32_t b = blue_row[d & 0xFF];
        const uint32_t g = green_row[(d >> 8) & 0xFF];
        const uint32_t r = red_row[(d >> 16) & 0xFF];
        // The destination's alpha is combined with the source alpha through alpha_lookup, not
        // copied.
        return (uint32_t(alpha_lookup(alpha, d >> 24)) << 24) | (r << 16) | (g << 8) | b;
    }
};

} // namespace

uint32_t blend_pixel(uint32_t source, uint32_t destination) {
    const uint32_t a = source >> 24;
    if (a == 255) return source;
    if (a == 0) return destination;
    const uint32_t alpha = uint32_t(alpha_lookup(a, destination >> 24)) << 24;
    // Masking off each channel's low bit keeps the add from carrying into the next channel:
    // channels 0xFF and 0x01 become 0xFE and 0x00 and average to 0x7F.
    if (a == 127 || a == 128)
        return alpha | (((source & 0xFEFEFE) + (destination & 0xFEFEFE)) >> 1);
    uint32_t rgb = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        rgb |= uint32_t(blend_lookup(a, (source >> shift) & 0xFF, (destination >> shift) & 0xFF))
               << shift;
    return alpha | rgb;
}

void image_pset(img_rec* img, int32_t x, int32_t y, uint32_t color) {
    if (!has_pixels(img)) return;
    if (x < 0 || y < 0 || x >= img->width || y >= img->height) return;
    const size_t at = pixel_index(img, x, y);
    if (img->bytes_per_pixel == 1) {
        // Palette colours keep only the bits of color_mask.
        pixel_store8(img->data, at, uint8_t(color & img->color_mask));
    } else if (img->dont_blend || (color >> 24) == 255) {
        pixel_store32(img->data, at, color);
    } else if ((color >> 24) != 0) {
        pixel_store32(img->data, at, blend_pixel(color, pixel_load32(img->data, at)));
    }
}

void image_fill_rect(img_rec* img, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    if (!has_pixels(img)) return;
    pixel_rect r{x1, y1, x2, y2};
    if (!clip_to_image(img, r)) return;
    const size_t columns = size_t(r.x2 - r.x1 + 1);
    if (img->bytes_per_pixel == 1) {
        const uint8_t value = uint8_t(color & img->color_mask);
        for (int32_t y = r.y1; y <= r.y2; y++)
            shared_fill8(img->data + pixel_index(img, r.x1, y), value, columns);
        return;
    }
    const uint32_t a = color >> 24;
    if (img->dont_blend || a == 255) {
        for (int32_t y = r.y1; y <= r.y2; y++)
            shared_fill32(img->data + pixel_index(img, r.x1, y) * 4, color, columns);
        return;
    }
    if (a == 0) return;
    if (a == 127 || a == 128) {
        // The same carry-free average as blend_pixel, with the source half computed once for the
        // whole fill.
        const uint32_t half = (color & 0xFEFEFE);
        for (int32_t y = r.y1; y <= r.y2; y++) {
            for (size_t at = pixel_index(img, r.x1, y), end = at + columns; at < end; at++) {
                const uint32_t d = pixel_load32(img->data, at);
                pixel_store32(img->data, at,
                              (uint32_t(alpha_lookup(a, d >> 24)) << 24) |
                                  ((half + (d & 0xFEFEFE)) >> 1));
            }
        }
        return;
    }
    const blender blend(color);
    for (int32_t y = r.y1; y <= r.y2; y++)
        for (size_t at = pixel_index(img, r.x1, y), end = at + columns; at < end; at++)
            pixel_store32(img->data, at, blend.over(pixel_load32(img->data, at)));
}

void pset_pixel(int32_t x, int32_t y, uint32_t color) {
    image_pset(write_image(), x, y, color);
}

void pset_pixel_clipped(int32_t x, int32_t y, uint32_t color) {
    img_rec* img = write_image();
    if (!img) return;
    // The viewport test uses the coordinates as given, with no scaling or offset, before
    // image_pset checks the image bounds.
    if (x < img->view_x1 || x > img->view_x2 || y < img->view_y1 || y > img->view_y2) return;
    image_pset(img, x, y, color);
}

void fill_rect_pixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color) {
    image_fill_rect(write_image(), x1, y1, x2, y2, color);
}

int32_t round_to_pixel(float value) {
    if (std::isnan(value)) return 0;
    // nearbyint follows the current rounding mode. In the default mode halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
    const float r = std::nearbyint(value);
    // 2147483648 is 2^31, exactly representable as a float. Anything at or beyond either end
    // saturates instead of overflowing the conversion.
    if (r <= -2147483648.0f) return INT32_MIN;
    if (r >= 2147483648.0f) return INT32_MAX;
    return int32_t(r);
}

namespace {

// Integer sum that saturates instead of wrapping (mapped corners can be anywhere).
int32_t offset_by(int32_t v, int32_t offset) {
    // The sum is taken in 64 bits and clamped, so INT32_MAX plus a positive offset stays
    // INT32_MAX.
    const int64_t sum = int64_t(v) + offset;
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void map_point(const img_rec* img, float x, float y, int32_t& px, int32_t& py) {
    // Mode 2 multiplies by scaling_x and scaling_y and adds the scaling offsets before adding the
    // view offset. Mode 1 adds only the view offset. Otherwise the coordinates are already pixels.
    if (img->clipping_or_scaling == 2) {
        px = offset_by(round_to_pixel(x * img->scaling_x + img->scaling_offset_x),
                       img->view_offset_x);
        py = offset_by(round_to_pixel(y * img->scaling_y + img->scaling_offset_y),
                       img->view_offset_y);
    } else if (img->clipping_or_scaling == 1) {
        px = offset_by(round_to_pixel(x), img->view_offset_x);
        py = offset_by(round_to_pixel(y), img->view_offset_y);
    } else {
        px = round_to_pixel(x);
        py = round_to_pixel(y);
    }
}

} // namespace

void fill_rect_view(float x1, float y1, float x2, float y2, uint32_t color) {
    img_rec* img = write_image();
    if (!has_pixels(img)) return;
    if (img->view_x1 > img->view_x2 || img->view_y1 > img->view_y2) return;
    pixel_rect r{};
    map_point(img, x1, y1, r.x1, r.y1);
    map_point(img, x2, y2, r.x2, r.y2);
    if (r.x1 > r.x2) std::swap(r.x1, r.x2);
    if (r.y1 > r.y2) std::swap(r.y1, r.y2);
    // A rectangle wholly outside the viewport is dropped. One that overlaps is clamped to the
    // viewport, and image_fill_rect then also clips it to the image.
    if (r.x2 < img->view_x1 || r.x1 > img->view_x2 || r.y2 < img->view_y1 || r.y1 > img->view_y2)
        return;
    r.x1 = std::clamp(r.x1, img->view_x1, img->view_x2);
    r.x2 = std::clamp(r.x2, img->view_x1, img->view_x2);
    r.y1 = std::clamp(r.y1, img->view_y1, img->view_y2);
    r.y2 = std::clamp(r.y2, img->view_y1, img->view_y2);
    image_fill_rect(img, r.x1, r.y1, r.x2, r.y2, color);
}

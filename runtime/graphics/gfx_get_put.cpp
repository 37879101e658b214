// Graphics GET and PUT (see the header).
//
// Positions come from the page's mapping (graphics_map.h), which keeps them within
// +-pixel_limit; sizes and bounds are then worked out in 64 bits, so a block as large as its
// header allows, at any position, is measured without wrapping before anything is touched.
#include "runtime/graphics/gfx_get_put.h"

#include "runtime/core/errors.h"
#include "runtime/graphics/block_format.h"
#include "runtime/graphics/graphics_map.h"
#include "runtime/screen/page_change.h"

#include <algorithm>
#include <cstring>

namespace {

void illegal() {
    raise_error(error_illegal_function_call);
}

int32_t depth_of(const img_rec* img) {
    return img->bytes_per_pixel == 4 ? 32 : img->bits_per_pixel;
}

uint32_t load_pixel(const img_rec* img, int64_t x, int64_t y) {
    const size_t at = size_t(y) * img->width + size_t(x);
    return img->bytes_per_pixel == 4 ? pixel_load32(img->data, at)
                                     : pixel_load8(img->data, at) & img->color_mask;
}

void store_pixel(img_rec* img, int64_t x, int64_t y, uint32_t value) {
    const size_t at = size_t(y) * img->width + size_t(x);
    if (img->bytes_per_pixel == 4)
        pixel_store32(img->data, at, value);
    else
        pixel_store8(img->data, at, uint8_t(value & img->color_mask));
}

uint32_t combine(int32_t action, uint32_t old_value, uint32_t value, uint32_t mask) {
    switch (action) {
    case put_pset:
        return value;
    case put_preset:
        return ~value & mask;
    case put_and:
        return old_value & value;
    case put_or:
        return old_value | value;
    default:
        return old_value ^ value;
    }
}

// A STEP position: added to the graphics cursor, which then moves there.
void step_from_cursor(img_rec* img, float& x, float& y) {
    x += img->gfx_x;
    y += img->gfx_y;
    img->gfx_x = x;
    img->gfx_y = y;
}

} // namespace

void gfx_get(float x1, float y1, float x2, float y2, uint8_t* array, size_t array_bytes,
             uint32_t off_colour, uint32_t flags) {
    if (pending_error.load()) return;
    img_rec* img = read_image();
    if (img->text) return illegal();
    if (flags & get_step_first) step_from_cursor(img, x1, y1);
    if (flags & get_step_second) step_from_cursor(img, x2, y2);
    const pixel_point a = map_point(img, x1, y1), b = map_point(img, x2, y2);
    if (!a.ok || !b.ok) return illegal();
    const int64_t left = std::min(a.x, b.x), right = std::max(a.x, b.x);
    const int64_t top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    const bool off_allowed = flags & get_off_colour_given;
    if (!off_allowed && (left < 0 || top < 0 || right >= img->width || bottom >= img->height))
        return illegal();
    const int32_t depth = depth_of(img);
    const int64_t w = right - left + 1, h = bottom - top + 1;
    const int64_t width_field = block_width_field(depth, w);
    if (width_field < 0 || h > 0xFFFF) return illegal();
    const int64_t row_bytes = block_row_bytes(depth, w);
    const int64_t plane_bytes = block_plane_bytes(depth, w);
    if (uint64_t(block_header_bytes + row_bytes * h) > array_bytes) return illegal();

    const uint32_t off_value = off_colour & depth_mask(depth);
    block_store16(array, uint16_t(width_field));
    block_store16(array + 2, uint16_t(h));
    uint8_t* row = array + block_header_bytes;
    for (int64_t y = top; y <= bottom; y++, row += row_bytes) {
        std::memset(row, 0, size_t(row_bytes));
        const bool row_inside = y >= 0 && y < img->height;
        for (int64_t x = left; x <= right; x++) {
            const bool inside = row_inside && x >= 0 && x < img->width;
            const uint32_t value = inside ? load_pixel(img, x, y) : off_value;
            block_set_pixel(row, depth, plane_bytes, x - left, value);
        }
    }
}

void gfx_put(float x, float y, const uint8_t* array, size_t array_bytes, int32_t action,
             uint32_t transparent, uint32_t flags) {
    if (pending_error.load()) return;
    img_rec* img = graphics_write_page();
    if (!img) return;
    if (action < put_xor || action > put_xor_named) return illegal();
    if (flags & put_step) step_from_cursor(img, x, y);
    const pixel_point at = map_point(img, x, y);
    if (!at.ok || array_bytes < size_t(block_header_bytes)) return illegal();
    const int32_t depth = depth_of(img);
    const int64_t w = block_width_from_field(depth, block_load16(array));
    const int64_t h = block_load16(array + 2);
    if (w < 0) return illegal();
    const bool clip = flags & put_clip;
    const int64_t x0 = at.x, y0 = at.y;
    if (!clip && (x0 < 0 || y0 < 0 || x0 + w - 1 >= img->width || y0 + h - 1 >= img->height))
        return illegal();
    const int64_t row_bytes = block_row_bytes(depth, w);
    const int64_t plane_bytes = block_plane_bytes(depth, w);
    if (uint64_t(block_header_bytes + row_bytes * h) > array_bytes) return illegal();

    const uint32_t mask = depth_mask(depth);
    const bool skip_transparent = (flags & ~(put_step | put_clip)) != 0;
    const uint32_t clear_value = transparent & mask;
    // The part of the block that lies on the image.
    const int64_t first_x = std::max<int64_t>(0, -x0),
                  last_x = std::min<int64_t>(w, img->width - x0);
    const int64_t first_y = std::max<int64_t>(0, -y0),
                  last_y = std::min<int64_t>(h, img->height - y0);
    const uint8_t* rows = array + block_header_bytes;
    for (int64_t by = first_y; by < last_y; by++) {
        const uint8_t* row = rows + by * row_bytes;
        for (int64_t bx = first_x; bx < last_x; bx++) {
            const uint32_t value = block_pixel(row, depth, plane_bytes, bx);
            if (skip_transparent && value == clear_value) continue;
            const int64_t px = x0 + bx, py = y0 + by;
            store_pixel(img, px, py, combine(action, load_pixel(img, px, py), value, mask));
        }
    }
    shown_page_touched(img);
}

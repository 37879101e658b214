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

// What every row of one PUT shares.
struct put_span {
    img_rec* img;
    int32_t depth;
    int32_t action;
    bool skip_transparent;
    uint32_t clear_value;
    uint32_t mask;
    int64_t plane_bytes;
};

// Combines pixels first_x .. last_x - 1 of a packed row with the image row starting at pixel
// index line; one instance per action, so the inner loop has no switch.
template <class Op>
void combine_row(const put_span& s, const uint8_t* row, size_t line, int64_t first_x,
                 int64_t last_x, Op op) {
    img_rec* img = s.img;
    for (int64_t bx = first_x; bx < last_x; bx++) {
        uint32_t value = 0;
        if (s.depth == 8)
            value = row[bx];
        else if (s.depth == 32)
            std::memcpy(&value, row + 4 * bx, 4);
        else
            value = block_pixel(row, s.depth, s.plane_bytes, bx);
        if (s.skip_transparent && value == s.clear_value) continue;
        const size_t at = line + size_t(bx);
        if (s.depth == 32) {
            pixel_store32(img->data, at, op(pixel_load32(img->data, at), value));
        } else {
            const uint32_t old_value = pixel_load8(img->data, at) & img->color_mask;
            pixel_store8(img->data, at, uint8_t(op(old_value, value) & img->color_mask));
        }
    }
}

// Pixels first_x .. last_x - 1 of a packed row onto image row y, the block's left edge at x0.
void put_row(const put_span& s, const uint8_t* row, int64_t y, int64_t x0, int64_t first_x,
             int64_t last_x) {
    if (first_x >= last_x) return;
    img_rec* img = s.img;
    const size_t line = size_t(y) * img->width + size_t(x0);
    // A plain copy when every value is stored as it is: PSET of whole bytes or words.
    const bool whole_values = s.depth == 32 || (s.depth == 8 && img->color_mask == 255);
    if (s.action == put_pset && !s.skip_transparent && whole_values) {
        const size_t unit = s.depth == 32 ? 4 : 1;
        shared_move(img->data + (line + size_t(first_x)) * unit, row + size_t(first_x) * unit,
                    size_t(last_x - first_x) * unit);
        return;
    }
    switch (s.action) {
    case put_pset:
        return combine_row(s, row, line, first_x, last_x, [](uint32_t, uint32_t v) { return v; });
    case put_preset:
        return combine_row(s, row, line, first_x, last_x,
                           [m = s.mask](uint32_t, uint32_t v) { return ~v & m; });
    case put_and:
        return combine_row(s, row, line, first_x, last_x,
                           [](uint32_t old, uint32_t v) { return old & v; });
    case put_or:
        return combine_row(s, row, line, first_x, last_x,
                           [](uint32_t old, uint32_t v) { return old | v; });
    default:
        return combine_row(s, row, line, first_x, last_x,
                           [](uint32_t old, uint32_t v) { return old ^ v; });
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
    const put_span span{img, depth, action, skip_transparent, clear_value, mask, plane_bytes};
    for (int64_t by = first_y; by < last_y; by++)
        put_row(span, rows + by * row_bytes, y0 + by, x0, first_x, last_x);
    shown_page_touched(img);
}

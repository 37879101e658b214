// Single pixels in program coordinates.
//
// PSET maps a point as POINT, LINE and PMAP do (single precision, ties to even), so the pixel it
// lights is the one POINT reads back and PMAP names; a point that is not a number moves the
// graphics cursor like any other but stores nothing. POINT reads whatever an error left behind:
// it does not look at pending_error.
#include "runtime/graphics/pixels.h"

#include "runtime/core/errors.h"
#include "runtime/graphics/graphics_map.h"

#include <cmath>

namespace {

void set_pixel(float x, float y, uint32_t color, uint32_t passed, bool preset) {
    if (pending_error.load() != 0) return;
    img_rec* img = graphics_write_page();
    if (!img) return;
    if (passed & pset_step) {
        img->gfx_x += x;
        img->gfx_y += y;
    } else {
        img->gfx_x = x;
        img->gfx_y = y;
    }
    if (!(passed & pset_color_given)) color = preset ? img->background_color : img->color;
    img->draw_color = color;
    const pixel_point p = map_point(img, img->gfx_x, img->gfx_y);
    if (!p.ok) return;
    if (img->clipping_or_scaling != 0 && !inside_view(img, p.x, p.y)) return;
    image_pset(img, p.x, p.y, color);
}

// The pixel of an image, as POINT gives it; the position is inside the image.
double pixel_value(const img_rec* img, int32_t x, int32_t y) {
    const size_t at = size_t(y) * img->width + size_t(x);
    if (img->bytes_per_pixel == 4) return double(pixel_load32(img->data, at));
    return double(pixel_load8(img->data, at) & img->color_mask);
}

double point_at(float x, float y) {
    const img_rec* img = read_image();
    if (!img || img->text) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    const pixel_point p = map_point(img, x, y);
    if (!p.ok || !inside_view(img, p.x, p.y)) return -1;
    if (!img->data || p.x >= img->width || p.y >= img->height || p.x < 0 || p.y < 0) return -1;
    return pixel_value(img, p.x, p.y);
}

// The cursor's pixel along one axis: scaled when a WINDOW is on, no viewport offset.
double cursor_pixel(const img_rec* img, float at, float scale, float offset) {
    const float v = img->clipping_or_scaling == 2 ? at * scale + offset : at;
    return double(std::nearbyint(v));
}

double point_of_cursor(float n) {
    const img_rec* img = write_image();
    if (!img || img->text) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    const float which = std::nearbyint(n);
    if (which == 0) return cursor_pixel(img, img->gfx_x, img->scaling_x, img->scaling_offset_x);
    if (which == 1) return cursor_pixel(img, img->gfx_y, img->scaling_y, img->scaling_offset_y);
    if (which == 2) return img->gfx_x;
    if (which == 3) return img->gfx_y;
    raise_error(error_illegal_function_call);
    return 0;
}

} // namespace

void pset_statement(float x, float y, uint32_t color, uint32_t passed) {
    set_pixel(x, y, color, passed, false);
}

void preset_statement(float x, float y, uint32_t color, uint32_t passed) {
    set_pixel(x, y, color, passed, true);
}

double point_function(float x, float y, int32_t form) {
    return form == 1 ? point_at(x, y) : point_of_cursor(x);
}

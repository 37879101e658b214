// VIEW, WINDOW and PMAP.
//
// The WINDOW offsets include view_x1 - view_offset_x (and the y counterpart), so that a world
// corner lands on the viewport's corner whether the viewport's origin is its own corner (VIEW)
// or the image's (VIEW SCREEN). A window whose corners or scales are not finite numbers is
// refused like an empty one: every later mapping would give no number at all (or one pixel).
#include "runtime/graphics/view_window.h"

#include "runtime/core/errors.h"
#include "runtime/graphics/graphics_map.h"

#include <algorithm>
#include <cmath>

namespace {

struct world_rect {
    float x1, y1, x2, y2;
};

struct window_scales {
    float scale_x, scale_y, offset_x, offset_y;
};

// Scales and offsets of a window over the current viewport.
window_scales window_mapping(const img_rec* img, const world_rect& w) {
    window_scales m{};
    m.scale_x = float(img->view_x2 - img->view_x1) / (w.x2 - w.x1);
    m.scale_y = float(img->view_y2 - img->view_y1) / (w.y2 - w.y1);
    m.offset_x = -w.x1 * m.scale_x + float(img->view_x1 - img->view_offset_x);
    if (w.y1 > w.y2) // y grows upwards: the world's bottom is view_y2
        m.offset_y = -w.y2 * m.scale_y + float(img->view_y2 - img->view_offset_y);
    else
        m.offset_y = -w.y1 * m.scale_y + float(img->view_y1 - img->view_offset_y);
    return m;
}

void apply_mapping(img_rec* img, const window_scales& m) {
    img->scaling_x = m.scale_x, img->scaling_y = m.scale_y;
    img->scaling_offset_x = m.offset_x, img->scaling_offset_y = m.offset_y;
}

world_rect stored_window(const img_rec* img) {
    return {img->window_x1, img->window_y1, img->window_x2, img->window_y2};
}

bool whole_image_view(const img_rec* img) {
    return img->view_x1 == 0 && img->view_y1 == 0 && img->view_x2 == img->width - 1 &&
           img->view_y2 == img->height - 1 && img->view_offset_x == 0 && img->view_offset_y == 0;
}

// The one-pixel frame just outside the viewport, each pixel once, those outside the image left
// out by the pixel store.
void view_frame(img_rec* img, uint32_t color) {
    const int32_t left = img->view_x1 - 1, right = img->view_x2 + 1;
    const int32_t top = img->view_y1 - 1, bottom = img->view_y2 + 1;
    for (int32_t x = left; x < right; x++) {
        image_pset(img, x, top, color);
        image_pset(img, x, bottom, color);
    }
    for (int32_t y = top; y < bottom; y++)
        image_pset(img, left, y, color);
    for (int32_t y = top; y <= bottom; y++)
        image_pset(img, right, y, color);
}

bool view_arguments_fit(const img_rec* img, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    return x1 >= 0 && x2 >= 0 && x1 < img->width && x2 < img->width && y1 >= 0 && y2 >= 0 &&
           y1 < img->height && y2 < img->height;
}

// The graphics cursor relative to the viewport's origin.
void cursor_in_view_units(const img_rec* img, float& x, float& y) {
    x = img->gfx_x, y = img->gfx_y;
    if (img->clipping_or_scaling == 2) {
        x = img->gfx_x * img->scaling_x + img->scaling_offset_x;
        y = img->gfx_y * img->scaling_y + img->scaling_offset_y;
    }
}

void window_reset(img_rec* img, float cursor_x, float cursor_y) {
    img->clipping_or_scaling = 1;
    img->scaling_x = img->scaling_y = 1.0f;
    img->scaling_offset_x = img->scaling_offset_y = 0.0f;
    img->window_x1 = img->window_y1 = 0.0f;
    img->window_x2 = float(img->width - 1);
    img->window_y2 = float(img->height - 1);
    if (whole_image_view(img)) img->clipping_or_scaling = 0;
    img->gfx_x = cursor_x;
    img->gfx_y = cursor_y;
}

// A scale of 0 is right only over a viewport one pixel wide (or high); elsewhere it means the
// world's width overflowed.
bool usable_mapping(const img_rec* img, const window_scales& m) {
    return std::isfinite(m.scale_x) && std::isfinite(m.scale_y) && std::isfinite(m.offset_x) &&
           std::isfinite(m.offset_y) && (m.scale_x != 0 || img->view_x1 == img->view_x2) &&
           (m.scale_y != 0 || img->view_y1 == img->view_y2);
}

// The world coordinate of a viewport position. A viewport one pixel wide or high has scale 0:
// every world value lands on that pixel, and the window's first corner stands for them all
// (dividing would leave the cursor without a number).
float world_of(float at, float offset, float scale, float corner) {
    return scale == 0.0f ? corner : (at - offset) / scale;
}

} // namespace

void view_statement(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t fill, uint32_t border,
                    uint32_t passed) {
    if (pending_error.load() != 0) return;
    img_rec* img = graphics_write_page();
    if (!img) return;
    const bool given = passed & view_coordinates_given;
    if (given ? !view_arguments_fit(img, x1, y1, x2, y2)
              : (passed & (view_screen | view_fill_given | view_border_given)) != 0) {
        raise_error(error_illegal_function_call);
        return;
    }
    img->draw_angle = 0;
    img->draw_scale = 1.0;
    if (given) {
        img->view_x1 = std::min(x1, x2), img->view_x2 = std::max(x1, x2);
        img->view_y1 = std::min(y1, y2), img->view_y2 = std::max(y1, y2);
        const bool absolute = passed & view_screen;
        img->view_offset_x = absolute ? 0 : img->view_x1;
        img->view_offset_y = absolute ? 0 : img->view_y1;
        if (img->clipping_or_scaling == 0) img->clipping_or_scaling = 1;
    } else {
        img->view_x1 = img->view_y1 = 0;
        img->view_x2 = img->width - 1, img->view_y2 = img->height - 1;
        img->view_offset_x = img->view_offset_y = 0;
        if (img->clipping_or_scaling == 1) img->clipping_or_scaling = 0;
    }
    if (img->clipping_or_scaling == 2) apply_mapping(img, window_mapping(img, stored_window(img)));
    if (passed & view_fill_given)
        image_fill_rect(img, img->view_x1, img->view_y1, img->view_x2, img->view_y2, fill);
    if (passed & view_border_given) view_frame(img, border);
}

void window_statement(float x1, float y1, float x2, float y2, uint32_t passed) {
    if (pending_error.load() != 0) return;
    img_rec* img = graphics_write_page();
    if (!img) return;
    const bool given = passed & window_coordinates_given;
    if (!given && (passed & window_screen)) {
        raise_error(error_illegal_function_call);
        return;
    }
    float cursor_x = 0, cursor_y = 0;
    cursor_in_view_units(img, cursor_x, cursor_y);
    if (!given) {
        window_reset(img, cursor_x, cursor_y);
        return;
    }
    if (x1 == x2 || y1 == y2 || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
        !std::isfinite(y2)) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!(passed & window_screen)) std::swap(y1, y2);
    const window_scales m = window_mapping(img, {x1, y1, x2, y2});
    if (!usable_mapping(img, m)) {
        raise_error(error_illegal_function_call);
        return;
    }
    apply_mapping(img, m);
    img->window_x1 = x1, img->window_y1 = y1, img->window_x2 = x2, img->window_y2 = y2;
    img->clipping_or_scaling = 2;
    if (x1 == 0 && y1 == 0 && x2 == float(img->width - 1) && y2 == float(img->height - 1) &&
        img->scaling_x == 1.0f && img->scaling_y == 1.0f && img->scaling_offset_x == 0.0f &&
        img->scaling_offset_y == 0.0f) {
        window_reset(img, cursor_x, cursor_y);
        return;
    }
    img->gfx_x = world_of(cursor_x, img->scaling_offset_x, img->scaling_x, x1);
    img->gfx_y = world_of(cursor_y, img->scaling_offset_y, img->scaling_y, y1);
}

double pmap_function(float value, int32_t type) {
    if (pending_error.load() != 0) return 0;
    const img_rec* img = graphics_write_page();
    if (!img) return 0;
    switch (type) {
    case 0:
        return std::nearbyint(value * img->scaling_x + img->scaling_offset_x);
    case 1:
        return std::nearbyint(value * img->scaling_y + img->scaling_offset_y);
    case 2:
        return (std::nearbyint(value) - img->scaling_offset_x) / img->scaling_x;
    case 3:
        return (std::nearbyint(value) - img->scaling_offset_y) / img->scaling_y;
    default:
        raise_error(error_illegal_function_call);
        return 0;
    }
}

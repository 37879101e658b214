// mouse_x and mouse_y over the published placement and the display page.
//
// On a text page the result is the cell's centre in columns (c / cell + 0.5), nudged by a
// thousandth as the statements have always done, so that a program's own rounding lands in the
// cell.
#include "runtime/display/mouse_position.h"
#include "runtime/core/errors.h"
#include "runtime/display/placement.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/screen/image.h"

#include <cmath>

namespace {

// Round half to even, whatever rounding mode the thread has.
double round_even(double v) {
    const double f = std::floor(v);
    const double d = v - f;
    if (d > 0.5) return f + 1.0;
    if (d < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

} // namespace

float mouse_axis_position(int32_t window_position, int32_t placement_first, float placement_scale,
                          int32_t shown_size, int32_t page_size, int32_t cell_size) {
    const double scale = placement_scale > 0.0f ? double(placement_scale) : 1.0;
    double c = round_even((double(window_position) - placement_first + 0.5) / scale - 0.5);
    if (c < 0.0) c = 0.0;
    if (shown_size > 0 && c >= shown_size) c = shown_size - 1;
    const int64_t limit = cell_size > 0 ? int64_t(page_size) * cell_size : page_size;
    if (limit > 0 && c >= double(limit)) c = double(limit - 1);
    if (c < 0.0) c = 0.0;
    if (cell_size <= 0) return float(c);
    float v = float(c / cell_size + 0.5);
    const double r = round_even(v);
    if (r > c) v -= 0.001f;
    if (r < c) v += 0.001f;
    return v;
}

namespace {

float position_on_page(bool vertical, const mouse_record& record) {
    if (pending_error.load() != 0) return 0.0f;
    const placement_view view = placement_published();
    const img_rec* page = display_image();
    if (!page) return 0.0f;
    const int32_t cell =
        page->text ? (vertical ? font_cell_height(page->font) : font_cell_width(page->font)) : 0;
    if (vertical)
        return mouse_axis_position(record.y, view.y1, view.scale_y, view.frame_height, page->height,
                                   cell);
    return mouse_axis_position(record.x, view.x1, view.scale_x, view.frame_width, page->width,
                               cell);
}

} // namespace

float mouse_x() {
    return position_on_page(false, mouse_current_record());
}

float mouse_y() {
    return position_on_page(true, mouse_current_record());
}

float mouse_x_of(const mouse_record& record) {
    return position_on_page(false, record);
}

float mouse_y_of(const mouse_record& record) {
    return position_on_page(true, record);
}

// CLS and VIEW PRINT.
//
// Text images clear whole rows of cells with one shared fill each; graphics images clear through
// the rectangle fills with dont_blend forced on for 32-bit images, so a clear stores the fill
// colour exactly (alpha included) and never blends. Rows of the scrolling region are clipped to
// the image before anything is written.
#include "runtime/screen/console_output.h"
#include "runtime/screen/clear.h"

#include "runtime/core/errors.h"
#include "runtime/screen/fill.h"
#include "runtime/screen/image.h"
#include "runtime/screen/key_line.h"
#include "runtime/screen/page_change.h"

#include <algorithm>

namespace {

// Cells of rows first..last (1-based, clipped to the image) become blanks with this attribute.
void clear_text_rows(img_rec* img, int32_t first, int32_t last, uint8_t attribute) {
    first = std::max(first, 1);
    last = std::min(last, int32_t(img->height));
    if (first > last) return;
    const size_t row_cells = img->width;
    shared_fill16(img->data + size_t(first - 1) * row_cells * 2, make_cell(' ', attribute),
                  size_t(last - first + 1) * row_cells);
}

void clear_text(img_rec* img, int32_t type, bool type_given, uint32_t fill) {
    const uint8_t attribute =
        uint8_t(((fill & 7) << 4) | ((img->color & 0x10) << 3) | (img->color & 0x0F));
    if (!type_given) {
        clear_text_rows(img, img->top_row, img->bottom_row, attribute);
        clear_text_rows(img, img->height, img->height, attribute);
    } else if (type == 0) {
        clear_text_rows(img, 1, img->height, attribute);
    } else if (type == 2) {
        clear_text_rows(img, img->top_row, img->bottom_row, attribute);
    }
}

void fill_whole_image(img_rec* img, uint32_t fill) {
    if (img->bytes_per_pixel == 1)
        shared_fill8(img->data, uint8_t(fill), image_bytes(img));
    else
        image_fill_rect(img, 0, 0, img->width - 1, img->height - 1, fill);
}

void clear_graphics(img_rec* img, int32_t type, bool type_given, uint32_t fill) {
    const uint8_t kept_dont_blend = img->dont_blend;
    if (img->bytes_per_pixel == 4) img->dont_blend = 1;
    if (!type_given || type == 1) {
        if (img->clipping_or_scaling != 0)
            fill_rect_view(img->window_x1, img->window_y1, img->window_x2, img->window_y2, fill);
        else
            fill_whole_image(img, fill);
    } else if (type == 0) {
        fill_whole_image(img, fill);
    } else {
        const int32_t cell_height = font_cell_height(img->font);
        if (cell_height > 0)
            image_fill_rect(img, 0, (img->top_row - 1) * cell_height, img->width - 1,
                            img->bottom_row * cell_height - 1, fill);
    }
    img->dont_blend = kept_dont_blend;
    if (type_given && type == 2) return;
    const float view_width = float(img->view_x2 - img->view_x1 + 1);
    const float view_height = float(img->view_y2 - img->view_y1 + 1);
    if (img->clipping_or_scaling == 2) {
        img->gfx_x = view_width / img->scaling_x / 2.0f + img->scaling_offset_x;
        img->gfx_y = view_height / img->scaling_y / 2.0f + img->scaling_offset_y;
    } else {
        img->gfx_x = view_width / 2.0f;
        img->gfx_y = view_height / 2.0f;
    }
}

} // namespace

void cls_statement(int32_t type, uint32_t fill, uint32_t passed) {
    if (pending_error.load() != 0) return;
    img_rec* img = write_image();
    if (!img || !img->data) return;
    const bool type_given = (passed & cls_type_given) != 0;
    if (passed & cls_fill_given) {
        if (img->bytes_per_pixel != 4 && fill > img->color_mask) {
            raise_error(error_illegal_function_call);
            return;
        }
    } else {
        fill = img->background_color;
    }
    if (type_given && (type < 0 || type > 2)) {
        raise_error(error_illegal_function_call);
        return;
    }
    if (img->console) {
        console_clear(img);
        return;
    }
    shared_store(img->cursor_y, img->top_row);
    shared_store(img->cursor_x, 1);
    shared_store(img->wrap_pending, 0);
    img->draw_angle = 0.0;
    img->draw_scale = 1.0;
    if (img->text)
        clear_text(img, type, type_given, fill);
    else
        clear_graphics(img, type, type_given, fill);
    shown_page_touched(img);
    // The function-key line comes back after a clear of the whole screen (and on graphics
    // screens after the viewport clear as well).
    if (!type_given || type == 0 || (type == 1 && !img->text)) key_line_request_redraw();
}

void view_print_statement(int32_t top, int32_t bottom, int32_t rows_given) {
    if (pending_error.load() != 0) return;
    img_rec* img = write_image();
    if (!img) return;
    // The region fields are 16-bit; a taller image keeps its region within their range.
    const int32_t rows = std::min(image_text_rows(img), int32_t(max_text_side));
    if (rows_given) {
        if (top < 1 || bottom < top || bottom > rows) {
            raise_error(error_illegal_function_call);
            return;
        }
    } else {
        top = 1;
        bottom = rows;
    }
    img->top_row = int16_t(top);
    img->bottom_row = int16_t(bottom);
    shared_store(img->cursor_y, top);
    shared_store(img->cursor_x, 1);
    shared_store(img->wrap_pending, 0);
}

// Drawing characters, scrolling the VIEW PRINT region and reading pixels back.
//
// A character on a text image is one cell store. On a graphics image it is the glyph of a
// built-in font drawn pixel by pixel through the pixel rule, by print_mode (1 ink only, 2 paper
// only, 3 both); the doubled fonts 9, 15 and 17 draw each glyph column twice, as on a text page.
// Fonts 32 and up get their pixels from the glyph engine, which in this system supplies none.
// Scrolling moves the rows of the region up by one text line with one overlapping shared move
// and blanks the freed line; rows outside the region never move. Every write is clipped to the
// image.
#include "runtime/screen/console_output.h"
#include "runtime/screen/text_output.h"

#include "runtime/core/errors.h"
#include "runtime/screen/fill.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/page_change.h"
#include "runtime/screen/text_output_internal.h"

namespace {

void put_text_cell(img_rec* img, uint32_t code) {
    const int32_t x = img->cursor_x;
    const int32_t y = img->cursor_y;
    if (x < 1 || y < 1 || x > img->width || y > img->height) return;
    const uint8_t attribute = text_attribute(img->color, img->background_color);
    cell_store(img->data, size_t(y - 1) * img->width + size_t(x - 1),
               make_cell(uint8_t(code), attribute));
}

void put_graphics_glyph(img_rec* img, uint32_t code) {
    const glyph_source glyph = glyph_for(img->font, code);
    if (!glyph.rows) return;
    const int32_t cell_width = text_cell_width(img);
    const int32_t left = cell_width > 0 ? (img->cursor_x - 1) * cell_width : img->cursor_x - 1;
    const int32_t top = (img->cursor_y - 1) * glyph.row_count;
    const uint8_t mode = img->print_mode;
    const bool draw_ink = mode != 2;
    const bool draw_paper = mode != 1;
    for (int32_t row = 0; row < glyph.row_count; row++) {
        const uint8_t* bits = glyph.rows + size_t(row) * 8;
        for (int32_t column = 0; column < glyph.cell_width; column++) {
            const bool ink = bits[glyph.doubled ? column / 2 : column] != 0;
            if (ink && draw_ink)
                image_pset(img, left + column, top + row, img->color);
            else if (!ink && draw_paper)
                image_pset(img, left + column, top + row, img->background_color);
        }
    }
}

void scroll_text_region(img_rec* img, int32_t top, int32_t bottom) {
    const size_t row_bytes = size_t(img->width) * 2;
    uint8_t* first = img->data + size_t(top - 1) * row_bytes;
    shared_move(first, first + row_bytes, size_t(bottom - top) * row_bytes);
    const uint8_t attribute = text_attribute(img->color, img->background_color & 7);
    shared_fill16(img->data + size_t(bottom - 1) * row_bytes, make_cell(' ', attribute),
                  img->width);
}

void scroll_graphics_region(img_rec* img, int32_t top, int32_t bottom) {
    const int32_t line_height = font_cell_height(img->font);
    if (line_height <= 0) return;
    const int64_t first_row = int64_t(top - 1) * line_height;
    const int64_t end_row = std::min<int64_t>(int64_t(bottom) * line_height, img->height);
    if (first_row >= end_row) return;
    const size_t row_bytes = size_t(img->width) * img->bytes_per_pixel;
    const int64_t moved_rows = std::max<int64_t>(end_row - first_row - line_height, 0);
    uint8_t* first = img->data + size_t(first_row) * row_bytes;
    if (moved_rows > 0)
        shared_move(first, first + size_t(line_height) * row_bytes, size_t(moved_rows) * row_bytes);
    uint8_t* blank = first + size_t(moved_rows) * row_bytes;
    const size_t blank_pixels = size_t(end_row - first_row - moved_rows) * img->width;
    if (img->bytes_per_pixel == 1)
        shared_fill8(blank, uint8_t(img->background_color), blank_pixels);
    else if (img->bytes_per_pixel == 4)
        shared_fill32(blank, img->background_color, blank_pixels);
}

} // namespace

void cursor_line_rows(const img_rec* img, int32_t& first, int32_t& end) {
    const int32_t line_height = std::max(font_cell_height(img->font), 1);
    const int64_t top = int64_t(img->cursor_y - 1) * line_height;
    first = int32_t(std::clamp<int64_t>(top, 0, img->height));
    end = int32_t(std::clamp<int64_t>(top + line_height, 0, img->height));
}

void put_char(uint32_t code) {
    if (pending_error.load() != 0) return;
    img_rec* img = write_image();
    if (!img || !img->data) return;
    if (img->text)
        put_text_cell(img, code);
    else
        put_graphics_glyph(img, code);
    shown_page_touched(img);
}

void text_newline() {
    if (pending_error.load() != 0) return;
    img_rec* img = write_image();
    if (!img || !img->data) return;
    if (img->console) {
        console_newline(img);
        return;
    }
    const int32_t next_row = img->cursor_y + 1;
    set_cursor_x(img, 1);
    if (next_row <= img->bottom_row) {
        set_cursor_y(img, next_row);
        return;
    }
    const int32_t rows = img->text ? img->height : image_text_rows(img);
    const int32_t top = std::max<int32_t>(img->top_row, 1);
    const int32_t bottom = std::min<int32_t>(img->bottom_row, rows);
    if (top <= bottom) {
        if (img->text)
            scroll_text_region(img, top, bottom);
        else
            scroll_graphics_region(img, top, bottom);
    }
    set_cursor_y(img, img->bottom_row);
}

uint32_t get_pixel(int32_t x, int32_t y) {
    if (pending_error.load() != 0) return 0;
    const img_rec* img = read_image();
    if (!img || !img->data) return 0;
    if (x < 0 || y < 0 || x >= img->width || y >= img->height) return 0;
    const size_t at = size_t(y) * img->width + size_t(x);
    switch (img->bytes_per_pixel) {
    case 1:
        return pixel_load8(img->data, at) & img->color_mask;
    case 2:
        return cell_load(img->data, at);
    default:
        return pixel_load32(img->data, at);
    }
}

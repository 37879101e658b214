// The SCREEN function, CSRLIN and POS (see the header).
//
// A graphics cell is sampled into a bitmap laid out as the built-in glyph tables are (one byte
// per pixel, 0 or 255, rows top to bottom), so recognising it is one byte comparison per code.
// Only the 8-pixel-wide built-in fonts 8, 14 and 16 can be matched. A pixel is ink when it is
// not black; on 32-bit pages the alpha byte does not count, so the opaque black background that
// 32-bit pages are cleared to is background there as colour 0 is on palette pages.
#include "runtime/screen/screen_readback.h"

#include "runtime/core/errors.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"
#include "runtime/screen/text_output.h"

#include <cstring>

namespace {

constexpr int32_t cell_width_px = 8;
constexpr int32_t blank_code = 32;

int32_t illegal() {
    raise_error(error_illegal_function_call);
    return 0;
}

int32_t text_cell(const img_rec* rec, int32_t row, int32_t column, bool colour) {
    if (row < 1 || row > rec->height || column < 1 || column > rec->width) return illegal();
    const uint16_t cell = cell_load(rec->data, size_t(row - 1) * rec->width + size_t(column - 1));
    return colour ? cell >> 8 : cell & 255;
}

// The glyph of a code in a matchable font: its first byte in the glyph tables.
const uint8_t* glyph_of(int32_t font, int32_t code) {
    switch (font) {
    case 8:
        return font_8x8 + size_t(code) * font_8x8_glyph_bytes;
    case 14:
        return font_8x16 + size_t(code) * font_8x16_glyph_bytes + 8;
    default:
        return font_8x16 + size_t(code) * font_8x16_glyph_bytes;
    }
}

int32_t graphics_cell(const img_rec* rec, int32_t row, int32_t column, bool colour) {
    const int32_t font = rec->font;
    if (font != 8 && font != 14 && font != 16) return illegal();
    const int32_t cell_height = font;
    const int32_t rows = rec->height / cell_height, columns = rec->width / cell_width_px;
    if (row < 1 || row > rows || column < 1 || column > columns) return illegal();
    // Black is the background on every depth: on 32-bit pages opaque black (0xFF000000) too.
    const uint32_t ink_bits = rec->bytes_per_pixel == 4 ? 0x00FFFFFFu : 0xFFFFFFFFu;
    uint8_t bitmap[16 * cell_width_px] = {};
    uint32_t cell_colour = 0;
    bool any_set = false;
    const int32_t left = (column - 1) * cell_width_px, top = (row - 1) * cell_height;
    for (int32_t y = 0; y < cell_height; y++)
        for (int32_t x = 0; x < cell_width_px; x++) {
            const uint32_t pixel = get_pixel(left + x, top + y);
            if ((pixel & ink_bits) == 0) continue;
            if (!any_set) cell_colour = pixel;
            any_set = true;
            bitmap[y * cell_width_px + x] = 255;
        }
    if (!any_set) return colour ? 1 : blank_code;
    const size_t bytes = size_t(cell_height) * cell_width_px;
    for (int32_t code = 0; code < 256; code++)
        if (std::memcmp(bitmap, glyph_of(font, code), bytes) == 0)
            return colour ? int32_t(cell_colour) : code;
    return colour ? 0 : blank_code;
}

} // namespace

int32_t screen_function(int32_t row, int32_t column, int32_t colour_flag, uint32_t passed) {
    if (pending_error.load()) return 0;
    const img_rec* rec = read_image();
    const bool colour = (passed & 1) && colour_flag != 0;
    return rec->text ? text_cell(rec, row, column, colour)
                     : graphics_cell(rec, row, column, colour);
}

int32_t csrlin_function() {
    if (pending_error.load()) return 0;
    const img_rec* rec = write_image();
    if (rec->wrap_pending == 0) return rec->cursor_y;
    return rec->cursor_y < rec->bottom_row ? rec->cursor_y + 1 : rec->bottom_row;
}

int32_t pos_function() {
    if (pending_error.load()) return 0;
    const img_rec* rec = write_image();
    return rec->wrap_pending ? 1 : rec->cursor_x;
}

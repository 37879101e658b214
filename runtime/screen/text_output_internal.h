// Helpers shared by the text-output files: the geometry of a text line on the write page and
// the writes of the cursor fields the frame builder reads.
#pragma once

#include "runtime/screen/image.h"

#include <algorithm>
#include <cstdint>

// Cell width in pixels on a graphics image; 0 for a proportional font.
inline int32_t text_cell_width(const img_rec* img) {
    return font_cell_width(img->font);
}

inline bool proportional_font(const img_rec* img) {
    return !img->text && text_cell_width(img) == 0;
}

// Character positions on a line: columns, or pixels for a proportional font.
inline int32_t line_columns(const img_rec* img) {
    if (img->text) return img->width;
    const int32_t w = text_cell_width(img);
    return w > 0 ? img->width / w : img->width;
}

// Cursor fields are 16-bit; positions beyond that range (pixel positions on very wide images)
// are held at its end rather than wrapped.
inline void set_cursor_x(img_rec* img, int32_t x) {
    shared_store(img->cursor_x, std::clamp(x, 1, int32_t(max_text_side)));
}
inline void set_cursor_y(img_rec* img, int32_t y) {
    shared_store(img->cursor_y, std::clamp(y, 1, int32_t(max_text_side)));
}
inline void set_wrap_pending(img_rec* img, uint8_t value) {
    shared_store(img->wrap_pending, value);
}

// The attribute byte of a printed character: foreground bits 0-3, background bits 4-6 and the
// blink bit 7 for foreground colours 16-31.
inline uint8_t text_attribute(uint32_t color, uint32_t background) {
    return uint8_t((color & 15) + 16 * background + 8 * (color & 16));
}

// Pixel rows [first, end) of the text line the cursor is on, clipped to the image.
void cursor_line_rows(const img_rec* img, int32_t& first, int32_t& end);

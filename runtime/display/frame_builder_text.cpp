// The text-page path of the frame builder: incremental redraw of changed cells, text blink and
// the cursor.
//
// Invariants: text_shadow holds exactly the cells drawn into the newest finished frame and
// palette_shadow the palette they were drawn with; the previous cursor cell and blink phases are
// those of that frame. An incremental build starts from a copy of the newest finished frame and
// redraws only cells whose character, attribute, blink state or cursor state changed; when none
// did, nothing is published.
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_builder_internal.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"

namespace {

struct cell_pos {
    int32_t x;
    int32_t y;
};

bool same_cell(cell_pos a, cell_pos b) {
    return a.x == b.x && a.y == b.y;
}

// Everything one text build needs to draw a cell.
struct text_build {
    const uint8_t* glyphs; // first glyph of the font (character 0); null for a loaded font
    int32_t glyph_bytes;   // bytes from one character's glyph to the next
    bool doubled;
    int32_t cell_width;
    int32_t cell_height;
    int32_t frame_width;
    uint32_t* pixels;
    int32_t text_blink;
    int32_t cursor_blink;
    cell_pos cursor;
    bool cursor_show;
    cursor_rows cursor_lines;
};

int32_t blink_phase() {
    return (blink_counter.load() & 8) != 0 ? 1 : 0;
}

// The cell the cursor shows in: after a character in the last column the cursor waits at the
// start of the next row, except on the last row.
cell_pos cursor_cell(const img_rec* page, int32_t rows) {
    cell_pos at = {shared_load(page->cursor_x) - 1, shared_load(page->cursor_y) - 1};
    if (shared_load(page->wrap_pending) == 2 && at.y < rows - 1) at = {0, at.y + 1};
    return at;
}

void draw_cell(const text_build& b, int32_t x, int32_t y, uint8_t c, uint8_t a) {
    int32_t f = a & 15;
    const int32_t bg = (a >> 4) & 7;
    if ((a & 0x80) != 0 && b.text_blink == 1) f = bg;
    const uint32_t fore = shadows.palette_shadow[f];
    const uint32_t back = shadows.palette_shadow[bg];
    uint32_t* origin = b.pixels + size_t(y) * size_t(b.cell_height) * size_t(b.frame_width) +
                       size_t(x) * size_t(b.cell_width);
    const uint8_t* glyph = b.glyphs ? b.glyphs + size_t(c) * size_t(b.glyph_bytes) : nullptr;
    for (int32_t row = 0; row < b.cell_height; row++) {
        uint32_t* out = origin + size_t(row) * size_t(b.frame_width);
        if (!glyph) {
            for (int32_t col = 0; col < b.cell_width; col++)
                out[col] = back;
            continue;
        }
        const uint8_t* line = glyph + row * 8;
        for (int32_t col = 0; col < b.cell_width; col++)
            out[col] = line[b.doubled ? col >> 1 : col] != 0 ? fore : back;
    }
    if (!b.cursor_show || b.cursor_blink != 1 || !same_cell({x, y}, b.cursor)) return;
    const uint32_t cursor_color = shadows.palette_shadow[a & 15];
    for (int32_t row = b.cursor_lines.first; row <= b.cursor_lines.last; row++) {
        uint32_t* out = origin + size_t(row) * size_t(b.frame_width);
        for (int32_t col = 0; col < b.cell_width; col++)
            out[col] = cursor_color;
    }
}

// The text shadow sized for the page's cells; false when it had to change (nothing in it holds).
bool fit_text_shadow(size_t cell_bytes) {
    if (cell_bytes == shadows.text_shadow_bytes) return true;
    std::free(shadows.text_shadow);
    shadows.text_shadow = static_cast<uint8_t*>(frame_alloc(cell_bytes));
    shadows.text_shadow_bytes = cell_bytes;
    return false;
}

// Starts the new frame as a copy of the newest finished one; false when there is none of the
// same size (the build then redraws every cell).
bool copy_newest_frame(int32_t slot) {
    const int32_t newest = newest_frame_slot(true);
    if (newest < 0) {
        alert("Text Screen Update: Failed to locate previous frame's data for comparison");
        return false;
    }
    const display_frame& from = frame_ring[newest];
    display_frame& to = frame_ring[slot];
    if (from.width != to.width || from.height != to.height) return false;
    std::memcpy(to.pixels, from.pixels, size_t(to.width) * size_t(to.height) * 4);
    return true;
}

bool cell_needs_redraw(bool valid, uint16_t cell, uint16_t shadow_cell, cell_pos at,
                       const text_build& b, cell_pos previous_cursor) {
    if (!valid || cell != shadow_cell) return true;
    if ((cell & 0x8000) != 0 && b.text_blink != shadows.previous_text_blink) return true;
    const bool cursor_moved = !same_cell(b.cursor, previous_cursor);
    if (same_cell(at, b.cursor) &&
        (b.cursor_blink != shadows.previous_cursor_blink || cursor_moved))
        return true;
    return same_cell(at, previous_cursor) && cursor_moved;
}

} // namespace

cursor_rows cursor_shape_rows(int32_t s, int32_t e, int32_t ch) {
    // Bottom-anchored shapes end on the cell's last line, except in a 16-line cell, where the
    // underline sits one line higher.
    const int32_t bottom = ch == 16 ? 14 : ch - 1;
    auto anchored = [bottom](int32_t n) { return cursor_rows{bottom - n + 1, bottom}; };
    cursor_rows r = {1, 0};
    if (e == 0) {
        if (s == 0) r = {0, 0};
    } else if (e < s) {
        r = {e, ch - 1};
    } else if (s == e) {
        r = s <= 3 ? cursor_rows{s, s} : anchored(1);
    } else if (s <= 1) {
        r = e <= 3 ? cursor_rows{s, e} : cursor_rows{s, ch - 1};
    } else if (s == 2) {
        if (e == 3)
            r = {2, 3};
        else if (e == 4)
            r = anchored(3);
        else
            r = {2, ch - 1};
    } else if (e == s + 1) {
        r = anchored(2);
    } else if (e == s + 2) {
        r = anchored(3);
    } else {
        r = {ch - 1 - ch / 2 + 1, ch - 1};
    }
    // A shape larger than a small cell keeps to the cell.
    if (r.first < 0) r.first = 0;
    if (r.last > ch - 1) r.last = ch - 1;
    return r;
}

void build_text_page(const img_rec* page, int32_t slot) {
    const int32_t font = shared_load(page->font);
    const glyph_source g = glyph_for(font, 0);
    text_build b = {};
    b.glyphs = g.rows;
    b.glyph_bytes = font == 8 || font == 9 ? font_8x8_glyph_bytes : font_8x16_glyph_bytes;
    b.doubled = g.doubled;
    b.cell_width = g.rows ? g.cell_width : font_cell_width(font);
    b.cell_height = g.rows ? g.row_count : font_cell_height(font);
    const int32_t columns = shared_load(page->width);
    const int32_t rows = shared_load(page->height);
    const uint8_t* cells = shared_load(page->data);
    const uint32_t* palette = shared_load(page->palette);
    b.frame_width = columns * b.cell_width;
    const int32_t frame_height = rows * b.cell_height;
    frame_pixel_width.store(b.frame_width);
    frame_pixel_height.store(frame_height);
    if (b.cell_width <= 0 || b.cell_height <= 0 || columns <= 0 || rows <= 0 || !cells ||
        !palette) {
        release_slot(slot);
        return;
    }

    const size_t cell_count = size_t(columns) * size_t(rows);
    bool valid = shadow_valid.load() == 1;
    if (!fit_text_shadow(cell_count * 2)) valid = false;
    if (software_layer_position.load() == 0 && valid) {
        release_slot(slot);
        return;
    }
    if (!valid) {
        shared_move(shadows.palette_shadow, palette, sizeof shadows.palette_shadow);
    } else if (!shared_equal(palette, shadows.palette_shadow, sizeof shadows.palette_shadow)) {
        shared_move(shadows.palette_shadow, palette, sizeof shadows.palette_shadow);
        valid = false;
    }
    bool changed = valid && !shared_equal(cells, shadows.text_shadow, cell_count * 2);

    b.text_blink = blink_phase();
    b.cursor_blink = b.text_blink;
    b.cursor = cursor_cell(page, rows);
    b.cursor_show = shared_load(page->cursor_show) != 0;
    b.cursor_lines = cursor_shape_rows(shared_load(page->cursor_first_line),
                                       shared_load(page->cursor_last_line), b.cell_height);
    const cell_pos previous_cursor = {shadows.previous_cursor_x, shadows.previous_cursor_y};
    if (!valid || b.text_blink != shadows.previous_text_blink ||
        b.cursor_blink != shadows.previous_cursor_blink || !same_cell(b.cursor, previous_cursor))
        changed = true;
    if (!changed) {
        release_slot(slot);
        return;
    }

    size_slot(slot, b.frame_width, frame_height);
    b.pixels = frame_ring[slot].pixels;
    if (valid && !copy_newest_frame(slot)) valid = false;

    uint16_t* shadow_cells = reinterpret_cast<uint16_t*>(shadows.text_shadow);
    for (int32_t y = 0; y < rows; y++) {
        for (int32_t x = 0; x < columns; x++) {
            const size_t index = size_t(y) * size_t(columns) + size_t(x);
            const uint16_t cell = cell_load(cells, index);
            if (!cell_needs_redraw(valid, cell, shadow_cells[index], {x, y}, b, previous_cursor))
                continue;
            shadow_cells[index] = cell;
            draw_cell(b, x, y, uint8_t(cell), uint8_t(cell >> 8));
        }
    }
    shadows.previous_text_blink = b.text_blink;
    shadows.previous_cursor_blink = b.cursor_blink;
    shadows.previous_cursor_x = b.cursor.x;
    shadows.previous_cursor_y = b.cursor.y;
    shadow_valid.store(1);
    publish_slot(slot);
}

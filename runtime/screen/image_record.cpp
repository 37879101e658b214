// Making, re-initialising and re-fonting image records for a mode.
//
// A record is made from a zeroed slot: the mode's row of the mode table sets its depth, font and
// colours; text images start with the cursor hidden and a one-line cursor shape; graphics images
// start with a whole-image viewport and the graphics cursor in the middle. The default scrolling
// region leaves out the last row. Every image but a 32-bit one has a 256-entry palette, its own
// unless it is a screen page sharing page 0's. Fields the frame builder reads are written with
// shared_store: re-fonting and re-initialising can happen to a page that is on show.
#include "runtime/screen/image.h"

#include "runtime/screen/fonts.h"

#include <cstdlib>

int32_t font_cell_width(int32_t font) {
    return font_width_entry(font);
}

int32_t font_cell_height(int32_t font) {
    return font_height_entry(font);
}

namespace {

int32_t text_rows_for_font(const img_rec* rec, int32_t font) {
    if (rec->compatible_mode == 0) return rec->height;
    const int32_t cell_height = font_cell_height(font);
    return cell_height > 0 ? rec->height / cell_height : rec->height;
}

void home_text_cursor(img_rec* rec, int32_t font) {
    const int32_t rows = text_rows_for_font(rec, font);
    shared_store(rec->cursor_x, 1);
    shared_store(rec->cursor_y, 1);
    rec->top_row = 1;
    rec->bottom_row = int16_t(rows - 1 > 1 ? rows - 1 : 1);
}

// Steps shared by making and re-initialising a record: everything but data, size and palette.
void apply_mode_fields(img_rec* rec, const screen_mode_info& m) {
    shared_store(rec->compatible_mode, m.mode);
    shared_store(rec->bytes_per_pixel, m.bytes_per_pixel);
    shared_store(rec->bits_per_pixel, m.bits_per_pixel);
    shared_store(rec->font, m.font);
    rec->color = m.color;
    rec->background_color = m.background_color;
    rec->print_mode = 3;
    rec->draw_angle = 0;
    rec->draw_scale = 1.0;
    if (m.mode == 0) {
        shared_store(rec->text, 1);
        shared_store(rec->cursor_show, 0);
        shared_store(rec->cursor_first_line, 4);
        shared_store(rec->cursor_last_line, 4);
    }
    rec->draw_color = rec->color;
    rec->color_mask = m.bits_per_pixel > 31 ? 0xFFFFFFFFu : (1u << m.bits_per_pixel) - 1;
    home_text_cursor(rec, m.font);
    if (m.mode != 0) {
        rec->gfx_x = float(rec->width / 2);
        rec->gfx_y = float(rec->height / 2);
        rec->view_x2 = rec->width - 1;
        rec->view_y2 = rec->height - 1;
        rec->scaling_x = 1.0f;
        rec->scaling_y = 1.0f;
        rec->window_x2 = float(rec->width - 1);
        rec->window_y2 = float(rec->height - 1);
    }
}

bool fits_record(int32_t width, int32_t height, int32_t mode) {
    const int32_t limit = mode == 0 ? max_text_side : max_image_side;
    return width >= 1 && height >= 1 && width <= limit && height <= limit;
}

} // namespace

int32_t image_text_rows(const img_rec* rec) {
    return text_rows_for_font(rec, rec->font);
}

int32_t init_image_record_using(uint8_t* memory, uint32_t* palette, uint32_t owned, int32_t width,
                                int32_t height, int32_t mode) {
    const screen_mode_info* m = mode_info(mode);
    if (!m || !fits_record(width, height, mode)) return 0;
    const int32_t slot = allocate_image_slot();
    if (slot == 0) return 0;
    img_rec* rec = img_at(slot);
    shared_store(rec->data, memory);
    shared_store(rec->width, width);
    shared_store(rec->height, height);
    apply_mode_fields(rec, *m);
    shared_store(rec->flags, owned & (owns_data | owns_palette));
    if (mode != 32) {
        shared_store(rec->palette, palette);
        if (owned & owns_palette) set_default_palette(rec);
        rec->transparent_color = -1;
    }
    return slot;
}

int32_t init_image_record(uint8_t* memory, int32_t width, int32_t height, int32_t mode) {
    uint32_t* palette = nullptr;
    if (mode != 32) {
        palette = static_cast<uint32_t*>(calloc(256, sizeof(uint32_t)));
        if (!palette) return 0;
    }
    const int32_t slot =
        init_image_record_using(memory, palette, palette ? owns_palette : 0, width, height, mode);
    if (slot == 0) free(palette);
    return slot;
}

uint8_t* allocate_image_data(int32_t width, int32_t height, int32_t mode) {
    const screen_mode_info* m = mode_info(mode);
    if (!m || !fits_record(width, height, mode)) return nullptr;
    const size_t units = size_t(width) * size_t(height);
    if (mode == 32) return static_cast<uint8_t*>(calloc(units, 4));
    if (mode == 0) {
        auto* cells = static_cast<uint8_t*>(malloc(units * 2));
        if (cells) shared_fill16(cells, blank_cell, units);
        return cells;
    }
    return static_cast<uint8_t*>(calloc(units, m->bytes_per_pixel));
}

int32_t new_image(int32_t width, int32_t height, int32_t mode) {
    const screen_mode_info* m = mode_info(mode);
    if (!m || !fits_record(width, height, mode)) return 0;
    uint8_t* data = allocate_image_data(width, height, mode);
    if (!data) return 0;
    const int32_t slot = init_image_record(data, width, height, mode);
    if (slot == 0) {
        free(data);
        return 0;
    }
    img_rec* rec = img_at(slot);
    shared_store(rec->flags, rec->flags | owns_data);
    return slot;
}

void reset_image_fields(int32_t slot) {
    img_rec* rec = img_in_use(slot);
    if (!rec) return;
    const screen_mode_info* m = mode_info(rec->compatible_mode);
    if (!m) return;
    apply_mode_fields(rec, *m);
    rec->background_color = m->mode == 32 ? 0xFF000000u : 0;
    if (m->mode != 32 && rec->palette) {
        set_default_palette(rec);
        rec->transparent_color = -1;
    }
    if (m->mode != 0 && rec->data) shared_fill8(rec->data, 0, image_bytes(rec));
}

void set_default_palette(img_rec* rec) {
    uint32_t* p = rec->palette;
    if (rec->compatible_mode == 32 || !p) return;
    auto copy = [p](int32_t entry, uint32_t color) { palette_store(p, entry, color); };
    switch (rec->compatible_mode) {
    case 1: {
        constexpr int32_t from[4] = {0, 3, 5, 7};
        for (int32_t i = 0; i < 4; i++)
            copy(i, vga_palette[from[i]]);
        break;
    }
    case 2:
    case 11:
        copy(0, 0x00000000u);
        copy(1, 0x00FFFFFFu);
        break;
    case 9:
        for (int32_t i = 0; i < 6; i++)
            copy(i, ega_palette[i]);
        copy(6, ega_palette[20]);
        copy(7, ega_palette[7]);
        for (int32_t i = 0; i < 8; i++)
            copy(8 + i, ega_palette[56 + i]);
        break;
    case 10: {
        // Attribute values; the frame builder turns entries 4-7 into colours 0-3 each frame.
        constexpr uint32_t attributes[4] = {0, 4, 6, 8};
        for (int32_t i = 0; i < 4; i++)
            copy(4 + i, attributes[i]);
        break;
    }
    case 13:
    case 256:
        for (int32_t i = 0; i < 256; i++)
            copy(i, vga_palette[i]);
        break;
    default:
        for (int32_t i = 0; i < 16; i++)
            copy(i, vga_palette[i]);
        break;
    }
}

int32_t set_image_font(int32_t font, img_rec* rec) {
    shared_store(rec->font, font);
    home_text_cursor(rec, font);
    return 1;
}

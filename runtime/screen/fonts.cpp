// Font numbers, per-font tables and built-in glyphs (see fonts.h).
//
// The glyphs come from glyph_bits.h as one bit per pixel and are widened to one byte per pixel
// here, so that a cell of a graphics image can be compared with a glyph byte for byte.
#include "runtime/screen/fonts.h"

#include <cstdlib>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/platform/glyph_bits.h"

int32_t* font_width_table = nullptr;
int32_t* font_height_table = nullptr;
int32_t* font_flags_table = nullptr;
int32_t* font_handle_table = nullptr;
int32_t font_highest = 0;

uint8_t font_8x8[256 * 64] = {};
uint8_t font_8x16[256 * 128] = {};

namespace {

// Grows (or first allocates) all four tables to `count` entries, zeroing the new ones. On
// failure nothing changes: a table already grown keeps its larger block, which is harmless.
bool resize_font_tables(int32_t count) {
    int32_t** const tables[] = {&font_width_table, &font_height_table, &font_flags_table,
                                &font_handle_table};
    const int32_t old_count = font_width_table ? font_highest + 1 : 0;
    for (int32_t** table : tables) {
        void* grown = std::realloc(*table, sizeof(int32_t) * size_t(count));
        if (!grown) return false;
        *table = static_cast<int32_t*>(grown);
        std::memset(*table + old_count, 0, sizeof(int32_t) * size_t(count - old_count));
    }
    font_highest = count - 1;
    return true;
}

void set_builtin_font(int32_t font, int32_t width, int32_t height) {
    font_width_table[font] = width;
    font_height_table[font] = height;
    font_flags_table[font] = font_flag_monospace;
}

void expand_glyph_bits(const uint8_t* bits, int32_t row_count, uint8_t* out) {
    for (int32_t row = 0; row < row_count; ++row)
        for (int32_t column = 0; column < 8; ++column)
            *out++ = (bits[row] & (0x80 >> column)) ? 0xFF : 0x00;
}

} // namespace

void fill_font_tables() {
    if (font_width_table) return;
    // Without the tables no text can be drawn: out of memory this early ends the process.
    if (!resize_font_tables(initial_font_highest + 1)) raise_error(critical_out_of_memory);
    set_builtin_font(8, 8, 8);
    set_builtin_font(9, 16, 8);
    set_builtin_font(14, 8, 14);
    set_builtin_font(15, 16, 14);
    set_builtin_font(16, 8, 16);
    set_builtin_font(17, 16, 16);
}

void load_font_glyphs() {
    // Written once: after start-up other threads read the glyphs without a lock.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    for (int32_t code = 0; code < 256; ++code) {
        expand_glyph_bits(font_8x8_bits[code], 8, font_8x8 + code * font_8x8_glyph_bytes);
        expand_glyph_bits(font_8x16_bits[code], 16, font_8x16 + code * font_8x16_glyph_bytes);
    }
}

bool is_builtin_font(int32_t font) {
    return font == 8 || font == 9 || font == 14 || font == 15 || font == 16 || font == 17;
}

bool is_loaded_font(int32_t font) {
    return font >= first_loaded_font && font <= font_highest && font_handle_table &&
           font_handle_table[font] != 0;
}

int32_t take_font_number(int32_t handle, int32_t width, int32_t height, int32_t flags) {
    if (!font_width_table || handle == 0) return 0;
    int32_t font = first_loaded_font;
    while (font <= font_highest && font_handle_table[font] != 0)
        ++font;
    if (font > font_highest && !resize_font_tables(font_highest + 2)) return 0;
    font_handle_table[font] = handle;
    font_width_table[font] = width;
    font_height_table[font] = height;
    font_flags_table[font] = flags;
    return font;
}

void release_font_number(int32_t font) {
    if (!is_loaded_font(font)) return;
    font_handle_table[font] = 0;
    font_width_table[font] = 0;
    font_height_table[font] = 0;
    font_flags_table[font] = 0;
}

glyph_source glyph_for(int32_t font, uint32_t code) {
    const uint32_t c = code & 0xFF;
    glyph_source g = {nullptr, 0, 0, false};
    switch (font) {
    case 8:
    case 9:
        g.rows = font_8x8 + c * font_8x8_glyph_bytes;
        g.row_count = 8;
        break;
    case 14:
    case 15:
        // Rows 1-14 of the 16-row glyph: the top and bottom rows are blank in the classic set.
        g.rows = font_8x16 + c * font_8x16_glyph_bytes + 8;
        g.row_count = 14;
        break;
    case 16:
    case 17:
        g.rows = font_8x16 + c * font_8x16_glyph_bytes;
        g.row_count = 16;
        break;
    default:
        return g;
    }
    g.doubled = font == 9 || font == 15 || font == 17;
    g.cell_width = g.doubled ? 16 : 8;
    return g;
}

// Font numbers, per-font tables and built-in glyphs (see fonts.h).
//
// The glyphs come from glyph_bits.h as one bit per pixel and are widened to one byte per pixel
// here, so that a cell of a graphics image can be compared with a glyph byte for byte.
#include "runtime/screen/fonts.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "runtime/core/errors.h"
#include "runtime/platform/glyph_bits.h"

std::atomic<int32_t> font_highest{0};

uint8_t font_8x8[256 * 64] = {};
uint8_t font_8x16[256 * 128] = {};

namespace {

struct font_row {
    std::atomic<int32_t> width;
    std::atomic<int32_t> height;
    std::atomic<int32_t> flags;
    std::atomic<int32_t> handle;
};

// Rows come in blocks of 64 that are never moved or freed; 1024 blocks cover every font number
// a program can reach.
constexpr int32_t font_block_rows = 64;
constexpr int32_t font_max_blocks = 1024;
std::atomic<font_row*> font_blocks[font_max_blocks] = {};
int32_t font_rows_made = 0; // program thread only

font_row* row_of(int32_t font) {
    if (font < 0 || font > font_highest.load(std::memory_order_acquire)) return nullptr;
    return font_blocks[font / font_block_rows].load(std::memory_order_acquire) +
           font % font_block_rows;
}

int32_t field(std::atomic<int32_t> font_row::*member, int32_t font) {
    const font_row* row = row_of(font);
    return row ? (row->*member).load(std::memory_order_relaxed) : 0;
}

void set_row(int32_t font, int32_t width, int32_t height, int32_t flags, int32_t handle) {
    font_row* row = font_blocks[font / font_block_rows].load(std::memory_order_relaxed) +
                    font % font_block_rows;
    row->width.store(width, std::memory_order_relaxed);
    row->height.store(height, std::memory_order_relaxed);
    row->flags.store(flags, std::memory_order_relaxed);
    row->handle.store(handle, std::memory_order_relaxed);
}

// Makes sure rows 0 ... count - 1 exist (new rows are all zero); they become visible to other
// threads only when font_highest reaches them. False when no more rows can be made.
bool make_font_rows(int32_t count) {
    while (font_rows_made < count) {
        const int32_t block = font_rows_made / font_block_rows;
        if (block >= font_max_blocks) return false;
        auto* rows = static_cast<font_row*>(calloc(font_block_rows, sizeof(font_row)));
        if (!rows) return false;
        font_blocks[block].store(rows, std::memory_order_release);
        font_rows_made += font_block_rows;
    }
    return true;
}

void set_builtin_font(int32_t font, int32_t width, int32_t height) {
    set_row(font, width, height, font_flag_monospace, 0);
}

void expand_glyph_bits(const uint8_t* bits, int32_t row_count, uint8_t* out) {
    for (int32_t row = 0; row < row_count; ++row)
        for (int32_t column = 0; column < 8; ++column)
            *out++ = (bits[row] & (0x80 >> column)) ? 0xFF : 0x00;
}

} // namespace

void fill_font_tables() {
    if (font_highest.load() != 0) return;
    // Without the tables no text can be drawn: out of memory this early ends the process.
    if (!make_font_rows(initial_font_highest + 1)) raise_error(critical_out_of_memory);
    set_builtin_font(8, 8, 8);
    set_builtin_font(9, 16, 8);
    set_builtin_font(14, 8, 14);
    set_builtin_font(15, 16, 14);
    set_builtin_font(16, 8, 16);
    set_builtin_font(17, 16, 16);
    font_highest.store(initial_font_highest, std::memory_order_release);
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

int32_t font_width_entry(int32_t font) {
    return field(&font_row::width, font);
}

int32_t font_height_entry(int32_t font) {
    return field(&font_row::height, font);
}

int32_t font_flags_entry(int32_t font) {
    return field(&font_row::flags, font);
}

int32_t font_handle_entry(int32_t font) {
    return field(&font_row::handle, font);
}

bool is_loaded_font(int32_t font) {
    return font >= first_loaded_font && font_handle_entry(font) != 0;
}

int32_t take_font_number(int32_t handle, int32_t width, int32_t height, int32_t flags) {
    if (font_highest.load() == 0 || handle == 0) return 0;
    int32_t font = first_loaded_font;
    while (font <= font_highest.load() && font_handle_entry(font) != 0)
        ++font;
    const bool new_row = font > font_highest.load();
    if (new_row && !make_font_rows(font + 1)) return 0;
    set_row(font, width, height, flags, handle);
    // A new row is filled before the highest number makes it visible to other threads.
    if (new_row) font_highest.store(font, std::memory_order_release);
    return font;
}

void release_font_number(int32_t font) {
    if (!is_loaded_font(font)) return;
    set_row(font, 0, 0, 0, 0);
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

// Font numbers, the per-font tables and the two built-in glyph tables.
//
// A font is a small number kept in an image's `font` field: 8, 14 and 16 are the built-in
// 8-pixel-wide fonts named by their glyph height, 9, 15 and 17 the same glyphs doubled across
// for 40-column screens, 32 and up fonts loaded at run time. Numbers 0-7, 10-13 and 18-31 name
// no font.
//
// Invariants:
// - The per-font rows (width, height, flags, loaded font's handle) always exist for 0 ...
//   font_highest. They sit in blocks that are never moved or freed, and each field is a relaxed
//   atomic, so the frame builder can read a row on the timer thread while the program thread
//   loads fonts and the tables grow. Rows 0-31 never change after fill_font_tables.
// - font_8x8 and font_8x16 hold one byte per pixel (0x00 background, 0xFF foreground), rows top
//   to bottom, 8 bytes per row with no gaps. They are written once by load_font_glyphs during
//   start-up, before any thread starts, and never again: the frame builder reads them unlocked.
// - The per-font tables grow only on the program thread (fonts loaded at run time).
#pragma once

#include <atomic>
#include <cstdint>

// Bits of a font's flags (font_flags_entry).
constexpr int32_t font_flag_no_smoothing = 0x08;
constexpr int32_t font_flag_monospace = 0x10;
constexpr int32_t font_flag_wide_codes = 0x20; // four-byte character codes

constexpr int32_t first_loaded_font = 32;
constexpr int32_t initial_font_highest = 48;

// The highest font number with a row; 0 before fill_font_tables.
extern std::atomic<int32_t> font_highest;
// The row of a font number; every one is 0 for a number outside 0 ... font_highest. Width 0
// means a proportional font; the handle is the loaded font's (fonts 32 and up), 0 when free.
int32_t font_width_entry(int32_t font);
int32_t font_height_entry(int32_t font);
int32_t font_flags_entry(int32_t font);
int32_t font_handle_entry(int32_t font);

constexpr int32_t font_8x8_glyph_bytes = 64;
constexpr int32_t font_8x16_glyph_bytes = 128;
extern uint8_t font_8x8[256 * 64];
extern uint8_t font_8x16[256 * 128];

// Start-up: the per-font rows 0-48 and the built-in fonts' sizes and flags.
void fill_font_tables();
// Start-up, after the palettes: the glyph tables expanded from the built-in bitmaps.
void load_font_glyphs();

// True for 8, 9, 14, 15, 16 and 17.
bool is_builtin_font(int32_t font);
// True for a number from 32 to font_highest that has a loaded font's handle.
bool is_loaded_font(int32_t font);
// Gives the lowest free number from 32 up to a loaded font, adding a row when all are taken.
// Returns the number, or 0 when no row can be added.
int32_t take_font_number(int32_t handle, int32_t width, int32_t height, int32_t flags);
// Frees a loaded font's number for reuse; its row stays.
void release_font_number(int32_t font);

// Where the pixels of one character come from in a built-in font.
struct glyph_source {
    const uint8_t* rows; // first glyph row (8 bytes per row); null for a font not built in
    int32_t row_count;   // rows drawn: the cell height
    int32_t cell_width;  // pixels across: 8, or 16 when doubled
    bool doubled;        // each glyph column covers two pixels
};

// The glyph lookup of the frame builder and of character drawing on graphics images. Only the
// low 8 bits of code count. Safe on any thread once start-up is over: it reads only data that
// never changes afterwards.
glyph_source glyph_for(int32_t font, uint32_t code);

// Built-in glyphs, font numbers and the code-page-437 Unicode table.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/core/errors.h"
#include "runtime/process/startup.h"
#include "runtime/screen/cp437.h"
#include "runtime/screen/fonts.h"
#include "runtime/screen/image.h"

namespace {

// Builds the font tables and glyphs before each test, and clears pending_error both before and
// after, so one test's error code cannot show in another.
class Fonts : public testing::Test {
  protected:
    void SetUp() override {
        runtime_prepare_headless();
        fill_font_tables();
        load_font_glyphs();
        pending_error.store(0);
    }
    void TearDown() override { pending_error.store(0); }
};

// rows holds 16 bytes; the 8-row cases fill only the first 8, and rows not listed are zero.
struct glyph_case {
    int32_t font;
    uint32_t code;
    uint8_t rows[16]; // one byte a row, most significant bit leftmost
};

// The classic VGA shapes, including glyphs the console set does not have in cp865 (155, 157).
const glyph_case classic_glyphs[] = {
    {16, 'A', {0x00, 0x00, 0x10, 0x38, 0x6c, 0xc6, 0xc6, 0xfe, 0xc6, 0xc6, 0xc6, 0xc6}},
    {16, 3, {0x00, 0x00, 0x00, 0x00, 0x6c, 0xfe, 0xfe, 0xfe, 0xfe, 0x7c, 0x38, 0x10}},
    {16, 201, {0, 0, 0, 0, 0, 0x3f, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36}},
    {16, 155, {0x00, 0x18, 0x18, 0x7c, 0xc6, 0xc0, 0xc0, 0xc0, 0xc6, 0x7c, 0x18, 0x18}},
    {8, 1, {0x7e, 0x81, 0xa5, 0x81, 0xbd, 0x99, 0x81, 0x7e}},
    {8, 196, {0x00, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00}},
    {8, 157, {0x66, 0x66, 0x3c, 0x7e, 0x18, 0x7e, 0x18, 0x18}},
};

// Each bit of a row becomes one byte, 0xFF when set, so row 0x38 gives 00 00 FF FF FF 00 00 00,
// eight bytes a row.
TEST_F(Fonts, GlyphsHaveTheClassicShapesOneBytePerPixel) {
    for (const glyph_case& c : classic_glyphs) {
        const glyph_source g = glyph_for(c.font, c.code);
        ASSERT_NE(g.rows, nullptr);
        // For fonts 8 and 16 the row count equals the font number.
        ASSERT_EQ(g.row_count, c.font);
        for (int32_t row = 0; row < g.row_count; ++row)
            for (int32_t column = 0; column < 8; ++column) {
                const uint8_t want = (c.rows[row] & (0x80 >> column)) ? 0xFF : 0x00;
                EXPECT_EQ(g.rows[row * 8 + column], want) << "font " << c.font << " code " << c.code
                                                          << " row " << row << " col " << column;
            }
    }
}

// Glyphs lie in code order, 64 bytes each (8 x 8) in font_8x8 and 128 bytes each (8 x 16) in
// font_8x16. So A (65) starts at 65 * 64 and 65 * 128, and 0x141, whose low byte is 0x41, lands on
// the same glyph.
TEST_F(Fonts, GlyphTableLayout) {
    EXPECT_EQ(glyph_for(8, 'A').rows, font_8x8 + 65 * 64);
    EXPECT_EQ(glyph_for(16, 'A').rows, font_8x16 + 65 * 128);
    // Only the low byte of a code selects the glyph.
    EXPECT_EQ(glyph_for(16, 0x141).rows, font_8x16 + 65 * 128);
    // Every pixel byte is 0x00 or 0xFF.
    for (uint8_t b : font_8x16)
        ASSERT_TRUE(b == 0x00 || b == 0xFF);
}

TEST_F(Fonts, Font14TakesRows1To14OfThe16RowGlyph) {
    const glyph_source g14 = glyph_for(14, 'A');
    EXPECT_EQ(g14.row_count, 14);
    EXPECT_EQ(g14.cell_width, 8);
    EXPECT_FALSE(g14.doubled);
    const uint8_t* full = glyph_for(16, 'A').rows;
    // Skipping 8 bytes drops the first row, and taking 14 rows leaves the last row of the 16
    // unused.
    EXPECT_EQ(0, std::memcmp(g14.rows, full + 8, 14 * 8));
}

// Fonts 9, 15 and 17 are doubled forms of 8, 14 and 16: they share the glyph rows and row count
// and have a 16-pixel cell. Other numbers, such as 10, 13, 18 and those from 32 up, have no
// built-in glyph.
TEST_F(Fonts, DoubleWidthFontsShareTheGlyphsOfTheirSingleWidthFont) {
    const int32_t pairs[][2] = {{9, 8}, {15, 14}, {17, 16}};
    for (const auto& p : pairs) {
        const glyph_source wide = glyph_for(p[0], 200);
        const glyph_source narrow = glyph_for(p[1], 200);
        EXPECT_TRUE(wide.doubled) << p[0];
        EXPECT_EQ(wide.cell_width, 16) << p[0];
        EXPECT_EQ(wide.rows, narrow.rows) << p[0];
        EXPECT_EQ(wide.row_count, narrow.row_count) << p[0];
    }
    for (int32_t none : {0, 7, 10, 13, 18, 31, 32, 48, -1})
        EXPECT_EQ(glyph_for(none, 'A').rows, nullptr) << none;
}

TEST_F(Fonts, PerFontTables) {
    ASSERT_GE(font_highest, initial_font_highest);
    for (int32_t f = 0; f <= initial_font_highest; ++f) {
        const bool builtin = is_builtin_font(f);
        // Odd built-in numbers are double width: font 17 gives width 16 and height 16, font 14
        // width 8 and height 14. Numbers that are not built in have every entry 0.
        const int32_t width = !builtin ? 0 : (f % 2 ? 16 : 8);
        const int32_t height = !builtin ? 0 : (f % 2 ? f - 1 : f);
        EXPECT_EQ(font_width_entry(f), width) << f;
        EXPECT_EQ(font_height_entry(f), height) << f;
        EXPECT_EQ(font_flags_entry(f), builtin ? font_flag_monospace : 0) << f;
        EXPECT_EQ(font_handle_entry(f), 0) << f;
    }
}

// Twenty fonts take 32 to 51 in turn. The first argument becomes the handle (100 + 17 = 117 for
// font 49) and the third the height. A released number is the next one taken.
TEST_F(Fonts, LoadedFontsTakeTheLowestFreeNumberAndGrowTheTables) {
    const int32_t start_highest = font_highest;
    int32_t taken[20] = {};
    for (int32_t i = 0; i < 20; ++i)
        taken[i] = take_font_number(100 + i, 0, 12, 0);
    EXPECT_EQ(taken[0], 32);
    EXPECT_EQ(taken[16], 48);
    EXPECT_EQ(taken[17], 49);
    EXPECT_EQ(font_highest.load(), std::max(start_highest, 51));
    EXPECT_EQ(font_handle_entry(49), 117);
    EXPECT_EQ(font_height_entry(51), 12);
    release_font_number(40);
    EXPECT_FALSE(is_loaded_font(40));
    EXPECT_EQ(take_font_number(7, 9, 9, font_flag_monospace), 40);
    EXPECT_EQ(font_width_entry(40), 9);
    release_font_number(40);
    for (int32_t i = 0; i < 20; ++i)
        release_font_number(taken[i]);
    EXPECT_FALSE(is_loaded_font(32));
    EXPECT_EQ(font_width_entry(16), 8); // built-in entries survive the growth
}

// The frame builder reads a page's font sizes on the timer thread while the program thread may
// be loading fonts: growing the tables must never move or free what the builder is reading.
TEST_F(Fonts, TablesCanBeReadWhileTheyGrow) {
    const int32_t watched = take_font_number(1, 7, 11, font_flag_monospace);
    ASSERT_GT(watched, 0);
    std::atomic<bool> stop{false};
    std::atomic<int32_t> wrong_reads{0};
    // Keeps reading a loaded font's width and a built-in font's height while 300 new fonts grow
    // the tables; any value other than 7 or 16 counts as a wrong read.
    std::thread reader([&] {
        while (!stop.load()) {
            if (font_cell_width(watched) != 7 || font_cell_height(16) != 16) wrong_reads++;
        }
    });
    std::vector<int32_t> taken;
    for (int32_t i = 0; i < 300; ++i)
        taken.push_back(take_font_number(1000 + i, 0, 12, 0));
    stop.store(true);
    reader.join();
    EXPECT_EQ(wrong_reads.load(), 0);
    EXPECT_GT(taken.back(), watched);
    for (int32_t font : taken)
        release_font_number(font);
    release_font_number(watched);
}

// Codes 0 and 255 map to a blank, 0x20, and the others to their code-page-437 code points, with no
// error raised.
TEST_F(Fonts, Cp437ToUnicode) {
    const struct {
        int32_t code;
        int32_t code_point;
    } cases[] = {{0, 0x20},     {1, 0x263A},   {3, 0x2665}, {31, 0x25BC},  {65, 0x41},
                 {127, 0x2302}, {128, 0xC7},   {155, 0xA2}, {196, 0x2500}, {201, 0x2554},
                 {224, 0x3B1},  {254, 0x25A0}, {255, 0x20}};
    for (const auto& c : cases)
        EXPECT_EQ(unicode_mapping_of(c.code), c.code_point) << c.code;
    EXPECT_EQ(pending_error.load(), 0);
}

TEST_F(Fonts, UnicodeMappingOperations) {
    EXPECT_EQ(unicode_mapping_of(1), 9786);
    // The first argument is the code point and the second the code, so code 1 now maps to 65.
    set_unicode_mapping(65, 1);
    EXPECT_EQ(unicode_mapping_of(1), 65);
    // Codes 1 and 65 both map to 65 now, and the lower code is returned.
    EXPECT_EQ(code_for_unicode(65), 1); // the first code with that entry
    set_unicode_mapping(0x263A, 1);
    EXPECT_EQ(code_for_unicode(65), 65);
    // 0 is returned both for code 0, whose entry is the blank, and for a code point no code maps
    // to.
    EXPECT_EQ(code_for_unicode(0x20), 0);
    EXPECT_EQ(code_for_unicode(0x1234), 0);
    EXPECT_EQ(pending_error.load(), 0);

    // Code points outside 0..65535 and codes outside 0..255 raise error 5. unicode_mapping_of(256)
    // raises it too and gives 0.
    const int32_t bad_sets[][2] = {{-1, 1}, {65536, 1}, {65, -1}, {65, 256}};
    for (const auto& b : bad_sets) {
        pending_error.store(0);
        set_unicode_mapping(b[0], b[1]);
        EXPECT_EQ(pending_error.load(), 5) << b[0] << "," << b[1];
    }
    pending_error.store(0);
    EXPECT_EQ(unicode_mapping_of(256), 0);
    EXPECT_EQ(pending_error.load(), 5);
    pending_error.store(0);
    EXPECT_EQ(unicode_mapping_of(1), 0x263A) << "table unchanged by the failed calls";
}

TEST_F(Fonts, ConvertText) {
    const uint8_t codes[] = {1, 65};
    uint16_t out16[4] = {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA};
    // The result counts the bytes written before a zero terminator. Two codes as 16-bit units are
    // 4 bytes; the zero goes in the third unit, and the fourth is untouched.
    EXPECT_EQ(convert_text(text_kind_cp437, codes, 2, 16, out16), 4);
    EXPECT_EQ(out16[0], 0x263A);
    EXPECT_EQ(out16[1], 0x41);
    EXPECT_EQ(out16[2], 0);
    EXPECT_EQ(out16[3], 0xAAAA);

    uint32_t out32[3] = {};
    EXPECT_EQ(convert_text(text_kind_cp437, codes, 2, 32, out32), 8);
    EXPECT_EQ(out32[0], 0x263Au);
    EXPECT_EQ(out32[2], 0u);

    // A trailing partial unit is dropped; wide code points keep their low 16 bits.
    const uint32_t wide[] = {0x1F600, 0x42};
    uint16_t narrowed[3] = {0xAAAA, 0xAAAA, 0xAAAA};
    // 7 bytes hold one whole 32-bit unit and 3 bytes left over. 0x1F600 keeps 0xF600, giving one
    // 16-bit unit, 2 bytes.
    EXPECT_EQ(convert_text(text_kind_utf32, wide, 7, 16, narrowed), 2);
    EXPECT_EQ(narrowed[0], 0xF600);
    EXPECT_EQ(narrowed[1], 0);

    const uint16_t units[] = {0x263A, 0x20AC};
    uint32_t widened[3] = {};
    EXPECT_EQ(convert_text(text_kind_utf16, units, 4, 32, widened), 8);
    EXPECT_EQ(widened[1], 0x20ACu);

    // An unknown text kind (8) or a target width of 8 bits gives 0.
    EXPECT_EQ(convert_text(8, codes, 2, 16, out16), 0);
    EXPECT_EQ(convert_text(text_kind_cp437, codes, 2, 8, out16), 0);
}

} // namespace

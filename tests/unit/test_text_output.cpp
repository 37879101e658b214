// PRINT on text and graphics pages: cells after sequences of prints, the held wrap, control
// codes, comma zones, the pre-check, scrolling of the VIEW PRINT region and glyphs on graphics
// pages in each print mode.
#include "test_text_fixture.h"

#include "runtime/core/runtime_clock.h"
#include "runtime/process/startup.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/text_output_internal.h"

#include <string>

namespace {

// Eighty digits cycling 0-9 fill exactly one row of the 80-column screen; the last character, at
// index 79, is '9', which the wrap tests look for at column 80.
const std::string eighty = [] {
    std::string s;
    for (int i = 0; i < 80; i++)
        s += char('0' + i % 10);
    return s;
}();

TEST_F(TextScreen, PrintWritesCellsWithTheColourAttribute) {
    page()->color = 20; // yellow-ish 4 with the blink bit
    page()->background_color = 1;
    print("Hi");
    // The expected attribute 148 is 0x94: foreground 4 in the low nibble, background 1 at 0x10,
    // and the colour's 16 bit moved up to 0x80.
    EXPECT_EQ(cell(1, 1), make_cell('H', 148));
    EXPECT_EQ(cell(1, 2), make_cell('i', 148));
    EXPECT_EQ(cell(1, 3), blank_cell);
    // Two glyphs printed from column 1 leave the cursor on column 3 of the same row.
    EXPECT_EQ(cursor_column(), 3);
    EXPECT_EQ(cursor_row(), 1);
}

TEST_F(TextScreen, FullLineHoldsTheCursorUntilTheNextPrint) {
    // Eighty glyphs fill row 1, and the cursor stays on column 80 with wrap_pending 1 instead of
    // moving to row 2.
    print(eighty);
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 80);
    EXPECT_EQ(page()->wrap_pending, 1);
    print(""); // an empty print without a line end keeps the hold
    EXPECT_EQ(page()->wrap_pending, 1);
    // The first glyph after the hold spends it, so X lands at row 2 column 1 and the last digit on
    // row 1 is untouched.
    print("X");
    EXPECT_EQ(char_at(1, 80), '9');
    EXPECT_EQ(char_at(2, 1), 'X');
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 2);
    EXPECT_EQ(page()->wrap_pending, 0);
}

TEST_F(TextScreen, FullLineWithLineEndEndsExactlyOneLine) {
    // The 80th glyph already set the hold, so the line end only spends it and the cursor reaches
    // row 2, not row 3.
    print(eighty, 1);
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 1);
    print_statement(eighty); // item, then the statement's own line end
    EXPECT_EQ(row_text(2), eighty);
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(page()->wrap_pending, 0);
}

TEST_F(TextScreen, EightyOneCharactersWrapAfterTheEightieth) {
    // Column 81 does not exist, so the 81st glyph first spends the hold and then lands on row 2.
    print(eighty + "Z");
    EXPECT_EQ(row_text(1), eighty);
    EXPECT_EQ(row_text(2), "Z");
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 2);
}

TEST_F(TextScreen, LocateAfterTheHeldWrap) {
    print(eighty);
    locate_statement(0, 0, 0, 0, 0, 0); // LOCATE without row or column: shown on the next line
    // With no new position the hold turns from 1 into 2 and the cursor stays on column 80, yet the
    // next glyph still starts row 2.
    EXPECT_EQ(page()->wrap_pending, 2);
    EXPECT_EQ(cursor_column(), 80);
    print("a");
    EXPECT_EQ(char_at(2, 1), 'a');

    // A second full line, on row 5, is followed this time by a LOCATE that gives a column.
    at(5, 1);
    print(eighty);
    locate_statement(0, 10, 0, 0, 0, 2); // LOCATE , 10 drops the hold: no new line
    EXPECT_EQ(page()->wrap_pending, 0);
    print("b");
    EXPECT_EQ(char_at(5, 10), 'b');
    EXPECT_EQ(cursor_row(), 5);
}

TEST_F(TextScreen, NewlineOnTheRegionBottomScrollsOnlyTheRegion) {
    EXPECT_EQ(page()->bottom_row, 24);
    // Row r gets the letter 'A'+r-1 (row 1 'A', row 24 'X', row 25 'Y'), so a scroll shows as a
    // row holding the letter of the row below it.
    fill_rows_with_letters();
    page()->color = 2;
    page()->background_color = 3;
    // The colours 2 on 3 fill the blank line that the scroll brings in, which gives the attribute
    // 0x32 checked on row 24.
    at(23, 7);
    text_newline(); // inside the region: no scroll
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(char_at(1, 1), 'A');
    at(24, 7);
    // On the region's bottom row a new line scrolls rows 1-24 up by one and keeps the cursor on
    // row 24, column 1.
    text_newline();
    EXPECT_EQ(cursor_row(), 24);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(char_at(1, 1), 'B');
    EXPECT_EQ(char_at(23, 80), 'X');
    EXPECT_EQ(cell(24, 1), make_cell(' ', 0x32));
    EXPECT_EQ(cell(24, 80), make_cell(' ', 0x32));
    EXPECT_EQ(char_at(25, 1), 'Y'); // the last row lies outside the default region

    // A cursor below the region (row 25) scrolls the region too and lands on its bottom.
    at(25, 3);
    print("", 1);
    EXPECT_EQ(char_at(1, 1), 'C');
    EXPECT_EQ(char_at(25, 1), 'Y');
    // Row 25 keeps its 'Y', and the cursor is pulled up to the region's bottom instead of staying
    // on row 25.
    EXPECT_EQ(cursor_row(), 24);
}

TEST_F(TextScreen, ViewPrintRegionScrollsAloneAndFullScreenRegionIncludesRowTwentyFive) {
    fill_rows_with_letters();
    // With the region at rows 5-10, a new line on row 10 moves rows 6-10 up into rows 5-9 and
    // blanks row 10, while rows 4 and 11 keep their letters.
    view_print_statement(5, 10, 1);
    at(10, 1);
    print("", 1);
    EXPECT_EQ(char_at(4, 1), 'D');
    EXPECT_EQ(char_at(5, 1), 'F');
    EXPECT_EQ(char_at(9, 1), 'J');
    EXPECT_EQ(char_at(10, 1), ' ');
    EXPECT_EQ(char_at(11, 1), 'K');

    // With no rows given the region becomes the whole screen, with bottom row 25, so a new line on
    // row 25 now scrolls it and row 24 takes 'Y'.
    view_print_statement(0, 0, 0);
    EXPECT_EQ(page()->bottom_row, 25);
    at(25, 1);
    print("", 1);
    EXPECT_EQ(char_at(24, 1), 'Y');
    EXPECT_EQ(char_at(25, 1), ' ');
}

// Each case is one cursor move or glyph sequence; only the start row's text is compared, so a case
// that moves to another row still checks the row it started on.
struct control_case {
    const char* name;
    int row, column;  // cursor before
    std::string text; // printed without a line end
    int want_row, want_column;
    std::string want_row_text; // the start row afterwards, trailing blanks removed
};

// Region rows 1-24 of the 80x25 screen.
const control_case control_cases[] = {
    {"tab from column 1", 3, 1, "\tx", 3, 10, "        x"},
    {"tab from column 8", 3, 8, "\tx", 3, 10, "        x"},
    {"tab from column 9", 3, 9, "\tx", 3, 18, "                x"},
    {"tab at column 79 wraps", 3, 79, "\tx", 4, 2, ""},
    {"cr lf ends two lines", 3, 5, "a\r\nb", 5, 2, "    a"},
    {"line feed alone", 3, 5, "\n", 4, 1, ""},
    {"home", 9, 40, "\x0b", 1, 1, ""},
    {"right", 3, 5, "\x1c", 3, 6, ""},
    {"right at the last column", 3, 80, "\x1c", 4, 1, ""},
    {"right at the end of the region", 24, 80, "\x1c", 24, 80, ""},
    {"left", 3, 5, "\x1d", 3, 4, ""},
    {"left at column 1", 5, 1, "\x1d", 4, 80, ""},
    {"left at the region top", 1, 1, "\x1d", 1, 1, ""},
    {"left below the region", 25, 1, "\x1d", 25, 1, ""},
    {"up", 5, 7, "\x1e", 4, 7, ""},
    {"up at the region top", 1, 7, "\x1e", 1, 7, ""},
    {"down", 5, 7, "\x1f", 6, 7, ""},
    {"down at the region bottom", 24, 7, "\x1f", 24, 7, ""},
    {"backspace is a glyph", 3, 1, "\x08", 3, 2, "\x08"},
    {"codes 0 and 27 are glyphs", 3, 1, std::string("\0\x1b", 2), 3, 3, std::string("\0\x1b", 2)},
};

// Each case starts from text_fresh_screen, so no case's cursor or cells carry into the next. The
// tab cases show stops every 8 columns: from column 1 or 8 the x lands on 9, and from column 9 it
// lands on 17.
TEST_F(TextScreen, ControlCodes) {
    for (const control_case& c : control_cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        at(c.row, c.column);
        print(c.text);
        EXPECT_EQ(cursor_row(), c.want_row);
        EXPECT_EQ(cursor_column(), c.want_column);
        EXPECT_EQ(row_text(c.row), c.want_row_text);
    }
}

TEST_F(TextScreen, ControlCodesOffPrintsThemAsGlyphs) {
    // With control codes off the carriage return is a glyph at column 2, so three glyphs leave the
    // cursor on column 4; after turning them back on with 1, the same code moves to the next row.
    control_chars_statement(2);
    print("a\rb");
    EXPECT_EQ(row_text(1), "a\rb");
    EXPECT_EQ(cursor_column(), 4);
    control_chars_statement(1);
    print("\r");
    EXPECT_EQ(cursor_row(), 2);
}

TEST_F(TextScreen, FormFeedClearsTheScreen) {
    fill_rows_with_letters();
    at(12, 30);
    // The form feed clears all 25 rows, including row 25 outside the region, and homes the cursor,
    // so 'ok' lands at row 1, columns 1-2.
    print("\x0cok");
    for (int r = 1; r <= 25; r++)
        EXPECT_EQ(row_text(r), r == 1 ? "ok" : "") << r;
    EXPECT_EQ(cursor_column(), 3);
}

TEST_F(TextScreen, BellPausesAndPrintsNothing) {
    at(2, 4);
    // On the runtime clock, the bell must hold the program for at least 240 ms while it writes no
    // cell and leaves the cursor on column 4.
    const int64_t start = clock_ms();
    print("\x07");
    EXPECT_GE(clock_ms() - start, 240);
    EXPECT_EQ(cursor_column(), 4);
    EXPECT_EQ(row_text(2), "");
}

// held sets the pending wrap to 1 before the comma, as a full line of glyphs would leave it.
struct zone_case {
    int column;
    bool held;
    int want_row, want_column;
};

TEST_F(TextScreen, CommaZones) {
    const zone_case cases[] = {
        {1, false, 3, 15},  {15, false, 3, 29}, {16, false, 3, 29}, {56, false, 3, 57},
        {57, false, 3, 80}, {60, false, 3, 80}, {80, false, 3, 80}, {80, true, 4, 1},
    };
    // The stops seen are 15, 29 and 57, each 14 columns apart: from column 1 the stop is 15, from
    // 15 or 16 it is 29, and from 56 it is 57. From 57 onward the cursor goes to column 80
    // instead, and from 80 it stays there with the hold set.
    for (const zone_case& c : cases) {
        SCOPED_TRACE(c.column);
        text_fresh_screen();
        // The 'C' letters on row 3 show which cells the comma overwrote with spaces.
        fill_rows_with_letters();
        at(3, c.column);
        if (c.held) shared_store(page()->wrap_pending, 1);
        print_next_zone();
        EXPECT_EQ(cursor_row(), c.want_row);
        EXPECT_EQ(cursor_column(), c.want_column);
        if (!c.held && c.column < 80) {
            // spaces from the start column up to the column before the stop, nothing beyond
            const int last = c.want_column == 80 ? 79 : c.want_column - 1;
            EXPECT_EQ(char_at(3, c.column), ' ');
            EXPECT_EQ(char_at(3, last), ' ');
            EXPECT_EQ(char_at(3, last + 1), 'C');
            if (c.column > 1) {
                EXPECT_EQ(char_at(3, c.column - 1), 'C');
            }
        }
        // Only a comma from column 80 with no hold sets the hold; from a held wrap the comma
        // spends it, moving to row 4 column 1 with wrap_pending 0.
        EXPECT_EQ(page()->wrap_pending, c.column == 80 && !c.held ? 1 : 0);
    }
}

TEST_F(TextScreen, FitCheckStartsANewLineOnlyWhenTheItemDoesNotFit) {
    const std::string ten = "abcdefghij";
    struct {
        int column;
        int want_row;
    } cases[] = {{75, 4}, {71, 3}, {1, 3}};
    // A 10-glyph item from column 75 would end at column 84, past 80, so it starts row 4; from
    // column 71 it ends exactly at 80 and stays on row 3.
    for (const auto& c : cases) {
        at(3, c.column);
        print_fit_check(str_from_text(ten.data(), 10));
        EXPECT_EQ(cursor_row(), c.want_row) << c.column;
    }
    // From row 3 column 1, eighty glyphs fill row 3 and leave the hold; the check that follows
    // takes the hold as the start of a line and neither moves nor clears it.
    print(eighty);
    print_fit_check(str_from_text(ten.data(), 10)); // the held wrap already starts a line
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(page()->wrap_pending, 1);
}

TEST_F(TextScreen, NothingHappensWhileAnErrorIsPending) {
    // Error 5 stays pending through print, comma, new line and CLS, and each of them returns
    // without touching cells or cursor.
    raise_error(5);
    print("abc", 1);
    print_next_zone();
    text_newline();
    cls_statement(0, 0, 0);
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
}

// ---- Graphics pages ------------------------------------------------------------------------

// Expected pixel of a put character: ink, paper, or what was there before.
uint32_t expected_pixel(int print_mode, bool ink, uint32_t color, uint32_t background,
                        uint32_t before) {
    // Mode 1 leaves paper pixels as they were, mode 2 leaves ink pixels as they were, and mode 3
    // writes both; for example, an ink pixel in mode 3 gives color.
    if (ink) return print_mode == 2 ? before : color;
    return print_mode == 1 ? before : background;
}

void check_glyph(int32_t left, int32_t top, uint32_t code, int print_mode, uint32_t color,
                 uint32_t background, uint32_t before) {
    const img_rec* p = write_image();
    // The rows from glyph_for hold one byte per pixel, 8 per glyph row, nonzero for ink.
    const glyph_source g = glyph_for(p->font, code);
    ASSERT_NE(g.rows, nullptr);
    int inks = 0;
    for (int y = 0; y < g.row_count; y++)
        for (int x = 0; x < 8; x++) {
            const bool ink = g.rows[y * 8 + x] != 0;
            inks += ink;
            // Pixels are addressed row by row from the glyph's top-left corner, and the page's
            // bytes_per_pixel picks the 32-bit or the 8-bit read.
            const size_t at = size_t(top + y) * p->width + size_t(left + x);
            const uint32_t got =
                p->bytes_per_pixel == 4 ? pixel_load32(p->data, at) : pixel_load8(p->data, at);
            ASSERT_EQ(got, expected_pixel(print_mode, ink, color, background, before))
                << "x " << x << " y " << y;
        }
    // Requiring more than 10 ink pixels keeps a blank glyph from passing on paper-only
    // comparisons.
    EXPECT_GT(inks, 10);
}

TEST_F(TextScreen, CharacterOnModeTwelvePageInEachPrintMode) {
    for (int mode = 1; mode <= 3; mode++) {
        SCOPED_TRACE(mode);
        screen(12);
        img_rec* p = page();
        ASSERT_EQ(p->font, 16);
        shared_fill8(p->data, 5, image_bytes(p));
        p->color = 0x1E; // stored AND color_mask (15)
        p->background_color = 2;
        p->print_mode = uint8_t(mode);
        at(3, 4);
        print("A");
        // Row 3 column 4 puts the glyph at x 24, y 32 in 8x16 cells; 0x1E AND 15 is 14, the ink
        // expected, and 5 is the fill expected wherever a mode leaves pixels alone.
        check_glyph(3 * 8, 2 * 16, 'A', mode, 14, 2, 5);
        EXPECT_EQ(cursor_column(), 5);
        EXPECT_EQ(pixel(4 * 8, 2 * 16), 5u); // the next cell is untouched
    }
}

TEST_F(TextScreen, CharacterOnThirtyTwoBitPageInEachPrintMode) {
    for (int mode = 1; mode <= 3; mode++) {
        SCOPED_TRACE(mode);
        text_fresh_screen();
        // A 64x48 page of 32-bit pixels. check_glyph reads write_image, so the glyph lands here at
        // x 16, y 16 for row 2 column 3, and it is compared as full 32-bit values that include the
        // top byte.
        img_rec* p = image32(64, 48);
        shared_fill32(p->data, 0xFF777777, size_t(64) * 48);
        p->color = 0xFF112233;
        p->background_color = 0xFF445566;
        p->print_mode = uint8_t(mode);
        at(2, 3);
        print("g");
        check_glyph(2 * 8, 16, 'g', mode, 0xFF112233, 0xFF445566, 0xFF777777);
    }
}

// The 14-row font draws rows 1-14 of the 8x16 glyph; the doubled fonts draw every glyph column
// twice across a 16-pixel cell. Read back against the glyph tables themselves.
TEST_F(TextScreen, FourteenRowAndDoubledFontsOnGraphicsPages) {
    struct font_case {
        int32_t mode, font;
        const uint8_t* glyph; // first row drawn
        int32_t rows, cell_width;
    };
    const uint8_t code = 0xC9; // a box-drawing corner: ink reaches the cell's right edge
    // Each glyph takes 128 bytes in font_8x16 and 64 in font_8x8, one byte per pixel; the +8 skips
    // the first row of the 8x16 glyph for the 14-row font.
    const font_case cases[] = {
        {9, 14, font_8x16 + code * 128 + 8, 14, 8},
        {12, 17, font_8x16 + code * 128, 16, 16},
        {13, 9, font_8x8 + code * 64, 8, 16},
    };
    for (const font_case& c : cases) {
        SCOPED_TRACE(c.font);
        screen(c.mode);
        set_font(c.font, 0, 0);
        // The error must be 0, so the font change is known to be accepted before anything is
        // drawn.
        ASSERT_EQ(take_error(), 0);
        img_rec* p = page();
        shared_fill8(p->data, 5, image_bytes(p));
        p->color = 14;
        p->background_color = 1;
        at(2, 3);
        print(std::string(1, char(code)));
        // Column 3 gives a left edge two cells in and row 2 a top one cell height down; for
        // example, x 32, y 16 for the 16-pixel cells of font 17.
        const int32_t left = 2 * c.cell_width, top = c.rows;
        for (int32_t y = 0; y < c.rows; y++)
            for (int32_t x = 0; x < c.cell_width; x++) {
                // In a 16-pixel cell each glyph column is drawn twice, so x 0-1 read glyph column
                // 0 and x 14-15 read column 7.
                const int32_t column = c.cell_width == 16 ? x / 2 : x;
                const bool ink = c.glyph[y * 8 + column] != 0;
                ASSERT_EQ(pixel(left + x, top + y), ink ? 14u : 1u) << x << "," << y;
            }
        EXPECT_EQ(pixel(left + c.cell_width, top), 5u);      // the next cell is untouched
        EXPECT_EQ(pixel(left, top + c.rows), 5u);            // and so is the row below
        EXPECT_EQ(line_columns(p), p->width / c.cell_width); // 40 or 80 columns
        EXPECT_EQ(cursor_column(), 4);
    }
}

TEST_F(TextScreen, GraphicsPrintHoldsAtTheRightEdgeAndScrollsPixelRows) {
    screen(12);
    img_rec* p = page();
    // Text rows 1-29 form the region, so row 30 lies outside it.
    ASSERT_EQ(p->bottom_row, 29);
    p->background_color = 1;
    at(29, 1);
    print(eighty);
    EXPECT_EQ(cursor_column(), 80);
    EXPECT_EQ(p->wrap_pending, 1);
    // One text row is 16 pixel rows of 640 one-byte pixels; row 30 is filled with 9 so any
    // movement of it would show.
    const size_t line_bytes = size_t(16) * 640;
    shared_fill8(p->data + 29 * line_bytes, 9, line_bytes); // text row 30
    // A copy of text row 29 with the digits, to compare with row 28 after the scroll.
    const std::string row29(reinterpret_cast<const char*>(p->data) + 28 * line_bytes, line_bytes);
    EXPECT_NE(row29.find('\x0f'), std::string::npos); // the digits' ink is there
    print("", 1); // drop the hold and end the line: the region scrolls one text line
    EXPECT_EQ(cursor_row(), 29);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 640; x += 37) {
            ASSERT_EQ(pixel(x, 28 * 16 + y), 1u) << x << "," << y; // blank line in background
            ASSERT_EQ(pixel(x, 29 * 16 + y), 9u);                  // row 30 never moves
        }
    // After the scroll, row 28 holds the old row 29 byte for byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->data) + 27 * line_bytes, line_bytes),
              row29);
}

TEST_F(TextScreen, GetPixelReadsTheReadPage) {
    screen(13);
    img_rec* p = page();
    // Mode 13 pages are 320 wide with one byte per pixel, so index 5*320+7 is x 7, y 5.
    pixel_store8(p->data, 5 * 320 + 7, 200);
    EXPECT_EQ(get_pixel(7, 5), 200u);
    EXPECT_EQ(get_pixel(320, 0), 0u); // outside: nothing read
    EXPECT_EQ(get_pixel(-1, 0), 0u);
    // A 4x4 32-bit image in which index 5 is x 1, y 1. Reading it back through write_page_handle
    // shows that image32 made it the write page, and set_read_page moves get_pixel onto it.
    img_rec* q = image32(4, 4);
    pixel_store32(q->data, 5, 0x80123456);
    set_read_page(write_page_handle());
    EXPECT_EQ(get_pixel(1, 1), 0x80123456u);
}

} // namespace

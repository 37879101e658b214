// Reading the screen back: the SCREEN function on text pages and, by glyph matching, on
// graphics pages of each matchable font; CSRLIN and POS with the held wrap.
#include "test_text_fixture.h"

#include "runtime/screen/screen_readback.h"

namespace {

// Masks of the optional arguments that were given: for screen_function 1 marks the colour flag as
// passed, and for locate_statement 3 marks the first two, row and column.
constexpr uint32_t pass_colour = 1;
constexpr uint32_t pass_row_column = 3;

using ScreenReadback = TextScreen;

// An attribute byte puts the background in the high four bits and the foreground in the low four:
// the default reads as 7, and after colour 14 on 1 the cell reads as 1 * 16 + 14 = 0x1E.
TEST_F(ScreenReadback, TextPageCellsAndTheirAttributes) {
    print("OK");
    EXPECT_EQ(screen_function(1, 1, 0, 0), 'O');
    EXPECT_EQ(screen_function(1, 2, 0, pass_colour), 'K') << "a colour flag of 0";
    EXPECT_EQ(screen_function(1, 1, 1, pass_colour), 7);
    color_statement(14, 1, 0, 3);
    print("Z");
    EXPECT_EQ(screen_function(1, 3, 1, pass_colour), 0x1E);
    EXPECT_EQ(screen_function(25, 80, 0, 0), ' ');
    EXPECT_EQ(take_error(), 0);
}

// The text page has 80 columns, but the mode 13 graphics page has only 40, so column 41 is illegal
// there; each case returns 0 with error 5.
TEST_F(ScreenReadback, PositionsOutsideThePageAreIllegal) {
    screen(13); // 40 x 25 cells of font 8
    const int32_t graphics_page = write_page_handle();
    struct row {
        int32_t page, row, column;
    };
    const row rows[] = {{0, 0, 1},
                        {0, 26, 1},
                        {0, 1, 81},
                        {0, 1, 0},
                        {0, -1, -1},
                        {graphics_page, 26, 1},
                        {graphics_page, 1, 41},
                        {graphics_page, 0, 1}};
    for (const row& r : rows) {
        set_read_page(r.page);
        EXPECT_EQ(screen_function(r.row, r.column, 0, 0), 0);
        EXPECT_EQ(take_error(), 5) << r.page << ": " << r.row << ", " << r.column;
    }
}

// The 94 characters from '!' to '~' are printed in rows of width / 8 cells; in mode 13, at 320
// pixels wide, that is 40 + 40 + 14 over rows 1 to 3.
TEST_F(ScreenReadback, GraphicsPagesRecogniseEveryPrintableCharacterOfTheirFont) {
    struct mode_case {
        int32_t mode;
        uint32_t colour;
    };
    // Fonts 8 (mode 13), 14 (mode 9) and 16 (mode 12).
    for (const mode_case m : {mode_case{13, 14}, mode_case{9, 3}, mode_case{12, 9}}) {
        SCOPED_TRACE(m.mode);
        screen(m.mode);
        color_statement(m.colour, 0, 0, 1);
        std::string line;
        for (char c = '!'; c <= '~'; c++)
            line += c;
        const int32_t columns = page()->width / 8;
        for (size_t at = 0; at < line.size(); at += size_t(columns)) {
            const std::string part = line.substr(at, size_t(columns));
            locate_statement(int32_t(at / size_t(columns)) + 1, 1, 0, 0, 0, pass_row_column);
            print(part);
        }
        for (size_t i = 0; i < line.size(); i++) {
            const int32_t row = int32_t(i / size_t(columns)) + 1;
            const int32_t column = int32_t(i % size_t(columns)) + 1;
            ASSERT_EQ(screen_function(row, column, 0, 0), line[i]) << row << ", " << column;
            ASSERT_EQ(screen_function(row, column, 1, pass_colour), int32_t(m.colour));
        }
        EXPECT_EQ(take_error(), 0);
    }
}

// The pixel at offset 32 * 320 + 33 = 10273 lies inside the cell at row 5, column 5, which covers
// pixels 32 to 39 in both directions.
TEST_F(ScreenReadback, EmptyAndUnknownCellsOnAGraphicsPage) {
    screen(13);
    EXPECT_EQ(screen_function(5, 5, 0, 0), 32);
    EXPECT_EQ(screen_function(5, 5, 1, pass_colour), 1);
    // One lone pixel is no character of the font.
    pixel_store8(page()->data, size_t(4 * 8) * 320 + 4 * 8 + 1, 6);
    EXPECT_EQ(screen_function(5, 5, 0, 0), 32);
    EXPECT_EQ(screen_function(5, 5, 1, pass_colour), 0);
    EXPECT_EQ(take_error(), 0);
}

// On a 32-bit page the colour query returns the full pixel value that was drawn, not a palette
// index.
TEST_F(ScreenReadback, A32BitPageGivesTheWholeColour) {
    image32(64, 32);
    set_read_page(write_page_handle());
    color_statement(0xFF20A040u, 0, 0, 1);
    print("Q");
    EXPECT_EQ(screen_function(1, 1, 0, 0), 'Q');
    EXPECT_EQ(uint32_t(screen_function(1, 1, 1, pass_colour)), 0xFF20A040u);
}

// Font 17 draws doubled glyphs that the matcher cannot compare, so SCREEN fails with error 5,
// although the font itself was set without error.
TEST_F(ScreenReadback, FontsThatCannotBeMatchedAreIllegal) {
    screen(13);
    set_font(17, 0, 0); // doubled glyphs
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(screen_function(1, 1, 0, 0), 0);
    EXPECT_EQ(take_error(), 5);
}

// A full 80-character line holds the cursor at the line's end, and CSRLIN and POS report where the
// next character will go: the start of the next row, but never below row 24, where the next
// character scrolls the region instead. Printing '#' checks that the report matches where it
// lands.
TEST_F(ScreenReadback, CursorQueriesFollowTheHeldWrap) {
    struct row {
        const char* what;
        int32_t start_row, printed;
        int32_t csrlin, pos;
    };
    const row rows[] = {
        {"plain cursor", 3, 10, 3, 11},
        {"full line on row 5", 5, 80, 6, 1},
        {"full line on row 23", 23, 80, 24, 1},
        {"full line on row 24, the last of the region", 24, 80, 24, 1},
        {"full line on row 25, below the region", 25, 80, 24, 1},
        {"79 characters hold no wrap", 5, 79, 5, 80},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        locate_statement(r.start_row, 1, 0, 0, 0, pass_row_column);
        print(std::string(size_t(r.printed), 'x'));
        EXPECT_EQ(csrlin_function(), r.csrlin);
        EXPECT_EQ(pos_function(), r.pos);
        // The next character really appears there.
        print("#");
        EXPECT_EQ(char_at(r.csrlin, r.pos), '#');
        EXPECT_EQ(take_error(), 0);
    }
}

} // namespace

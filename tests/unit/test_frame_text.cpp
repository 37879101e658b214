// Text pages: the first full build, incremental builds of changed cells, blink, cursor shapes
// and positions, and the doubled fonts.
#include "runtime/display/frame_builder_internal.h"
#include "runtime/screen/fonts.h"
#include "test_frame_fixture.h"

#include <vector>

namespace {

img_rec* page() {
    return display_image();
}
// Looks up the colour of a palette index on the shown page.
uint32_t color_of(int32_t index) {
    return palette_load(page()->palette, size_t(index));
}

// Cells are stored row by row with page()->width cells in each row. On the 80-column page, cell
// (3, 2) is index 2 * 80 + 3 = 163.
void put_cell(int32_t column, int32_t row, uint8_t character, uint8_t attribute) {
    const size_t index = size_t(row) * page()->width + size_t(column);
    cell_store(page()->data, index, make_cell(character, attribute));
}

// Counts the pixels of a cell that differ from its glyph drawn in fore on back; rows listed in
// cursor_first..cursor_last are expected in the cursor colour instead.
int32_t cell_mismatches(int32_t slot, int32_t column, int32_t row, uint8_t character, uint32_t fore,
                        uint32_t back, int32_t cursor_first = 1, int32_t cursor_last = 0,
                        uint32_t cursor_color = 0) {
    // Glyph bitmaps hold one byte per pixel with 8 bytes per row. A doubled glyph is twice as
    // wide, and each source pixel covers two frame pixels: frame x 5 reads glyph column 2.
    const glyph_source g = glyph_for(page()->font, character);
    int32_t wrong = 0;
    for (int32_t y = 0; y < g.row_count; y++) {
        for (int32_t x = 0; x < g.cell_width; x++) {
            const uint8_t bit = g.rows[y * 8 + (g.doubled ? x / 2 : x)];
            uint32_t want = bit != 0 ? fore : back;
            // The default cursor range 1..0 is empty, so unless a range is passed every row is
            // checked against the glyph.
            if (y >= cursor_first && y <= cursor_last) want = cursor_color;
            const uint32_t got =
                frame_pixel(slot, column * g.cell_width + x, row * g.row_count + y);
            if (got != want) wrong++;
        }
    }
    return wrong;
}

// Rows of a cell (at x = 0 of the cell) that are entirely the given colour.
std::vector<int32_t> rows_in_color(int32_t slot, int32_t column, int32_t row, uint32_t color) {
    // Character 0 is used only for its cell width and row count; the pixels are compared with the
    // colour, not with a glyph.
    const glyph_source g = glyph_for(page()->font, 0);
    std::vector<int32_t> rows;
    for (int32_t y = 0; y < g.row_count; y++) {
        bool all = true;
        for (int32_t x = 0; x < g.cell_width; x++)
            all =
                all && frame_pixel(slot, column * g.cell_width + x, row * g.row_count + y) == color;
        if (all) rows.push_back(y);
    }
    return rows;
}

// The range includes both ends, and first > last gives an empty list, which is what rows_in_color
// returns when nothing is drawn.
std::vector<int32_t> row_range(int32_t first, int32_t last) {
    std::vector<int32_t> rows;
    for (int32_t y = first; y <= last; y++)
        rows.push_back(y);
    return rows;
}

void show_cursor_at(int32_t column, int32_t row, uint8_t first_line, uint8_t last_line) {
    // Cursor positions are stored 1-based, so column 5 is stored as 6. wrap_pending is cleared so
    // the cursor is drawn in its own cell.
    shared_store(page()->cursor_x, column + 1);
    shared_store(page()->cursor_y, row + 1);
    shared_store(page()->cursor_show, 1);
    shared_store(page()->cursor_first_line, first_line);
    shared_store(page()->cursor_last_line, last_line);
    shared_store(page()->wrap_pending, 0);
}

} // namespace

// 80 by 25 cells of 8 by 16 pixels make 640 by 400. A blank start-up page is all opaque black, and
// the first build takes serial 1 and leaves the shadows valid.
TEST_F(FrameTest, FreshTextPageGivesFrameOneOfOpaqueBlack) {
    const int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(frame_ring[slot].serial.load(), 1u);
    EXPECT_EQ(last_built_serial.load(), 1u);
    EXPECT_EQ(frame_ring[slot].width, 640);
    EXPECT_EQ(frame_ring[slot].height, 400);
    EXPECT_EQ(frame_pixel_width.load(), 640);
    EXPECT_EQ(frame_pixel_height.load(), 400);
    int32_t not_black = 0;
    for (int32_t i = 0; i < 640 * 400; i++)
        not_black += frame_ring[slot].pixels[i] != 0xFF000000u;
    EXPECT_EQ(not_black, 0);
    EXPECT_EQ(shadow_valid.load(), 1);
    EXPECT_EQ(frame_built.load(), 1);
}

// The build that publishes nothing still uses serial 2, so the next serial is 3. Only the first
// frame is ready, and the other two slots stay free.
TEST_F(FrameTest, UnchangedPagePublishesNothingButConsumesTheSerial) {
    ASSERT_GE(build_and_take(), 0);
    EXPECT_EQ(build_and_take(), -1);
    EXPECT_EQ(last_built_serial.load(), 2u);
    EXPECT_EQ(frame_serial_next.load(), 3u);
    int32_t ready = 0, free_slots = 0;
    for (const display_frame& f : frame_ring) {
        ready += f.state.load() == frame_ready;
        free_slots += f.state.load() == frame_free;
    }
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(free_slots, 2);
}

TEST_F(FrameTest, ChangedCellsRedrawWithTheColoursOfTheirAttribute) {
    ASSERT_GE(build_and_take(), 0);
    struct case_row {
        uint8_t character, attribute;
        int32_t fore, back;
    };
    // 0xF4: bit 7 is blink, so the background is 7 and the foreground 4.
    const case_row cases[] = {
        {'A', 0x1E, 14, 1}, {0xDB, 0x4F, 15, 4}, {'g', 0xF4, 4, 7}, {'@', 0x70, 0, 7}};
    // The four changed cells are laid side by side from column 3 on row 2.
    int32_t column = 3;
    for (const case_row& c : cases)
        put_cell(column++, 2, c.character, c.attribute);
    const int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    column = 3;
    for (const case_row& c : cases) {
        EXPECT_EQ(cell_mismatches(slot, column, 2, c.character, color_of(c.fore), color_of(c.back)),
                  0)
            << "attribute " << int(c.attribute);
        column++;
    }
    // Cells around the change keep the copy of the earlier frame.
    EXPECT_EQ(cell_mismatches(slot, 2, 2, ' ', color_of(7), color_of(0)), 0);
    EXPECT_EQ(cell_mismatches(slot, 79, 24, ' ', color_of(7), color_of(0)), 0);
}

TEST_F(FrameTest, PaletteChangeRedrawsEveryCell) {
    // A palette change redraws every cell: the background of 'Z' and the untouched corner pixel
    // (639, 399) both take the new colour 0.
    put_cell(0, 0, 'Z', 0x07);
    ASSERT_GE(build_and_take(), 0);
    palette_store(page()->palette, 0, 0xFF123456u);
    const int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(cell_mismatches(slot, 0, 0, 'Z', color_of(7), 0xFF123456u), 0);
    EXPECT_EQ(frame_pixel(slot, 639, 399), 0xFF123456u);
}

TEST_F(FrameTest, BlinkingCharactersFollowBitThreeOfTheBlinkCounter) {
    put_cell(10, 5, 'X', 0x9C); // blinking light red on blue
    put_cell(11, 5, 'Y', 0x1C); // the same without blink
    // Bit 3 gives the phase. Counts 0 to 7 are phase 0, 8 is phase 1 and 16 is phase 0 again. In
    // phase 1 a blinking character is drawn in its background colour, here 1 on 1, while the
    // non-blinking 'Y' is unchanged.
    blink_counter.store(0);
    int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(cell_mismatches(slot, 10, 5, 'X', color_of(12), color_of(1)), 0);
    blink_counter.store(7);
    EXPECT_EQ(build_and_take(), -1) << "phase still 0";
    blink_counter.store(8);
    slot = build_and_take();
    ASSERT_GE(slot, 0) << "a phase change publishes";
    EXPECT_EQ(cell_mismatches(slot, 10, 5, 'X', color_of(1), color_of(1)), 0);
    EXPECT_EQ(cell_mismatches(slot, 11, 5, 'Y', color_of(12), color_of(1)), 0);
    blink_counter.store(16);
    slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(cell_mismatches(slot, 10, 5, 'X', color_of(12), color_of(1)), 0);
}

TEST_F(FrameTest, CursorShowsInPhaseOneAndMovesCleanly) {
    put_cell(5, 3, 'k', 0x1E);
    // The cursor is drawn only in blink phase 1 (count 8), in the cell's foreground colour: 14 for
    // attribute 0x1E.
    show_cursor_at(5, 3, 4, 4);
    blink_counter.store(8);
    int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    // The start-up shape is one line, line 14 of a 16-line cell, in the foreground colour.
    EXPECT_EQ(cell_mismatches(slot, 5, 3, 'k', color_of(14), color_of(1), 14, 14, color_of(14)), 0);
    blink_counter.store(0);
    slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(cell_mismatches(slot, 5, 3, 'k', color_of(14), color_of(1)), 0);

    blink_counter.store(8);
    ASSERT_GE(build_and_take(), 0);
    show_cursor_at(6, 3, 4, 4);
    slot = build_and_take();
    ASSERT_GE(slot, 0) << "a moved cursor publishes";
    EXPECT_EQ(cell_mismatches(slot, 5, 3, 'k', color_of(14), color_of(1)), 0) << "old cell";
    // The moved cursor lands on a blank cell with attribute 7, so its single row, row 14, is in
    // colour 7.
    EXPECT_EQ(rows_in_color(slot, 6, 3, color_of(7)), std::vector<int32_t>{14});

    // A hidden cursor is not drawn, but the cell it leaves is still redrawn.
    shared_store(page()->cursor_show, 0);
    // cursor_x 1 is column 0; moving the hidden cursor there still redraws the cell at column 6.
    shared_store(page()->cursor_x, 1);
    slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_TRUE(rows_in_color(slot, 6, 3, color_of(7)).empty());
    EXPECT_TRUE(rows_in_color(slot, 0, 3, color_of(7)).empty());
}

TEST_F(FrameTest, PendingWrapShowsTheCursorAtTheStartOfTheNextRow) {
    blink_counter.store(8);
    // With wrap_pending set at column 79, the 0-15 shape fills all 16 rows of column 0 on the next
    // row instead.
    show_cursor_at(79, 10, 0, 15);
    shared_store(page()->wrap_pending, 2);
    int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(rows_in_color(slot, 0, 11, color_of(7)).size(), 16u);
    EXPECT_TRUE(rows_in_color(slot, 79, 10, color_of(7)).empty());
    // On the last row the cursor stays in its own cell.
    show_cursor_at(79, 24, 0, 15);
    shared_store(page()->wrap_pending, 2);
    slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(rows_in_color(slot, 79, 24, color_of(7)).size(), 16u);
    EXPECT_TRUE(rows_in_color(slot, 0, 11, color_of(7)).empty());
}

TEST(FrameCursorShape, EveryShapeLandsOnItsRows) {
    struct shape {
        int32_t s, e, ch, first, last; // first > last: nothing drawn
    };
    // Each entry is {start, end, cell rows, first, last}. For example, 4-4 lands on row 14 of a
    // 16-row cell, on row 7 of an 8-row cell and on row 13 of a 14-row cell, while 5-0 and 30-20
    // draw nothing.
    const shape shapes[] = {
        {0, 0, 16, 0, 0},   {5, 0, 16, 1, 0},   {5, 3, 16, 3, 15}, {30, 20, 16, 1, 0},
        {2, 2, 16, 2, 2},   {4, 4, 16, 14, 14}, {4, 4, 8, 7, 7},   {4, 4, 14, 13, 13},
        {0, 3, 16, 0, 3},   {0, 15, 16, 0, 15}, {1, 7, 8, 1, 7},   {2, 3, 16, 2, 3},
        {2, 4, 16, 12, 14}, {2, 4, 8, 5, 7},    {2, 9, 16, 2, 15}, {6, 7, 16, 13, 14},
        {3, 5, 16, 12, 14}, {6, 8, 14, 11, 13}, {3, 9, 16, 8, 15}, {3, 9, 14, 7, 13},
        {3, 31, 8, 4, 7},   {1, 31, 8, 1, 7},
    };
    for (const shape& s : shapes) {
        const cursor_rows r = cursor_shape_rows(s.s, s.e, s.ch);
        const bool none = s.first > s.last;
        if (none) {
            EXPECT_GT(r.first, r.last) << s.s << "-" << s.e << " in " << s.ch;
        } else {
            EXPECT_EQ(r.first, s.first) << s.s << "-" << s.e << " in " << s.ch;
            EXPECT_EQ(r.last, s.last) << s.s << "-" << s.e << " in " << s.ch;
        }
    }
}

TEST_F(FrameTest, CursorShapesLandOnTheFrameRows) {
    blink_counter.store(8);
    struct shape {
        uint8_t s, e;
        int32_t first, last;
    };
    // Each shape is built in full, because shadow_valid is cleared. The cell is a blank on
    // background 0, so the only rows in colour 7 are the cursor rows.
    const shape shapes[] = {{0, 15, 0, 15}, {6, 7, 13, 14}, {3, 9, 8, 15}, {0, 0, 0, 0}};
    for (const shape& s : shapes) {
        show_cursor_at(20, 7, s.s, s.e);
        shadow_valid.store(0);
        const int32_t slot = build_and_take();
        ASSERT_GE(slot, 0);
        EXPECT_EQ(rows_in_color(slot, 20, 7, color_of(7)), row_range(s.first, s.last))
            << int(s.s) << "-" << int(s.e);
    }
}

TEST_F(FrameTest, DoubledFourteenLineFontCoversTwoPixelsPerGlyphPixel) {
    // Font 15 uses doubled 14-row cells: 80 * 16 = 1280 pixels wide and 25 * 14 = 350 tall.
    shared_store(page()->font, 15);
    shadow_valid.store(0);
    put_cell(7, 9, 'W', 0x2F);
    put_cell(79, 24, 'M', 0x07);
    const int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(frame_ring[slot].width, 1280);
    EXPECT_EQ(frame_ring[slot].height, 350);
    EXPECT_EQ(cell_mismatches(slot, 7, 9, 'W', color_of(15), color_of(2)), 0);
    EXPECT_EQ(cell_mismatches(slot, 79, 24, 'M', color_of(7), color_of(0)), 0);
    // Rows 1-14 of the 16-row bitmap: the cell's first row is glyph row 1.
    const uint8_t* glyph = font_8x16 + 'W' * 128;
    for (int32_t x = 0; x < 16; x++)
        EXPECT_EQ(frame_pixel(slot, 7 * 16 + x, 9 * 14),
                  glyph[8 + x / 2] ? color_of(15) : color_of(2));
}

TEST_F(FrameTest, EightLineFontDrawsFromTheEightByEightTable) {
    // An 8-row font makes the 25 rows 25 * 8 = 200 pixels tall.
    shared_store(page()->font, 8);
    shadow_valid.store(0);
    put_cell(1, 1, 'Q', 0x0A);
    const int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(frame_ring[slot].height, 200);
    EXPECT_EQ(cell_mismatches(slot, 1, 1, 'Q', color_of(10), color_of(0)), 0);
}

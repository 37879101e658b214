// SCREEN, WIDTH, LOCATE and COLOR: the shapes, fonts and pages they produce, the automatic
// widening of the start-up screen, their errors, and the screen lock they take while a frame
// builder runs on another thread.
#include "test_screen_fixture.h"

#include "runtime/core/run_state.h"

#include <fstream>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

// Expected shape of a text screen. page_bytes is the stride between pages in the text area: 4096
// for 80x25 and 2048 for 40x25, but exactly 2 bytes per cell for the other shapes (80x43 gives
// 6880). pages_in_text_area counts the leading pages that lie in that area.
struct text_screen {
    int32_t columns, rows, font;
    size_t page_bytes;
    int32_t pages_in_text_area;
};

// Checks all eight text pages against one shape. The first pages_in_text_area pages must sit back
// to back in emulated memory at n * page_bytes from text_area. The rest must own their data, and
// writing and display must both be on page 0.
void expect_text_screen(const text_screen& want) {
    // ASSERT rather than EXPECT, because the loop below indexes page_table[0..7].
    ASSERT_EQ(page_count, 8);
    for (int32_t n = 0; n < 8; n++) {
        SCOPED_TRACE("page " + std::to_string(n));
        const img_rec* page = img_at(page_table[n]);
        EXPECT_TRUE(page->text);
        EXPECT_EQ(page->width, want.columns);
        EXPECT_EQ(page->height, want.rows);
        EXPECT_EQ(page->font, want.font);
        EXPECT_EQ(page->bottom_row, want.rows - 1);
        // With 80x60 only 6 pages fit: 6 * 9600 = 57600 lies inside the 65536-byte area, while a
        // seventh page would end at 67200.
        if (n < want.pages_in_text_area)
            EXPECT_EQ(page->data, emulated_memory + text_area + n * want.page_bytes);
        else
            EXPECT_TRUE(page->flags & owns_data);
    }
    // Any reshape to text puts both the write page and the display page back on page 0.
    EXPECT_EQ(write_image(), img_at(page_table[0]));
    EXPECT_EQ(display_image(), img_at(page_table[0]));
}

// SCREEN 0 on the text screen keeps the same image and its cells, and leaves initial_screen set.
TEST_F(ScreenTest, PlainScreenZeroOnTextScreenChangesNothing) {
    cell_store(write_image()->data, 3, make_cell('A', 0x1F));
    const img_rec* before = write_image();
    // Only pass_mode is set, so the other arguments are not given.
    screen_statement(0, 0, 0, 0, 0, pass_mode);
    EXPECT_EQ(write_image(), before);
    EXPECT_EQ(cell_load(write_image()->data, 3), make_cell('A', 0x1F));
    EXPECT_TRUE(initial_screen);
}

// Each mode is refused with error 5, yet initial_screen is cleared afterwards even though no
// request succeeded.
TEST_F(ScreenTest, ModesThatDoNotExistAreErrorFive) {
    for (int32_t mode : {3, 4, 5, 6, 14, 32, 256}) {
        screen_statement(mode, 0, 0, 0, 0, pass_mode);
        EXPECT_EQ(take_error(), 5) << mode;
    }
    // The refusals leave the write page slot at 2.
    EXPECT_EQ(write_page.slot.load(), 2);
    EXPECT_FALSE(initial_screen);
}

// One row per graphics mode. rows is the text height the font allows, for example 480 / 16 = 30
// and 350 / 14 = 25.
TEST_F(ScreenTest, GraphicsModesHaveTheirSizeDepthFontAndColours) {
    struct expected {
        int32_t mode, width, height, bits, font, rows;
        uint32_t color;
    };
    const expected modes[] = {
        {1, 320, 200, 2, 8, 25, 3},   {2, 640, 200, 1, 8, 25, 1},    {7, 320, 200, 4, 8, 25, 15},
        {8, 640, 200, 4, 8, 25, 15},  {9, 640, 350, 4, 14, 25, 15},  {10, 640, 350, 2, 14, 25, 3},
        {11, 640, 480, 1, 16, 30, 1}, {12, 640, 480, 4, 16, 30, 15}, {13, 320, 200, 8, 8, 25, 15},
    };
    for (const expected& m : modes) {
        SCOPED_TRACE(m.mode);
        screen_statement(m.mode, 0, 0, 0, 0, pass_mode);
        ASSERT_EQ(take_error(), 0);
        const img_rec* page = write_image();
        EXPECT_EQ(page->width, m.width);
        EXPECT_EQ(page->height, m.height);
        EXPECT_EQ(page->bits_per_pixel, m.bits);
        // The mask has all bits of the depth set, so 4 bits gives 15.
        EXPECT_EQ(page->color_mask, (1u << m.bits) - 1);
        EXPECT_EQ(page->font, m.font);
        EXPECT_EQ(page->bottom_row, m.rows - 1);
        // The default colour equals the mask for depths up to 4; mode 13 starts at 15, not 255.
        EXPECT_EQ(page->color, m.color);
        EXPECT_EQ(page->view_x2, m.width - 1);
        // The graphics cursor starts mid-width, so 320 gives 160.
        EXPECT_EQ(page->gfx_x, m.width / 2);
        // Each graphics mode starts with a single page, which is also shown.
        EXPECT_EQ(page_count, 1);
        EXPECT_EQ(display_image(), page);
    }
}

// Mode 13 uses emulated memory at 0xA0000 directly; a byte planted there beforehand must read back
// as 0.
TEST_F(ScreenTest, ScreenThirteenLiesInVideoMemoryWithTheWholeVgaPalette) {
    emulated_memory[0xA0000 + 100] = 9;
    screen_statement(13, 0, 0, 0, 0, pass_mode);
    const img_rec* page = write_image();
    EXPECT_EQ(page->data, emulated_memory + 0xA0000);
    EXPECT_EQ(emulated_memory[0xA0000 + 100], 0);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(page->palette[i], vga_palette[i]) << i;
    // No owns_data flag, because the pixels belong to emulated memory.
    EXPECT_EQ(page->flags, owns_palette | screen_page);
}

// The text screen that SCREEN 0 builds depends on the graphics screen it replaces.
TEST_F(ScreenTest, TextSetUpFollowsTheOldScreen) {
    // A 320x200 screen of 8x8 characters measures 40x25: the text screen comes back 40 wide.
    screen_statement(13, 0, 0, 0, 0, pass_mode);
    // 320 / 8 = 40 columns and 200 / 8 = 25 rows, giving 8 pages of 2048 bytes.
    screen_statement(0, 0, 0, 0, 0, pass_mode);
    expect_text_screen({40, 25, 17, 2048, 8});
    // The whole 64 KiB area, as 32768 two-byte cells, is filled, not just the visible pages.
    for (size_t i = 0; i < 65536 / 2; i++)
        ASSERT_EQ(cell_load(emulated_memory + text_area, i), 0x0720);
    // 640x480 with font 16 measures 80x30, which has no text shape of its own.
    screen_statement(12, 0, 0, 0, 0, pass_mode);
    // 80x30 falls back to the standard 80x25 shape with font 16.
    screen_statement(0, 0, 0, 0, 0, pass_mode);
    expect_text_screen({80, 25, 16, 4096, 8});
}

// Mode 12 normally uses font 16 (480 / 16 = 30 rows). After an 80x60 text screen it takes font 8,
// giving 480 / 8 = 60 rows and bottom row 59.
TEST_F(ScreenTest, ScreenTwelveUsesFontEightAfterAnEightyBySixtyScreen) {
    screen_statement(12, 0, 0, 0, 0, pass_mode);
    EXPECT_EQ(write_image()->font, 16);
    EXPECT_EQ(write_image()->bottom_row, 29);
    screen_statement(0, 0, 0, 0, 0, pass_mode);
    // The last argument says which values were given: 1 for columns only, 2 for rows only, 3 for
    // both.
    width_statement(0, 80, 60, 3);
    screen_statement(12, 0, 0, 0, 0, pass_mode);
    EXPECT_EQ(write_image()->font, 8);
    EXPECT_EQ(write_image()->bottom_row, 59);
    EXPECT_EQ(take_error(), 0);
}

// On mode 9 (640x350), 43 rows need font 8 (350 / 8 = 43). The same request on a fresh text screen
// uses font 14, at 80 * 43 * 2 = 6880 bytes a page.
TEST_F(ScreenTest, WidthFortyThreeGivesFontEightOnModeNineAndFourteenOnText) {
    screen_statement(9, 0, 0, 0, 0, pass_mode);
    width_statement(0, 80, 43, 3);
    EXPECT_EQ(write_image()->compatible_mode, 9);
    EXPECT_EQ(write_image()->font, 8);
    screen_statement(0, 0, 0, 0, 0, pass_mode);
    expect_text_screen({80, 43, 8, 6880, 8});
    fresh_startup_screen();
    width_statement(0, 80, 43, 3);
    expect_text_screen({80, 43, 14, 6880, 8});
    EXPECT_EQ(take_error(), 0);
}

// Each row starts from a fresh start-up screen, gives one WIDTH, and checks the text screen that
// results.
TEST_F(ScreenTest, WidthOnTheTextScreen) {
    struct request {
        int32_t columns, rows;
        uint32_t passed;
        text_screen result;
    };
    const request requests[] = {
        {40, 0, 1, {40, 25, 17, 2048, 8}},    {80, 50, 3, {80, 50, 8, 8000, 8}},
        {0, 30, 2, {80, 30, 16, 4800, 8}},    {0, 45, 2, {80, 45, 14, 7200, 8}},
        {0, 60, 2, {80, 60, 8, 9600, 6}},     {40, 43, 3, {40, 43, 15, 3440, 8}},
        {132, 25, 3, {132, 25, 16, 6600, 8}},
    };
    // Every successful WIDTH here also clears initial_screen.
    for (const request& r : requests) {
        SCOPED_TRACE(std::to_string(r.columns) + "x" + std::to_string(r.rows));
        fresh_startup_screen();
        width_statement(0, r.columns, r.rows, r.passed);
        ASSERT_EQ(take_error(), 0);
        expect_text_screen(r.result);
        EXPECT_FALSE(initial_screen);
    }
}

// Refused: nothing given, zero columns with rows given, negative rows, 32768 columns or rows, any
// request on device 1, and device 2 with 256 columns or with rows given.
TEST_F(ScreenTest, WidthErrors) {
    struct request {
        int32_t device, columns, rows;
        uint32_t passed;
    };
    const request bad[] = {{0, 0, 0, 0},      {0, 0, 25, 3}, {0, 80, -1, 3}, {0, 32768, 25, 3},
                           {0, 80, 32768, 2}, {1, 80, 0, 1}, {2, 256, 0, 1}, {2, 80, 25, 3}};
    for (const request& r : bad) {
        width_statement(r.device, r.columns, r.rows, r.passed);
        EXPECT_EQ(take_error(), 5) << r.device << " " << r.columns << " " << r.rows;
    }
    // All eight refusals leave the start-up screen as it was.
    expect_text_screen({80, 25, 16, 4096, 8});
    // Device 2 with columns only is accepted and stored in second_device_width.
    width_statement(2, 132, 0, 1);
    EXPECT_EQ(second_device_width, 132);
    // A graphics screen with no fitting font falls back to text only in standard shapes.
    screen_statement(12, 0, 0, 0, 0, pass_mode);
    // Asking mode 12 for 100 columns is refused, because 100 is not a standard text width.
    width_statement(0, 100, 0, 1);
    EXPECT_EQ(take_error(), 5);
    width_statement(0, 80, 50, 3);
    EXPECT_EQ(take_error(), 0);
    expect_text_screen({80, 50, 8, 8000, 8});
}

// On mode 12 with three pages, WIDTH 80,60 fits 640x480 with font 8. The screen stays graphics,
// but it is rebuilt with one page and writing and display return to page 0.
TEST_F(ScreenTest, WidthOnGraphicsScreensPicksTheFittingFont) {
    screen_statement(12, 0, 0, 0, 0, pass_mode);
    screen_statement(0, 0, 2, 2, 0, pass_active | pass_visual);
    EXPECT_EQ(page_count, 3);
    width_statement(0, 80, 60, 3);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(write_image(), img_at(page_table[0]));
    EXPECT_EQ(display_image(), img_at(page_table[0]));
    EXPECT_EQ(page_count, 1);
    EXPECT_EQ(write_image()->font, 8);
    EXPECT_EQ(write_image()->bottom_row, 59);
    // WIDTH 40 on mode 1 (320 pixels wide) keeps the mode.
    screen_statement(1, 0, 0, 0, 0, pass_mode);
    width_statement(0, 40, 0, 1);
    EXPECT_EQ(write_image()->compatible_mode, 1);
    width_statement(0, 80, 0, 1); // 640 pixels do not fit 320: an 80-column text screen
    EXPECT_EQ(take_error(), 0);
    expect_text_screen({80, 25, 16, 4096, 8});
}

// A negative page selects a program image, so -10 writes to the image in slot 10. WIDTH 4,3
// resizes it to 32x48 pixels (4 * 8 and 3 * 16), cleared, with background 0xFF000000.
TEST_F(ScreenTest, WidthResizesAThirtyTwoBitWriteImage) {
    set_write_page(-10);
    width_statement(0, 4, 3, 3);
    const img_rec* rec = img_at(10);
    EXPECT_EQ(rec->width, 32);
    EXPECT_EQ(rec->height, 48);
    EXPECT_EQ(pixel_load32(rec->data, 32 * 48 - 1), 0u);
    EXPECT_EQ(rec->background_color, 0xFF000000u);
    // 8192 * 8 = 65536 pixels wide is refused, and the image keeps width 32.
    width_statement(0, 8192, 0, 1); // 65536 pixels
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(rec->width, 32);
}

// The colours set on page 1 beforehand are replaced by the mode's 7 and 0 when page 1 becomes
// active. Because a visual page was passed too, display stays on page 0.
TEST_F(ScreenTest, ActivePageGetsModeColoursAndVisualPageFollows) {
    set_write_page(1);
    color_statement(14, 1, 0, 3);
    set_write_page(0);
    screen_statement(0, 0, 1, 0, 0, pass_active | pass_visual);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(write_image(), img_at(page_table[1]));
    EXPECT_EQ(read_image(), img_at(page_table[1]));
    EXPECT_EQ(display_image(), img_at(page_table[0]));
    EXPECT_EQ(write_image()->color, 7u);
    EXPECT_EQ(write_image()->background_color, 0u);
    EXPECT_EQ(active_page_number, 1);
    // With only the active page passed, display moves with it.
    screen_statement(0, 0, 3, 0, 0, pass_active); // visual page follows the active page
    EXPECT_EQ(display_image(), img_at(page_table[3]));
    screen_statement(0, 0, -1, 0, 0, pass_active);
    EXPECT_EQ(take_error(), 5);
    screen_statement(0, 0, 0, -1, 0, pass_visual);
    EXPECT_EQ(take_error(), 5);
    // The bad visual page is caught before page 9 is created, so page_count stays 8.
    screen_statement(0, 0, 9, -1, 0, pass_active | pass_visual); // refused before page 9 is made
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(page_count, 8);
}

// A new graphics page points at page 0's palette and copies its viewport and drawing scale.
TEST_F(ScreenTest, GraphicsPagesShareThePaletteAndInheritTheGraphicsState) {
    screen_statement(7, 0, 0, 0, 0, pass_mode);
    write_image()->view_x1 = 10;
    write_image()->draw_scale = 2.5;
    screen_statement(0, 0, 1, 0, 0, pass_active | pass_visual);
    const img_rec* page1 = img_at(page_table[1]);
    EXPECT_EQ(page1->palette, img_at(page_table[0])->palette);
    EXPECT_EQ(page1->view_x1, 10);
    EXPECT_EQ(page1->draw_scale, 2.5);
    // In mode 7 the background writes palette entry 0, so page 0 sees the change through the
    // shared pointer.
    color_statement(2, 4, 0, 3); // the background rewrites the shared entry 0
    EXPECT_EQ(img_at(page_table[0])->palette[0], vga_palette[4]);
}

// Handles are negated slot numbers: page_table[0] becomes -handle, and display_page_handle() -2 is
// page 0 in slot 2.
TEST_F(ScreenTest, ProgramImageAsScreenOutlivesTheScreen) {
    const int32_t handle = create_image(64, 48, 13, 1);
    screen_statement(-5000, 0, 0, 0, 0, pass_mode);
    // -5000 and -1 both give 258.
    EXPECT_EQ(take_error(), 258);
    screen_statement(-1, 0, 0, 0, 0, pass_mode);
    EXPECT_EQ(take_error(), 258);
    // Handle -3 is page 1's record (slot 3). Using it is refused and page_table[1] stays 3.
    screen_statement(-3, 0, 0, 0, 0, pass_mode); // page 1 of this screen: the change discards it
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(page_table[1], 3);
    EXPECT_EQ(display_page_handle(), -2);
    screen_statement(handle, 0, 0, 0, 0, pass_mode);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(display_page_handle(), handle);
    EXPECT_EQ(page_table[0], -handle);
    // Once the program image is the screen, the old page 0 record in slot 2 is released.
    EXPECT_FALSE(img_at(2)->in_use);
    free_image(handle, 1);
    // An image in use as the screen cannot be freed. After SCREEN 0 it keeps its slot, loses
    // screen_page, and can then be freed.
    EXPECT_EQ(take_error(), 5);
    screen_statement(0, 0, 0, 0, 0, pass_mode);
    EXPECT_TRUE(img_at(-handle)->in_use);
    EXPECT_FALSE(img_at(-handle)->flags & screen_page);
    free_image(handle, 1);
    EXPECT_EQ(take_error(), 0);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Only built without address or thread sanitizers.
TEST_F(ScreenTest, PagesThatCannotBeAllocatedLeaveTheScreenAsItWas) {
    // Eight text pages of 32767x32767 cells (2 GiB each) cannot be had: the old screen stays
    // and the request does not come back with the next SCREEN 0.
    cell_store(write_image()->data, 0, make_cell('K', 0x1E));
    const int32_t used = img_slots_used;
    // Each page would be 32767 * 32767 * 2 bytes; the call is run under with_room_mb(1024).
    with_room_mb(1024, [] { width_statement(0, 32767, 32767, 3); });
    EXPECT_EQ(take_error(), 7);
    expect_text_screen({80, 25, 16, 4096, 8});
    EXPECT_EQ(cell_load(write_image()->data, 0), make_cell('K', 0x1E));
    // Failure leaves no slots taken and no pending width (columns -1), so the following SCREEN 0
    // does not retry.
    EXPECT_EQ(img_slots_used, used);
    EXPECT_EQ(pending_width.columns, -1);
    screen_statement(0, 0, 0, 0, 0, pass_mode);
    EXPECT_EQ(cell_load(write_image()->data, 0), make_cell('K', 0x1E));

    // A page made on demand for a 256 MiB screen: no page record is left without its data.
    const int32_t big = create_image(16384, 16384, 13, 1);
    ASSERT_LT(big, -1);
    screen_statement(big, 0, 0, 0, 0, pass_mode);
    ASSERT_EQ(take_error(), 0);
    const int32_t used_now = img_slots_used;
    const int32_t free_now = img_free_count;
    // Creating page 1 on demand fails with error 7. page_table[1] stays 0, the write page stays on
    // the image, and the used and free slot counts are unchanged.
    with_room_mb(64, [] { set_write_page(1); });
    EXPECT_EQ(take_error(), 7);
    EXPECT_EQ(page_table[1], 0);
    EXPECT_EQ(write_page_handle(), big);
    EXPECT_EQ(img_slots_used, used_now);
    EXPECT_EQ(img_free_count, free_now);
}
#endif

// LOCATE to row 40 on the untouched start-up screen widens it to 80x50. Cell 80 * 24 + 5 (row 24,
// column 5) survives, the new row 25 reads as blank, and the colours set by COLOR are kept.
TEST_F(ScreenTest, LocateWidensTheUntouchedStartUpScreen) {
    cell_store(write_image()->data, 80 * 24 + 5, make_cell('W', 0x4E));
    color_statement(14, 4, 0, 3);
    locate_statement(40, 1, 0, 0, 0, 3);
    EXPECT_EQ(take_error(), 0);
    expect_text_screen({80, 50, 8, 8000, 8});
    EXPECT_EQ(cell_load(write_image()->data, 80 * 24 + 5), make_cell('W', 0x4E));
    EXPECT_EQ(cell_load(write_image()->data, 80 * 25), 0x0720);
    EXPECT_EQ(write_image()->cursor_y, 40);
    EXPECT_EQ(write_image()->color, 14u);
    EXPECT_EQ(write_image()->background_color, 4u);
    EXPECT_FALSE(initial_screen);
    // The screen now has 50 rows, so row 45 is accepted.
    locate_statement(45, 1, 0, 0, 0, 3);
    EXPECT_EQ(take_error(), 0);
}

// Row 25, column 80 is accepted on the 25-row screen, and cursor_x becomes 80.
TEST_F(ScreenTest, LocateRowRules) {
    locate_statement(25, 80, 0, 0, 0, 3); // the last row is always accepted
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(write_image()->cursor_x, 80);
    struct request {
        const char* before;
        int32_t row, column;
        uint32_t passed;
    };
    // Out-of-range rows or columns are refused. So is row 40 once the start-up screen has been
    // touched by WIDTH, SCREEN 13 or SCREEN 0 with an active page, because widening applies only
    // before that.
    const request bad[] = {{"", 0, 1, 3},        {"", 1, 81, 3},           {"", 1, 0, 2},
                           {"", 51, 1, 1},       {"", 40, 81, 3},          {"width", 40, 1, 1},
                           {"screen", 40, 1, 1}, {"screen 0,,0", 40, 1, 1}};
    for (const request& r : bad) {
        SCOPED_TRACE(std::string(r.before) + " " + std::to_string(r.row));
        fresh_startup_screen();
        if (std::string(r.before) == "width") width_statement(0, 80, 0, 1);
        if (std::string(r.before) == "screen") screen_statement(13, 0, 0, 0, 0, pass_mode);
        if (std::string(r.before) == "screen 0,,0")
            screen_statement(0, 0, 0, 0, 0, pass_mode | pass_active);
        locate_statement(r.row, r.column, 0, 0, 0, r.passed);
        EXPECT_EQ(take_error(), 5);
    }
}

TEST_F(ScreenTest, LocateCursorShapeReachesEveryPage) {
    write_image()->wrap_pending = 1;
    locate_statement(0, 0, 1, 6, 0, 4 | 8);
    EXPECT_EQ(write_image()->wrap_pending, 2);
    for (int32_t n = 0; n < 8; n++) {
        const img_rec* page = img_at(page_table[n]);
        EXPECT_EQ(page->cursor_show, 1);
        EXPECT_EQ(page->cursor_first_line, 6);
        EXPECT_EQ(page->cursor_last_line, 4);
    }
    // Each entry is visibility, start and stop, then the passed bits. A visibility of 2, or a line
    // of 32, is refused.
    const uint32_t bad[][3] = {{2, 0, 4}, {0, 32, 8}, {0, 32, 16}};
    for (const auto& b : bad) {
        locate_statement(1, 1, int32_t(b[0]), int32_t(b[1]), int32_t(b[1]), b[2] | 3);
        EXPECT_EQ(take_error(), 5);
    }
    EXPECT_EQ(write_image()->wrap_pending, 2); // refused statements change nothing
}

// Each row sets a mode, then checks whether that COLOR is accepted (error 0) or refused (error 5).
TEST_F(ScreenTest, ColorLimitsByMode) {
    struct request {
        int32_t mode;
        uint32_t fg, bg;
        uint32_t passed;
        int32_t error;
    };
    const request requests[] = {
        {0, 31, 15, 3, 0}, {0, 32, 0, 1, 5},   {0, 0, 16, 2, 5},     {0, 0xFFFFFFFFu, 0, 1, 5},
        {0, 7, 0, 7, 0},   {13, 1, 1, 7, 5},   {13, 255, 255, 3, 0}, {13, 256, 0, 1, 5},
        {1, 15, 99, 3, 0}, {1, 16, 0, 1, 5},   {2, 1, 15, 3, 0},     {2, 2, 0, 1, 5},
        {7, 15, 15, 3, 0}, {8, 0, 16, 2, 5},   {9, 15, 63, 3, 0},    {9, 0, 64, 2, 5},
        {10, 3, 8, 3, 0},  {10, 4, 0, 1, 5},   {10, 0, 9, 2, 5},     {11, 1, 1, 3, 0},
        {11, 0, 2, 2, 5},  {12, 15, 15, 3, 0}, {12, 16, 0, 1, 5},
    };
    for (const request& r : requests) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " " + std::to_string(r.fg) + "," +
                     std::to_string(r.bg));
        screen_statement(r.mode, 0, 0, 0, 0, pass_mode);
        const uint32_t color = write_image()->color;
        color_statement(r.fg, r.bg, 0, r.passed);
        EXPECT_EQ(take_error(), r.error);
        // A refused COLOR leaves the foreground unchanged.
        if (r.error) {
            EXPECT_EQ(write_image()->color, color);
        }
    }
}

// On the text screen the foreground 20 is kept as given, while background 9 is stored as 1.
TEST_F(ScreenTest, ColorEffectsByMode) {
    color_statement(20, 9, 0, 3);
    EXPECT_EQ(write_image()->color, 20u);
    EXPECT_EQ(write_image()->background_color, 1u);
    screen_statement(1, 0, 0, 0, 0, pass_mode);
    color_statement(9, 1, 0, 3);
    // In mode 1 COLOR rewrites palette entries in place instead of setting the drawing colour.
    const uint32_t* p = write_image()->palette;
    EXPECT_EQ(p[0], vga_palette[9]);
    EXPECT_EQ(p[1], vga_palette[3]);
    EXPECT_EQ(p[3], vga_palette[7]);
    // Passing only the second value (passed 2) changes entries 1 and 3 again.
    color_statement(0, 2, 0, 2);
    EXPECT_EQ(p[1], vga_palette[2]);
    EXPECT_EQ(p[3], vga_palette[6]);
    screen_statement(9, 0, 0, 0, 0, pass_mode);
    color_statement(5, 20, 0, 3);
    EXPECT_EQ(write_image()->color, 5u);
    EXPECT_EQ(write_image()->palette[0], ega_palette[20]);
    screen_statement(10, 0, 0, 0, 0, pass_mode);
    // Mode 10 starts with palette[5] set to 4; COLOR 1,8 then sets palette[4] to 8.
    EXPECT_EQ(write_image()->palette[5], 4u);
    color_statement(1, 8, 0, 3);
    EXPECT_EQ(write_image()->palette[4], 8u);
    set_write_page(-11);
    // For the 32-bit image in slot 11, both values are stored exactly as given.
    color_statement(0x80FF0000u, 0x12345678u, 0, 3);
    EXPECT_EQ(img_at(11)->color, 0x80FF0000u);
    EXPECT_EQ(img_at(11)->background_color, 0x12345678u);
    EXPECT_EQ(take_error(), 0);
}

// A stand-in for the frame builder: reads the display page the way the builder does, honours the
// screen lock (grants 1 -> 2, reads nothing while the state is not 0). Under ThreadSanitizer this
// shows that screen reshapes and page flips on the program thread race with nothing.
TEST_F(ScreenTest, ScreenChangesWaitForTheFrameBuilderAndRaceWithNothing) {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> sum{0};
    std::atomic<int32_t> passes{0};
    // Grants a pending request by moving the lock from 1 to 2, and reads the display page only
    // when the lock is 0.
    std::thread builder([&] {
        while (!stop.load()) {
            int32_t requested = 1;
            screen_lock_state.compare_exchange_strong(requested, 2);
            if (screen_lock_state.load() != 0) {
                std::this_thread::yield();
                continue;
            }
            const img_rec* page = display_image();
            // Samples every 7th cell or every 97th pixel, loading each field through shared_load
            // as the builder would.
            const size_t units = size_t(shared_load(page->width)) * shared_load(page->height);
            const uint8_t* data = shared_load(page->data);
            const uint32_t* palette = shared_load(page->palette);
            uint64_t s = shared_load(page->cursor_x) + shared_load(page->font);
            if (shared_load(page->text))
                for (size_t i = 0; i < units; i += 7)
                    s += cell_load(data, i);
            else
                for (size_t i = 0; i < units; i += 97)
                    s += pixel_load8(data, i);
            if (palette) s += palette_load(palette, 3);
            sum.fetch_add(s);
            passes.fetch_add(1);
            // Grants again after the read, so that a request made during the read is answered
            // before the next loop.
            requested = 1;
            screen_lock_state.compare_exchange_strong(requested, 2);
        }
    });
    // The lock is enabled only while the builder thread runs.
    auto_display.store(1);
    screen_lock_enabled.store(1);
    for (int round = 0; round < 5; round++) {
        locate_statement(3, 3, 0, 0, 0, 3);
        color_statement(1, 2, 0, 3);
        screen_statement(0, 0, 1, 1, 0, pass_active | pass_visual);
        width_statement(0, 40, 0, 1);
        screen_statement(13, 0, 0, 0, 0, pass_mode);
        color_statement(1, 2, 0, 3);
        screen_statement(12, 0, 0, 0, 0, pass_mode);
        width_statement(0, 80, 60, 3);
        screen_statement(0, 0, 0, 0, 0, pass_mode);
        set_font(8, 0, 0);
        ASSERT_EQ(take_error(), 0);
        // After each batch of statements the lock must be back at 0, with no request left
        // standing.
        EXPECT_EQ(screen_lock_state.load(), 0);
        // Let the builder look at the result before the next round reshapes it again.
        const int32_t seen = passes.load();
        // Waiting for two passes means at least one full read of this round's final screen.
        while (passes.load() < seen + 2)
            std::this_thread::yield();
    }
    screen_lock_enabled.store(0);
    stop.store(true);
    builder.join();
    // A non-zero sum shows the builder really read the pages.
    EXPECT_GT(sum.load(), 0u);
}

} // namespace

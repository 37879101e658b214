// The image table and operations on images by handle: numbering and reuse of slots, handle
// errors, creating, copying and freeing images, page copies, fonts, palette entries, print
// modes, and the default palettes.
#include "test_screen_fixture.h"

#include "runtime/core/run_state.h"

#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace {

// Startup builds eight 80x25 text pages in slots 2 to 9. Each page views its own 4096 bytes of
// emulated memory starting at text_area, so page n starts at text_area + 4096*n; for example, page
// 3 starts at text_area + 12288. No page owns that memory, so freeing images must never release
// it.
TEST_F(ScreenTest, StartupLeavesEightTextPagesInVideoMemoryAndTwoImages) {
    ASSERT_EQ(page_count, 8);
    for (int32_t n = 0; n < 8; n++) {
        SCOPED_TRACE(n);
        ASSERT_EQ(page_table[n], 2 + n);
        const img_rec* page = img_at(page_table[n]);
        EXPECT_EQ(page->data, emulated_memory + text_area + 4096 * size_t(n));
        EXPECT_EQ(page->width, 80);
        EXPECT_EQ(page->height, 25);
        EXPECT_EQ(page->font, 16);
        EXPECT_TRUE(page->flags & screen_page);
        EXPECT_FALSE(page->flags & owns_data);
        EXPECT_EQ(page->palette[15], 0xFFFFFFFFu);
    }
    // The whole 64 KiB text area, read as 32768 16-bit cells, must hold the same cell value after
    // startup, not just the 8 * 4096 bytes the pages view.
    for (size_t i = 0; i < 65536 / 2; i++)
        ASSERT_EQ(cell_load(emulated_memory + text_area, i), 0x0720);
    // The write, read and display roles all start on slot 2, which is page 0.
    EXPECT_EQ(write_page.slot.load(), 2);
    EXPECT_EQ(read_page.slot.load(), 2);
    EXPECT_EQ(display_page.slot.load(), 2);
    const img_rec* page0 = write_image();
    EXPECT_EQ(page0->color, 7u);
    EXPECT_EQ(page0->background_color, 0u);
    // The scrolling region runs from row 1 to row 24. That is one row short of the page's 25.
    EXPECT_EQ(page0->top_row, 1);
    EXPECT_EQ(page0->bottom_row, 24);
    EXPECT_EQ(page0->cursor_x, 1);
    EXPECT_EQ(page0->cursor_y, 1);
    EXPECT_EQ(page0->cursor_show, 0);
    EXPECT_TRUE(initial_screen);
    // Slots 0 and 1 are never handed out. A handle -n names slot n, so the startup images in slots
    // 10 and 11 are handles -10 and -11. Slot 11 is a 32-bit image with no palette at all.
    EXPECT_FALSE(img_at(0)->in_use);
    EXPECT_FALSE(img_at(1)->in_use);
    EXPECT_EQ(img_at(10)->width, 16);
    EXPECT_EQ(img_at(11)->width, 32);
    EXPECT_EQ(img_at(11)->compatible_mode, 32);
    EXPECT_EQ(img_at(11)->palette, nullptr);
}

// A created image's handle is minus its slot. Slots 0 to 11 are taken, so the first handle is -12.
// Freed slots are reused newest first. Freeing -12 and then -13 makes the next creates return -13,
// then -12, and only then a fresh slot, -14.
TEST_F(ScreenTest, FirstImageIsMinusTwelveAndFreedSlotsComeBackLastInFirstOut) {
    const int32_t a = create_image(8, 8, 13, 1);
    const int32_t b = create_image(8, 8, 13, 1);
    EXPECT_EQ(a, -12);
    EXPECT_EQ(b, -13);
    free_image(a, 1);
    free_image(b, 1);
    EXPECT_EQ(create_image(8, 8, 13, 1), -13);
    EXPECT_EQ(create_image(8, 8, 13, 1), -12);
    EXPECT_EQ(create_image(8, 8, 13, 1), -14);
    // Each create/free pair must reuse the slot it just freed. The used count then grows by
    // exactly the one slot that the first create in the loop took.
    const int32_t used = img_slots_used;
    for (int i = 0; i < 10000; i++)
        free_image(create_image(4, 4, 32, 1), 1);
    EXPECT_EQ(img_slots_used, used + 1);
    EXPECT_EQ(take_error(), 0);
}

// Creating more than a block's worth of images forces the table to grow. Records that existed
// before the growth must keep their addresses, so a pointer to slot 2 taken earlier still equals
// the display page's record afterwards.
TEST_F(ScreenTest, TableGrowsWithoutMovingRecords) {
    const img_rec* first = img_at(2);
    for (int i = 0; i < img_block_slots + 10; i++)
        ASSERT_LT(create_image(1, 1, 13, 1), 0);
    EXPECT_GE(img_capacity, 2 * img_block_slots);
    EXPECT_EQ(img_at(2), first);
    EXPECT_EQ(display_image(), first);
}

// The handles are invalid in four different ways: -1, a slot just freed, a slot far beyond the
// table, and INT32_MIN, whose negation does not fit in int32_t. Every operation in the list must
// report its error for each of them.
TEST_F(ScreenTest, InvalidHandlesAreError258AndCopyPageSaysFive) {
    const int32_t freed = create_image(4, 4, 13, 1);
    free_image(freed, 1);
    const int32_t handles[] = {-1, freed, -5000, INT32_MIN};
    struct operation {
        const char* name;
        void (*run)(int32_t);
        int32_t error;
    };
    const operation operations[] = {
        {"free_image", [](int32_t h) { free_image(h, 1); }, 258},
        {"copy_image", [](int32_t h) { copy_image(h, 0, 1); }, 258},
        {"set_write_page", [](int32_t h) { set_write_page(h); }, 258},
        {"set_read_page", [](int32_t h) { set_read_page(h); }, 258},
        {"set_font", [](int32_t h) { set_font(8, h, 1); }, 258},
        {"set_palette_entry", [](int32_t h) { set_palette_entry(1, 0, h, 1); }, 258},
        {"set_print_mode", [](int32_t h) { set_print_mode(1, h, 1); }, 258},
        {"transparent_color_of", [](int32_t h) { transparent_color_of(h, 1); }, 258},
        {"screen", [](int32_t h) { screen_statement(h, 0, 0, 0, 0, 1); }, 258},
        {"copy_page from", [](int32_t h) { copy_page(h, 0); }, 5},
        {"copy_page to", [](int32_t h) { copy_page(0, h); }, 5},
    };
    for (const operation& op : operations)
        for (int32_t h : handles) {
            SCOPED_TRACE(std::string(op.name) + " " + std::to_string(h));
            op.run(h);
            EXPECT_EQ(take_error(), op.error);
        }
    // Failed calls must leave the write and display pages on slot 2.
    EXPECT_EQ(write_page.slot.load(), 2);
    EXPECT_EQ(display_page.slot.load(), 2);
}

// The rejected requests are a zero or negative size, modes 3, 14 and 33, a 65536 width in mode 13,
// a 65536 height in mode 32, and a 32768 width in mode 0. Each one returns 0, reports 5 and takes
// no slot.
TEST_F(ScreenTest, CreateImageRefusesBadSizesAndModes) {
    struct request {
        int32_t width, height, mode;
    };
    const request bad[] = {{0, 5, 13}, {5, -1, 13},    {8, 8, 3},      {8, 8, 14},
                           {8, 8, 33}, {65536, 1, 13}, {1, 65536, 32}, {32768, 1, 0}};
    const int32_t used = img_slots_used;
    for (const request& r : bad) {
        SCOPED_TRACE(std::to_string(r.width) + "x" + std::to_string(r.height) + " mode " +
                     std::to_string(r.mode));
        EXPECT_EQ(create_image(r.width, r.height, r.mode, 1), 0);
        EXPECT_EQ(take_error(), 5);
    }
    EXPECT_EQ(img_slots_used, used);
    // These are the largest widths accepted in modes 13 and 0. They get -12 and -13, which shows
    // the eight refusals above took no slot.
    EXPECT_EQ(create_image(65535, 1, 13, 1), -12);
    EXPECT_EQ(create_image(32767, 1, 0, 1), -13);
    EXPECT_EQ(take_error(), 0);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The request is 65535 * 65535 pixels at 4 bytes each, which with_room_mb makes impossible to
// allocate. A failed allocation returns -1 without an error and gives its slot back, so the next
// create still gets -12.
TEST_F(ScreenTest, ImageTooLargeToAllocateGivesMinusOneWithoutError) {
    const int32_t used = img_slots_used;
    int32_t handle = 0;
    with_room_mb(1024, [&] { handle = create_image(65535, 65535, 32, 1); }); // 16 GiB wanted
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(img_slots_used, used);
    EXPECT_EQ(create_image(2, 2, 32, 1), -12);
}
#endif

// With mode 0 and a last argument of 0, the new image takes the write page's mode, colours,
// palette contents and font. Print-mode kind 2 is stored as 1, the same mapping the palette test
// checks.
TEST_F(ScreenTest, ImageWithoutModeInheritsFromTheWritePage) {
    screen_statement(13, 0, 0, 0, 0, 1);
    img_rec* screen = write_image();
    screen->color = 44;
    screen->background_color = 3;
    palette_store(screen->palette, 200, 0xFF123456u);
    set_print_mode(2, 0, 0);
    const int32_t handle = create_image(10, 10, 0, 0);
    const img_rec* rec = img_at(-handle);
    EXPECT_EQ(rec->compatible_mode, 13);
    EXPECT_EQ(rec->color, 44u);
    EXPECT_EQ(rec->background_color, 3u);
    EXPECT_EQ(rec->palette[200], 0xFF123456u);
    EXPECT_EQ(rec->print_mode, 1);
    EXPECT_EQ(rec->font, 8);
    EXPECT_EQ(take_error(), 0);
}

// A copy of the write page (handle 0) owns both its data and its palette, while the page itself
// owns neither. The cell written before the copy is duplicated, and changing the copy's palette
// entry 1 leaves the page's entry at the default.
TEST_F(ScreenTest, CopyImageHasItsOwnDataAndPalette) {
    cell_store(write_image()->data, 0, make_cell('Q', 0x1E));
    const int32_t copy = copy_image(0, 0, 1);
    ASSERT_LT(copy, 0);
    img_rec* rec = img_at(-copy);
    EXPECT_EQ(rec->flags, owns_data | owns_palette);
    EXPECT_NE(rec->data, write_image()->data);
    EXPECT_EQ(cell_load(rec->data, 0), make_cell('Q', 0x1E));
    set_palette_entry(1, 0xFF010203u, copy, 1);
    EXPECT_EQ(rec->palette[1], 0xFF010203u);
    EXPECT_EQ(write_image()->palette[1], vga_palette[1]);
    // This argument combination is refused: the call returns -1 and reports 5.
    EXPECT_EQ(copy_image(0, 13, 3), -1);
    EXPECT_EQ(take_error(), 5);
}

// free_image(0, 0) frees whatever image is the write page. The write page falls back to the
// display page and the read page to handle -2. Handle 0 with last argument 1, and handle -2, name
// a screen page, so both calls report 5 and slot 2 stays in use.
TEST_F(ScreenTest, FreeImageMovesRolesAndKeepsScreenPages) {
    const int32_t handle = create_image(16, 16, 13, 1);
    set_write_page(handle);
    set_read_page(handle);
    EXPECT_EQ(write_page_handle(), handle);
    free_image(0, 0);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(write_page_handle(), display_page_handle());
    EXPECT_EQ(read_page_handle(), -2);
    EXPECT_FALSE(img_at(-handle)->in_use);
    free_image(0, 1);
    EXPECT_EQ(take_error(), 5);
    free_image(-2, 1);
    EXPECT_EQ(take_error(), 5);
    EXPECT_TRUE(img_at(2)->in_use);
}

// Slots 2 to 9 hold the screen pages, so they stay in use while every later slot is freed.
TEST_F(ScreenTest, FreeAllImagesLeavesScreenPages) {
    create_image(4, 4, 13, 1);
    free_all_images();
    for (int32_t slot = 2; slot < img_slots_used; slot++)
        EXPECT_EQ(img_at(slot)->in_use != 0, slot <= 9) << slot;
}

// Copying page 0 onto page 3 brings the cell at index 79 along. A mode-1 image may be copied onto
// a mode-13 image of the same size, but not the other way round. An image may also be copied onto
// itself.
TEST_F(ScreenTest, CopyPageNeedsTheSameShape) {
    cell_store(img_at(page_table[0])->data, 79, make_cell('Z', 0x4F));
    copy_page(0, 3);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(cell_load(img_at(page_table[3])->data, 79), make_cell('Z', 0x4F));
    copy_page(0, -10); // text page onto a 32-bit image
    EXPECT_EQ(take_error(), 5);
    const int32_t deep = create_image(8, 8, 13, 1);
    const int32_t shallow = create_image(8, 8, 1, 1);
    copy_page(shallow, deep);
    EXPECT_EQ(take_error(), 0);
    copy_page(deep, shallow);
    EXPECT_EQ(take_error(), 5);
    copy_page(deep, deep);
    EXPECT_EQ(take_error(), 0);
}

// Page 4096 is refused without growing the table. Asking for page 4095 grows page_count to 4096,
// counting page 0. The new pages point at page 0's palette instead of owning one.
TEST_F(ScreenTest, PageNumbersStopAt4095) {
    set_write_page(4096);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(page_count, 8);
    set_write_page(4095);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(page_count, 4096);
    EXPECT_EQ(write_image()->palette, img_at(page_table[0])->palette);
    EXPECT_FALSE(write_image()->flags & owns_palette);
    // screen_statement enforces the same 4095 limit when it is given an active page.
    screen_statement(0, 0, 4096, 0, 0, pass_active);
    EXPECT_EQ(take_error(), 5);
}

// The cursor is set to row 5, column 7 first, to show that changing the text font on every page
// leaves it in place. A font height of 10 is refused with 258.
TEST_F(ScreenTest, SetFontOnTextScreenChangesAllPagesAndKeepsTheCursor) {
    locate_statement(5, 7, 0, 0, 0, 3);
    set_font(8, 0, 0);
    EXPECT_EQ(take_error(), 0);
    for (int32_t n = 0; n < 8; n++)
        EXPECT_EQ(img_at(page_table[n])->font, 8);
    EXPECT_EQ(write_image()->cursor_y, 5);
    EXPECT_EQ(write_image()->cursor_x, 7);
    set_font(10, 0, 0);
    EXPECT_EQ(take_error(), 258);
    // A graphics image homes its cursor and fits its region to the font.
    const int32_t handle = create_image(64, 64, 13, 1);
    // Moving the cursor off row 1 lets the test see set_font send it home. With the 16-pixel font
    // on this 64-pixel-tall image, the region ends at row 3.
    img_at(-handle)->cursor_y = 3;
    set_font(16, handle, 1);
    EXPECT_EQ(img_at(-handle)->cursor_y, 1);
    EXPECT_EQ(img_at(-handle)->bottom_row, 3);
}

// Palette index 256 and a palette entry on the 32-bit image -10 both report 5. On the text screen,
// kind 2 is refused and kind 1 is stored as 3. On a mode-12 image, kinds 1, 2 and 3 store 3, 1 and
// 2; expected[0] is unused.
TEST_F(ScreenTest, PaletteEntriesPrintModesAndTransparency) {
    set_palette_entry(256, 1, 0, 1);
    EXPECT_EQ(take_error(), 5);
    set_palette_entry(0, 1, -10, 1); // 32-bit images have no palette
    EXPECT_EQ(take_error(), 5);
    set_print_mode(2, 0, 0);
    EXPECT_EQ(take_error(), 5);
    set_print_mode(1, 0, 0);
    EXPECT_EQ(write_image()->print_mode, 3);
    const int32_t handle = create_image(8, 8, 12, 1);
    const uint8_t expected[4] = {0, 3, 1, 2};
    for (int32_t kind = 1; kind <= 3; kind++) {
        set_print_mode(kind, handle, 1);
        EXPECT_EQ(img_at(-handle)->print_mode, expected[kind]);
    }
    // The write page and the new image report -1 here, and image -10 reports 0.
    EXPECT_EQ(transparent_color_of(0, 0), -1);
    EXPECT_EQ(transparent_color_of(-10, 1), 0);
    EXPECT_EQ(transparent_color_of(handle, 1), -1);
    EXPECT_EQ(take_error(), 0);
}

// Every entry carries 0xFF in its top byte. Multiplying a grey level by 0x010101 repeats that byte
// into all three low bytes; for example, 0x14 becomes 0x141414.
TEST(Palettes, DefaultTablesHoldTheStandardColours) {
    palettes_startup();
    const uint32_t text[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    const uint8_t greys[16] = {0x00, 0x14, 0x20, 0x2D, 0x39, 0x45, 0x51, 0x61,
                               0x71, 0x82, 0x92, 0xA2, 0xB6, 0xCA, 0xE3, 0xFF};
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(vga_palette[i], 0xFF000000u | text[i]) << i;
        EXPECT_EQ(vga_palette[16 + i], 0xFF000000u | greys[i] * 0x010101u) << i;
    }
    // The first hue run walks blue, magenta, red, yellow, green, cyan; the last three runs are
    // the dim ones; the tail is black.
    const std::pair<int, uint32_t> hues[] = {
        {32, 0x0000FF},  {36, 0xFF00FF},  {40, 0xFF0000},  {44, 0xFFFF00}, {48, 0x00FF00},
        {52, 0x00FFFF},  {33, 0x4100FF},  {56, 0x7D7DFF},  {80, 0xB6B6FF}, {104, 0x000071},
        {176, 0x000041}, {247, 0x2D3141}, {248, 0x000000}, {255, 0x000000}};
    for (auto [index, rgb] : hues)
        EXPECT_EQ(vga_palette[index], 0xFF000000u | rgb) << index;
    // These are spot checks of the 64-entry table and of the two nine-entry mono tables.
    EXPECT_EQ(ega_palette[20], 0xFFAA5500u);
    EXPECT_EQ(ega_palette[63], 0xFFFFFFFFu);
    EXPECT_EQ(ega_palette[57], 0xFF5555FFu);
    const uint32_t phase0[9] = {0,        0,        0,        0x808080, 0x808080,
                                0x808080, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    const uint32_t phase1[9] = {0,        0x808080, 0xFFFFFF, 0,       0x808080,
                                0xFFFFFF, 0,        0x808080, 0xFFFFFF};
    for (int a = 0; a < 9; a++) {
        EXPECT_EQ(mono_attribute_colors[0][a], phase0[a]);
        EXPECT_EQ(mono_attribute_colors[1][a], phase1[a]);
    }
}

// The bulk operations against memmove/memset at every relative alignment, overlapping both ways.
TEST(PageAccess, BulkMovesAndFillsMatchTheirPlainCounterparts) {
    // The two buffers start with identical contents. One is changed by the shared_ routines and
    // the other by the standard library, and the full 320 bytes are compared each time. The
    // 16-byte alignment makes offsets 0 to 23 cover every position relative to a 16-byte boundary.
    alignas(16) uint8_t shared[320];
    alignas(16) uint8_t plain[320];
    auto reset = [&] {
        for (int i = 0; i < 320; i++)
            shared[i] = plain[i] = uint8_t(i * 7 + 1);
    };
    // Every pair of source and destination offsets from 0 to 23 is tried. This gives overlaps in
    // both directions for lengths up to 100, and a length of 0 must change nothing.
    for (int from = 0; from < 24; from++)
        for (int to = 0; to < 24; to++)
            for (int n : {0, 1, 7, 8, 9, 33, 100}) {
                reset();
                shared_move(shared + to, shared + from, n);
                std::memmove(plain + to, plain + from, n);
                ASSERT_EQ(std::memcmp(shared, plain, 320), 0) << from << " " << to << " " << n;
                // shared_equal must report equal whenever memcmp does.
                ASSERT_TRUE(shared_equal(shared, plain, 320));
            }
    for (int at = 0; at < 16; at += 1)
        for (int n : {0, 1, 3, 8, 17, 64}) {
            reset();
            shared_fill8(shared + at, 0x5A, n);
            std::memset(plain + at, 0x5A, n);
            ASSERT_EQ(std::memcmp(shared, plain, 320), 0);
            reset();
            // The 16-bit fill is checked byte by byte, low byte first. The farthest write ends at
            // 15*2 + 64*2 = 158 bytes.
            shared_fill16(shared + at * 2, 0x0720, n);
            for (int i = 0; i < n; i++)
                std::memcpy(plain + at * 2 + i * 2, "\x20\x07", 2);
            ASSERT_EQ(std::memcmp(shared, plain, 320), 0);
            reset();
            // at % 8 keeps the 32-bit fills on offsets 0 to 28. The longest fill ends at 28 + 64*4
            // = 284, inside the 320-byte buffer.
            shared_fill32(shared + (at % 8) * 4, 0xA1B2C3D4u, n);
            for (int i = 0; i < n; i++)
                std::memcpy(plain + (at % 8) * 4 + i * 4, "\xD4\xC3\xB2\xA1", 4);
            ASSERT_EQ(std::memcmp(shared, plain, 320), 0);
        }
    // A single flipped bit must make shared_equal report a difference.
    shared[5] ^= 1;
    EXPECT_FALSE(shared_equal(shared, plain, 320));
}

} // namespace

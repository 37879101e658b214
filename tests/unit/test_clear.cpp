// CLS of every kind on text and graphics pages, and VIEW PRINT.
#include "test_text_fixture.h"

#include "runtime/screen/clear.h"

namespace {

// Flags for cls_statement's last argument, marking which of type and fill were given. With neither
// flag the type argument is not read, so "no type" below passes 0 yet clears differently from
// "type 0".
constexpr uint32_t pass_type = cls_type_given, pass_fill = cls_fill_given;

// Eighty characters from column 1 fill row 7 and leave the cursor held at its end. CLS must drop
// that hold, so the next print starts at the home cell.
TEST_F(TextScreen, ClsClearsTheDefaultScreenAndDropsTheHeldWrap) {
    fill_rows_with_letters();
    at(7, 1);
    print(std::string(80, 'x')); // held at column 80
    cls_statement(0, 0, 0);
    for (int r = 1; r <= 25; r++)
        for (int c = 1; c <= 80; c += 79)
            ASSERT_EQ(cell(r, c), blank_cell) << r << "," << c;
    EXPECT_EQ(cursor_row(), 1);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(page()->wrap_pending, 0);
    print("n");
    EXPECT_EQ(char_at(1, 1), 'n');
}

TEST_F(TextScreen, ClsAttributeTakesBackgroundFromFillAndForegroundFromColour) {
    struct {
        uint32_t color, fill;
        uint8_t attribute;
    } cases[] = {{14, 1, 0x1E}, {30, 1, 0x9E}, {7, 16, 0x07}, {2, 0x0F, 0x72}};
    // The foreground comes from the colour, with 16 and above adding the blink bit, and the
    // background from the low three bits of fill. So 14 on fill 1 gives 0x1E, 30 (16+14) gives
    // 0x80|0x10|0x0E = 0x9E, fill 16 gives background 0, and fill 0x0F gives 7, so 0x72.
    for (const auto& c : cases) {
        page()->color = c.color;
        cls_statement(0, c.fill, pass_fill);
        EXPECT_EQ(take_error(), 0);
        EXPECT_EQ(cell(1, 1), make_cell(' ', c.attribute)) << c.color;
        EXPECT_EQ(cell(25, 80), make_cell(' ', c.attribute)) << c.color;
    }
}

struct region_case {
    const char* name;
    uint32_t passed;
    int32_t type;
    const char* cleared; // per row 1-25: '1' cleared
};

// With VIEW PRINT 5 to 10, plain CLS blanks rows 5 to 10 and also row 25. Type 0 blanks every row,
// type 1 none on a text screen, and type 2 only the region. Every kind sends the cursor to row 5,
// column 1.
TEST_F(TextScreen, ClsKindsWithAViewPrintRegion) {
    const region_case cases[] = {
        {"no type", 0, 0, "0000111111000000000000001"},
        {"type 0", pass_type, 0, "1111111111111111111111111"},
        {"type 1", pass_type, 1, "0000000000000000000000000"},
        {"type 2", pass_type, 2, "0000111111000000000000000"},
    };
    for (const region_case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        fill_rows_with_letters();
        view_print_statement(5, 10, 1);
        at(7, 9);
        cls_statement(c.type, 0, c.passed);
        ASSERT_EQ(take_error(), 0);
        for (int r = 1; r <= 25; r++) {
            // An untouched row keeps the letter fill_rows_with_letters gave it, with attribute 7:
            // row 1 'A', row 25 'Y'.
            const uint16_t want = c.cleared[r - 1] == '1' ? blank_cell : make_cell('A' + r - 1, 7);
            EXPECT_EQ(cell(r, 1), want) << "row " << r;
            EXPECT_EQ(cell(r, 80), want) << "row " << r;
        }
        EXPECT_EQ(cursor_row(), 5);
        EXPECT_EQ(cursor_column(), 1);
    }
}

TEST_F(TextScreen, ClsRejectsBadTypeAndFillWithoutChangingAnything) {
    fill_rows_with_letters();
    at(4, 4);
    cls_statement(3, 0, pass_type);
    EXPECT_EQ(take_error(), 5);
    cls_statement(0, 0x10000, pass_fill);
    EXPECT_EQ(take_error(), 5);
    cls_statement(-1, 0, pass_type);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(char_at(1, 1), 'A');
    EXPECT_EQ(cursor_row(), 4);
}

TEST_F(TextScreen, ViewPrintChecksRowsAndHomesTheCursor) {
    // Top 0, top after bottom, bottom past row 25 and a negative top are each refused with error
    // 5, leaving the starting region of rows 1 to 24.
    const struct { int32_t top, bottom; } bad[] = {{0, 5}, {6, 5}, {5, 26}, {-3, 2}};
    for (const auto& b : bad) {
        view_print_statement(b.top, b.bottom, 1);
        EXPECT_EQ(take_error(), 5) << b.top << " to " << b.bottom;
        EXPECT_EQ(page()->top_row, 1);
        EXPECT_EQ(page()->bottom_row, 24);
    }
    print(std::string(80, 'x'));
    view_print_statement(3, 25, 1);
    EXPECT_EQ(page()->top_row, 3);
    EXPECT_EQ(page()->bottom_row, 25);
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_column(), 1);
    EXPECT_EQ(page()->wrap_pending, 0);
    // With no rows given, the region opens to 1 to 25, not the starting 1 to 24.
    view_print_statement(0, 0, 0);
    EXPECT_EQ(page()->top_row, 1);
    EXPECT_EQ(page()->bottom_row, 25);
    EXPECT_EQ(cursor_row(), 1);
}

// The image starts all white, so finding 0x80FF0000 exactly shows the fill is stored, not blended.
// The graphics cursor goes to the centre: 20/2 = 10 and 10/2 = 5.
TEST_F(TextScreen, ClsOnAThirtyTwoBitImageStoresTheFillExactly) {
    img_rec* p = image32(20, 10);
    shared_fill32(p->data, 0xFFFFFFFF, 200);
    p->draw_angle = 90;
    cls_statement(0, 0x80FF0000, pass_fill);
    EXPECT_EQ(take_error(), 0);
    for (int i = 0; i < 200; i++)
        ASSERT_EQ(pixel(i % 20, i / 20), 0x80FF0000u) << i;
    EXPECT_EQ(p->dont_blend, 0);
    EXPECT_EQ(p->draw_angle, 0.0);
    EXPECT_FLOAT_EQ(p->gfx_x, 10.0f);
    EXPECT_FLOAT_EQ(p->gfx_y, 5.0f);
}

TEST_F(TextScreen, GraphicsClsKinds) {
    screen(12); // 640x480, font 16: text rows of 16 pixel rows
    img_rec* p = page();
    const size_t line = size_t(16) * 640;
    view_print_statement(3, 4, 1);

    shared_fill8(p->data, 9, image_bytes(p));
    cls_statement(2, 4, pass_type | pass_fill); // text rows 3-4 only
    // Text rows 3 and 4 are pixel rows 32 to 63, so rows 31 and 64 keep colour 9.
    EXPECT_EQ(pixel(0, 2 * 16 - 1), 9u);
    EXPECT_EQ(pixel(0, 2 * 16), 4u);
    EXPECT_EQ(pixel(639, 4 * 16 - 1), 4u);
    EXPECT_EQ(pixel(0, 4 * 16), 9u);
    EXPECT_EQ(cursor_row(), 3);

    cls_statement(0, 0x13, pass_fill); // a fill above color_mask (15) is refused
    EXPECT_EQ(take_error(), 5);
    cls_statement(0, 0, 0); // no viewport: every pixel in the background colour
    for (size_t i = 0; i < image_bytes(p); i += line / 3)
        ASSERT_EQ(p->data[i], 0) << i;

    // With a viewport, the types without a number clear only the viewport.
    shared_fill8(p->data, 9, image_bytes(p));
    p->clipping_or_scaling = 1;
    p->view_x1 = 10, p->view_y1 = 20, p->view_x2 = 19, p->view_y2 = 29;
    p->view_offset_x = 10, p->view_offset_y = 20;
    p->window_x1 = 0, p->window_y1 = 0, p->window_x2 = 9, p->window_y2 = 9;
    cls_statement(1, 6, pass_type | pass_fill);
    // The viewport corners take fill 6, while the pixels just left, right and below it keep 9. A
    // gfx_x of 5 is half the ten-unit window width, not a page pixel.
    EXPECT_EQ(pixel(10, 20), 6u);
    EXPECT_EQ(pixel(19, 29), 6u);
    EXPECT_EQ(pixel(9, 20), 9u);
    EXPECT_EQ(pixel(20, 29), 9u);
    EXPECT_EQ(pixel(19, 30), 9u);
    EXPECT_FLOAT_EQ(p->gfx_x, 5.0f);
    cls_statement(0, 6, pass_type | pass_fill); // type 0 ignores the viewport
    EXPECT_EQ(pixel(0, 0), 6u);
    EXPECT_EQ(pixel(639, 479), 6u);
}

} // namespace

// PSET, PRESET, POINT and LINE on graphics pages: the mapping's roundings, the clipper with its
// style phase, the walk, boxes, and coordinates that are not numbers, infinite or huge.
#include "test_graphics_fixture.h"

#include "runtime/core/run_state.h"
#include "runtime/graphics/graphics_map.h"
#include "runtime/graphics/line_clip.h"
#include "runtime/graphics/line_statement.h"
#include "runtime/graphics/pixels.h"

#include <cmath>
#include <limits>

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t opaque_1 = 0xFF000001; // reads back as '1' on a 32-bit image
// With only line_first_given set, the first point is passed but the colour is not, so the
// foreground colour is used.
constexpr uint32_t line_both = line_first_given;
constexpr uint32_t line_colored = line_first_given | line_color_given;
// The style word is read only with line_style_given; line_colored alone draws solid lines.
constexpr uint32_t line_styled = line_colored | line_style_given;

// box selects the shape: 0 for a line, 1 for an outline box (B) and 2 for a filled box (BF), as
// the tests below use them.
void line(float x1, float y1, float x2, float y2, uint32_t color, int32_t box = 0) {
    line_statement(x1, y1, x2, y2, color, box, 0, line_colored);
}

TEST_F(GraphicsPage, PsetPresetAndPointOnScreen13) {
    screen(13);
    pset_statement(10, 20, 5, pset_color_given);
    EXPECT_EQ(pixel(10, 20), 5u);
    EXPECT_EQ(emulated_memory[0xA0000 + 20 * 320 + 10], 5); // mode 13 lies in video memory
    EXPECT_EQ(point_function(10, 20, 1), 5.0);
    EXPECT_EQ(page()->draw_color, 5u);
    pset_statement(1, -1, 6, pset_step | pset_color_given); // relative to the cursor (10, 20)
    EXPECT_EQ(pixel(11, 19), 6u);
    // POINT(n) answers the cursor, which is (11, 19) after the relative PSET. Here 0 and 2 both
    // give its x, and 1 and 3 its y.
    EXPECT_EQ(point_function(2, 0, 0), 11.0);
    EXPECT_EQ(point_function(3, 0, 0), 19.0);
    EXPECT_EQ(point_function(0, 0, 0), 11.0);
    EXPECT_EQ(point_function(1, 0, 0), 19.0);
    pset_statement(10, 20, 0, 0); // the colour not written: the foreground colour
    EXPECT_EQ(pixel(10, 20), page()->color);
    preset_statement(10, 20, 0, 0); // PRESET without colour: the background colour
    EXPECT_EQ(pixel(10, 20), page()->background_color);
    preset_statement(12, 20, 3, pset_color_given);
    EXPECT_EQ(pixel(12, 20), 3u);
    // Outside the image: nothing stored, no error; POINT answers -1.
    pset_statement(320, 0, 7, pset_color_given);
    pset_statement(-1, 5, 7, pset_color_given);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(stored_pixels(), 2);
    EXPECT_EQ(point_function(320, 0, 1), -1.0);
    EXPECT_EQ(point_function(0, -1, 1), -1.0);
    // POINT(4) is outside 0 to 3, so it is error 5 and returns 0.
    EXPECT_EQ(point_function(4, 0, 0), 0.0);
    EXPECT_EQ(take_error(), 5);
}

TEST_F(GraphicsPage, PointReadsThirtyTwoBitColoursUnsignedAndIgnoresAPendingError) {
    image32(4, 4);
    set_read_page(write_page_handle());
    pset_statement(1, 1, 0xFFFFFFFF, pset_color_given);
    // The colour comes back as an unsigned double, so all ones reads 4294967295 and stays distinct
    // from -1, the answer for off-image points.
    EXPECT_EQ(point_function(1, 1, 1), 4294967295.0);
    // A pending error makes later statements do nothing, but POINT still reads, and the error is
    // still 9 afterwards.
    pending_error.store(9);
    pset_statement(2, 2, 0xFFFFFFFF, pset_color_given); // a statement after an error does nothing
    EXPECT_EQ(point_function(1, 1, 1), 4294967295.0);
    EXPECT_EQ(point_function(2, 2, 1), 0.0);
    EXPECT_EQ(take_error(), 9);
}

// Every graphics statement and POINT is error 5 on a text page, and character cell (1, 1) stays as
// it was.
TEST_F(GraphicsPage, GraphicsStatementsOnATextPageAreError5) {
    const struct {
        const char* name;
        void (*statement)();
    } cases[] = {
        {"PSET", [] { pset_statement(1, 1, 1, pset_color_given); }},
        {"PRESET", [] { preset_statement(1, 1, 1, pset_color_given); }},
        {"LINE", [] { line(0, 0, 5, 5, 1); }},
        {"POINT(x, y)", [] { point_function(1, 1, 1); }},
        {"POINT(n)", [] { point_function(0, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        const uint16_t before = cell(1, 1);
        c.statement();
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(cell(1, 1), before);
    }
}

// Bit 15 of the pattern goes to the first pixel walked and bit 14 to the next, repeating every 16
// pixels. 0x1000F keeps only 0x000F, lighting pixels 12 to 15. Walked from 15 down, 0xFF00 lights
// pixels 15 to 8.
TEST_F(GraphicsPage, LineStylesPickTheirBitsFromBit15) {
    const struct {
        const char* name;
        float x1, x2;
        int32_t style;
        const char* want; // row 0, x = 0..15
    } cases[] = {
        {"alternate pixels", 0, 7, 0xAAAA, "1.1.1.1........."},
        {"first half", 0, 15, 0xFF00, "11111111........"},
        {"only the low 16 bits count", 0, 15, 0x1000F, "............1111"},
        {"walked backwards the pattern starts at the right end", 15, 0, 0xFF00, "........11111111"},
        {"the pattern repeats after 16 pixels", 0, 15, 0x8001, "1..............1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(13);
        line_statement(c.x1, 0, c.x2, 0, 1, 0, c.style, line_styled);
        EXPECT_EQ(row(0, 0, 15), c.want);
    }
    // A solid style stores every pixel, as no style does.
    line_statement(0, 1, 19, 1, 2, 0, 0xFFFF, line_styled);
    EXPECT_EQ(row(1, 0, 20), "22222222222222222222.");
    // BF ignores the style.
    line_statement(0, 3, 3, 4, 3, 2, 0x0000, line_styled);
    EXPECT_EQ(row(3, 0, 4), "3333.");
    EXPECT_EQ(row(4, 0, 4), "3333.");
}

// line_style_phase counts the pixels the clipper cut from the start, mod 16, so the first visible
// pixel continues the pattern from where it would have been.
TEST_F(GraphicsPage, AClippedStyledLineKeepsItsPhase) {
    screen(13);
    img_rec* p = page();
    p->view_x1 = 10, p->view_y1 = 0, p->view_x2 = 100, p->view_y2 = 199;
    p->clipping_or_scaling = 1; // a VIEW SCREEN viewport: absolute coordinates
    // Starts 5 pixels left of the viewport: the first visible pixel uses style bit 10.
    line_statement(5, 0, 40, 0, 1, 0, 0x0400, line_styled);
    // x 5 to 9 are cut, giving phase 5. So x 10 takes bit 15 - 5 = 10, the only bit of 0x0400,
    // which comes round again at x 26.
    EXPECT_EQ(line_style_phase, 5);
    EXPECT_EQ(row(0, 0, 30), "..........1...............1....");
    // The same line clipped at its far end only keeps phase 0.
    line_statement(90, 2, 120, 2, 1, 0, 0x8000, line_styled);
    // Cutting only the far end skips nothing at the start, so bit 15 lands on x 90. Its next turn,
    // at x 106, is outside the viewport.
    EXPECT_EQ(line_style_phase, 0);
    EXPECT_EQ(row(2, 88, 101), "..1...........");
    EXPECT_EQ(point_function(106, 2, 1), -1.0); // outside the viewport
    // A steep line cut at the top counts the rows it lost: 21 rows, 21 mod 16 = 5.
    p->view_y1 = 20;
    line_statement(50, -1, 50, 60, 1, 0, 0x0400, line_styled);
    EXPECT_EQ(line_style_phase, 5);
    // After the 21 lost rows, y 20 takes bit 10, and y 36 takes it again.
    EXPECT_EQ(pixel(50, 20), 1u);
    EXPECT_EQ(pixel(50, 21), 0u);
    EXPECT_EQ(pixel(50, 36), 1u);
}

// Each pixel along the longer axis gets one along the shorter, rounded with halves away from zero.
// (0, 0)-(4, 2) has y 0.5 at x 1 and y 1.5 at x 3, giving 1 and 2. With equal spans y is walked.
// For (0, 0)-(1, 4), x is 0.5 at y 2, which rounds to 1.
TEST_F(GraphicsPage, TheWalkRoundsHalvesAwayFromZeroAlongTheMajorAxis) {
    const struct {
        const char* name;
        float x1, y1, x2, y2;
        int32_t pixels;
        const char* rows[5]; // rows 0..4, x = 0..10
    } cases[] = {
        {"halves round away from zero",
         0,
         0,
         4,
         2,
         5,
         {"1..........", ".11........", "...11......", "...........", "..........."}},
        {"dx 10, dy 3 stores 11 pixels",
         0,
         0,
         10,
         3,
         11,
         {"11.........", "..111......", ".....1111..", ".........11", "..........."}},
        {"an exact diagonal walks along y",
         4,
         4,
         0,
         0,
         5,
         {"1..........", ".1.........", "..1........", "...1.......", "....1......"}},
        {"a steep line rounds x",
         0,
         0,
         1,
         4,
         5,
         {"1..........", "1..........", ".1.........", ".1.........", ".1........."}},
        {"one point",
         5,
         2,
         5,
         2,
         1,
         {"...........", "...........", ".....1.....", "...........", "..........."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(13);
        line(c.x1, c.y1, c.x2, c.y2, 1);
        for (int32_t y = 0; y < 5; y++)
            EXPECT_EQ(row(y, 0, 10), c.rows[y]) << "row " << y;
        EXPECT_EQ(stored_pixels(), c.pixels);
    }
}

TEST_F(GraphicsPage, LineFromTheCursorAndTheCursorAfterwards) {
    screen(12);
    img_rec* p = page();
    p->gfx_x = 2, p->gfx_y = 2;
    // With line_color_given but not line_first_given, the line starts at the cursor (2, 2) and
    // reaches (10, 10): 9 pixels, one per step.
    line_statement(0, 0, 10, 10, 4, 0, 0, line_color_given); // LINE -(10, 10), 4
    EXPECT_EQ(pixel(2, 2), 4u);
    EXPECT_EQ(pixel(10, 10), 4u);
    EXPECT_EQ(stored_pixels(), 9);
    EXPECT_EQ(p->gfx_x, 10.0f);
    EXPECT_EQ(p->gfx_y, 10.0f);
    EXPECT_EQ(p->draw_color, 4u);
    // LINE STEP (1, 0)-STEP (0, 5): the second step counts from the first point.
    line_statement(1, 0, 0, 5, 0, 0, 0, line_both | line_step_first | line_step_second);
    EXPECT_EQ(pixel(11, 10), p->color);
    EXPECT_EQ(pixel(11, 15), p->color);
    EXPECT_EQ(p->gfx_x, 11.0f);
    EXPECT_EQ(p->gfx_y, 15.0f);
    // Wholly outside: nothing drawn, the cursor still moves.
    line(700, 10, 800, 20, 9);
    EXPECT_EQ(p->gfx_x, 800.0f);
    EXPECT_EQ(p->draw_color, 9u);
    EXPECT_EQ(stored_pixels(), 15);
}

TEST_F(GraphicsPage, BoxesOnPaletteImagesAndBlendedCornersOn32BitImages) {
    screen(13);
    // B draws only the outline of (2, 1)-(6, 4). BF fills, and its corners may come in any order.
    line(2, 1, 6, 4, 7, 1);
    EXPECT_EQ(row(0, 0, 8), ".........");
    EXPECT_EQ(row(1, 0, 8), "..77777..");
    EXPECT_EQ(row(2, 0, 8), "..7...7..");
    EXPECT_EQ(row(4, 0, 8), "..77777..");
    EXPECT_EQ(row(5, 0, 8), ".........");
    line(6, 10, 2, 8, 9, 2); // BF with its corners in any order
    EXPECT_EQ(row(7, 0, 8), ".........");
    EXPECT_EQ(row(8, 0, 8), "..99999..");
    EXPECT_EQ(row(10, 0, 8), "..99999..");
    EXPECT_EQ(row(11, 0, 8), ".........");

    img_rec* img = image32(10, 10);
    shared_fill32(img->data, 0xFF000000u, 100);
    // On this blended 32-bit image, two sides meet and both store at each corner. A corner is
    // therefore blended twice (0xBE) and a side pixel once (0x7F).
    line(1, 1, 5, 4, 0x80FFFFFF, 1);
    EXPECT_EQ(pixel(3, 1), 0xFF7F7F7Fu); // a side: blended once
    EXPECT_EQ(pixel(5, 3), 0xFF7F7F7Fu);
    for (const auto& [x, y] : {std::pair{1, 1}, {5, 1}, {5, 4}, {1, 4}})
        EXPECT_EQ(pixel(x, y), 0xFFBEBEBEu) << x << "," << y; // a corner: twice
    EXPECT_EQ(pixel(3, 3), 0xFF000000u);
    shared_fill32(img->data, 0xFF000000u, 100);
    line(1, 1, 5, 4, 0x80FFFFFF, 2); // BF blends each pixel once
    EXPECT_EQ(pixel(1, 1), 0xFF7F7F7Fu);
    EXPECT_EQ(pixel(3, 3), 0xFF7F7F7Fu);
    EXPECT_EQ(pixel(6, 3), 0xFF000000u);
}

TEST_F(GraphicsPage, PsetLineAndPointRoundTheNarrowedScaledValue) {
    screen(13);
    img_rec* p = page();
    p->clipping_or_scaling = 2;
    p->scaling_x = 0.1f, p->scaling_y = 1.0f;         // 5 * 0.1f is 0.50000000745 in double,
    p->scaling_offset_x = 0, p->scaling_offset_y = 0; // exactly 0.5 once narrowed: a tie
    pset_statement(5, 0, 1, pset_color_given);
    EXPECT_EQ(pixel(0, 0), 1u); // the tie goes to even, as for LINE and POINT
    EXPECT_EQ(pixel(1, 0), 0u);
    EXPECT_EQ(point_function(5, 0, 1), 1.0); // POINT reads what PSET lit
    // A one-point LINE at the same x takes the same tie and lands on column 0.
    line(5, 2, 5, 2, 1);
    EXPECT_EQ(pixel(0, 2), 1u);
    EXPECT_EQ(point_function(5, 2, 1), 1.0);
    p->gfx_x = 25; // POINT(0) rounds the narrowed 2.5 to 2
    EXPECT_EQ(point_function(0, 0, 0), 2.0);
}

// clip_line against the box (10, 10)-(50, 50) returns the visible endpoints. It sets
// line_style_phase to the number of pixels cut from the start along the major axis, mod 16. From x
// 99 down to 50, 49 are cut, and 49 mod 16 = 1. From y -7 to 10, 17 are cut, again giving 1. From
// INT32_MIN, 2^31 + 10 are cut, leaving 10. (0, 0)-(30, 20) enters the top at x 15, giving phase
// 15.
TEST(LineClip, EndpointsPhaseAndInfinitiesOfTheClipper) {
    const struct {
        const char* name;
        int32_t x1, y1, x2, y2;
        bool visible;
        int32_t cx1, cy1, cx2, cy2, phase;
    } cases[] = {
        {"inside", 12, 12, 30, 40, true, 12, 12, 30, 40, 0},
        {"one point inside", 15, 15, 15, 15, true, 15, 15, 15, 15, 0},
        {"one point outside", 5, 15, 5, 15, false, 0, 0, 0, 0, 0},
        {"both left", 0, 0, 9, 100, false, 0, 0, 0, 0, 0},
        {"both below", 0, 51, 100, 60, false, 0, 0, 0, 0, 0},
        {"horizontal from the left", 0, 20, 30, 20, true, 10, 20, 30, 20, 10},
        {"horizontal from the right", 99, 20, 30, 20, true, 50, 20, 30, 20, 1},
        {"vertical from above", 20, -7, 20, 30, true, 20, 10, 20, 30, 1},
        {"vertical through both", 20, 0, 20, 60, true, 20, 10, 20, 50, 10},
        {"diagonal through both", 0, 0, 60, 60, true, 10, 10, 50, 50, 10},
        {"misses the corner", 0, 15, 15, 0, false, 0, 0, 0, 0, 0},
        {"from the left into the top", 0, 0, 30, 20, true, 15, 10, 30, 20, 15},
        {"the extremes of the range", INT32_MIN, 30, INT32_MAX, 30, true, 10, 30, 50, 30, 10},
        {"extreme diagonal", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true, 10, 10, 50, 50, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const clipped_line r = clip_line(c.x1, c.y1, c.x2, c.y2, 10, 10, 50, 50);
        EXPECT_EQ(r.visible, c.visible);
        // Invisible lines leave no endpoints or phase to compare.
        if (!c.visible) continue;
        EXPECT_EQ(r.x1, c.cx1);
        EXPECT_EQ(r.y1, c.cy1);
        EXPECT_EQ(r.x2, c.cx2);
        EXPECT_EQ(r.y2, c.cy2);
        EXPECT_EQ(line_style_phase, c.phase);
    }
}

// Each case runs on a fresh 6 x 3 32-bit image, where opaque_1 shows as '1'. Lines keep the part
// inside the image even from infinite or 3e9 points. A NaN anywhere stores nothing, and no case
// raises an error.
TEST_F(GraphicsPage, CoordinatesThatAreNotNumbersInfiniteOrHugeNeverWriteOutside) {
    const struct {
        const char* name;
        void (*statement)();
        const char* rows[3]; // rows 0..2 of a 6x3 32-bit image
    } cases[] = {
        {"PSET of NaN stores nothing",
         [] { pset_statement(nan_value, 1, opaque_1, pset_color_given); },
         {"......", "......", "......"}},
        {"PSET of infinity stores nothing",
         [] { pset_statement(-inf, 1, opaque_1, pset_color_given); },
         {"......", "......", "......"}},
        {"PSET of 1e30 stores nothing",
         [] { pset_statement(1, 1e30f, opaque_1, pset_color_given); },
         {"......", "......", "......"}},
        {"LINE with a NaN end draws nothing",
         [] { line(0, 1, nan_value, 1, opaque_1); },
         {"......", "......", "......"}},
        {"LINE across infinities",
         [] { line(-inf, 1, inf, 1, opaque_1); },
         {"......", "111111", "......"}},
        {"LINE from a huge point keeps its direction",
         [] { line(-3e9f, -3e9f, 2, 2, opaque_1); },
         {"1.....", ".1....", "..1..."}},
        {"B with huge corners draws the sides inside",
         [] { line(1, 1, 1e20f, 1e20f, opaque_1, 1); },
         {"......", ".11111", ".1...."}},
        {"BF with an infinite corner fills to the edge",
         [] { line(4, 1, inf, -inf, opaque_1, 2); },
         {"....11", "....11", "......"}},
        {"BF with a NaN corner fills nothing",
         [] { line(0, 0, nan_value, 2, opaque_1, 2); },
         {"......", "......", "......"}},
        {"a WINDOW scale that overflows",
         [] {
             img_rec* p = page();
             p->clipping_or_scaling = 2;
             // 3e38 times a world x of 10 overflows float to infinity, so the line spans row 1
             // just as the infinite one does.
             p->scaling_x = 3e38f, p->scaling_y = 1.0f;
             line(-10, 1, 10, 1, opaque_1);
         },
         {"......", "111111", "......"}},
        {"inf minus inf in a WINDOW is not a number",
         [] {
             img_rec* p = page();
             p->clipping_or_scaling = 2;
             // The case expects inf minus inf to be NaN, so neither the PSET nor the LINE from x =
             // inf stores anything.
             p->scaling_offset_x = -inf;
             pset_statement(inf, 1, opaque_1, pset_color_given);
             line(inf, 0, 3, 2, opaque_1);
         },
         {"......", "......", "......"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        image32(6, 3);
        c.statement();
        EXPECT_EQ(take_error(), 0);
        for (int32_t y = 0; y < 3; y++)
            EXPECT_EQ(row(y, 0, 5), c.rows[y]) << "row " << y;
    }
}

TEST_F(GraphicsPage, PlainLinesInPixelsStayInTheViewport) {
    screen(12);
    img_rec* p = page();
    p->view_x1 = 100, p->view_y1 = 100, p->view_x2 = 199, p->view_y2 = 199;
    p->view_offset_x = 100, p->view_offset_y = 100, p->clipping_or_scaling = 1;
    // draw_line takes pixel positions. The viewport (100, 100)-(199, 199) clips it, but its offset
    // is not added. Row 150 keeps x 100 to 199, and the extreme diagonal keeps (100, 100)-(199,
    // 199), 100 pixels each.
    draw_line(0, 150, 639, 150, 3); // pixel positions: the view offset does not apply
    EXPECT_EQ(pixel(99, 150), 0u);
    EXPECT_EQ(pixel(100, 150), 3u);
    EXPECT_EQ(pixel(199, 150), 3u);
    EXPECT_EQ(pixel(200, 150), 0u);
    draw_line(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 5);
    EXPECT_EQ(pixel(100, 100), 5u);
    EXPECT_EQ(pixel(199, 199), 5u);
    EXPECT_EQ(stored_pixels(), 199); // the two lines share (150, 150)
}

} // namespace

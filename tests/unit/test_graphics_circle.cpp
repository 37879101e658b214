// CIRCLE: extremes in the modes' aspects, a small circle pixel by pixel, arcs on either side of
// angle 0 with their radius lines, blending of points stored twice, the early-out, bad angles
// and centres or radii that are not numbers or beyond every screen.
#include "test_graphics_fixture.h"

#include "runtime/core/run_state.h"
#include "runtime/graphics/circle.h"
#include "runtime/graphics/view_window.h"

#include <limits>

namespace {

// Only the colour flag is set. Start, end and aspect are not passed, so the statement uses its own
// defaults for them.
constexpr uint32_t colored = circle_color_given;
// The flags of an arc: colour, start and end are given, and the aspect is left to the mode.
constexpr uint32_t arc = circle_color_given | circle_start_given | circle_end_given;

// Reorders circle_statement's arguments so the flag word follows the colour. A plain circle then
// needs four arguments, and the zeros for start, end and aspect are ignored unless their flags are
// set.
void circle(double x, double y, double r, uint32_t color, uint32_t passed = colored,
            double start = 0, double end = 0, double aspect = 0) {
    circle_statement(x, y, r, color, start, end, aspect, passed);
}

// Each case draws radius 50 around (100, 100) in colour 14. It expects the four extreme points
// lit, the pixel just beyond each one dark, and the centre dark. In mode 13, y is squeezed by 5/6:
// 50 * 5/6 is about 41.67, so the top lands at 100 - 41.67 = 58.33, which rounds to 58. An aspect
// of -0.5 acts as 0.5 does, while -3 leaves mode 13's circle round.
TEST_F(GraphicsPage, CircleExtremesFollowEachModesAspect) {
    const struct {
        const char* name;
        int32_t mode;
        uint32_t passed;
        double aspect;
        int32_t left, right, top, bottom;
        int32_t pixels; // 79 steps per quadrant, thinned to one pixel: the walk's whole outline
    } cases[] = {
        {"SCREEN 12 is round", 12, colored, 0, 50, 150, 50, 150, 284},
        {"SCREEN 13 squeezes y by 5/6", 13, colored, 0, 50, 150, 58, 142, 260},
        {"an aspect of 2 halves x", 12, colored | circle_aspect_given, 2, 75, 125, 50, 150, 224},
        {"an aspect of 0.5 halves y", 12, colored | circle_aspect_given, 0.5, 50, 150, 75, 125,
         224},
        {"an aspect of -0.5 keeps half of y", 12, colored | circle_aspect_given, -0.5, 50, 150, 75,
         125, 224},
        {"an aspect of -3 changes nothing", 13, colored | circle_aspect_given, -3, 50, 150, 50, 150,
         284},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh screen, so pixels and the cursor from the previous case cannot
        // satisfy this case's expectations.
        text_fresh_screen();
        screen(c.mode);
        circle(100, 100, 50, 14, c.passed, 0, 0, c.aspect);
        EXPECT_EQ(pixel(c.left, 100), 14u);
        EXPECT_EQ(pixel(c.right, 100), 14u);
        EXPECT_EQ(pixel(100, c.top), 14u);
        EXPECT_EQ(pixel(100, c.bottom), 14u);
        // row() shows colour 0 as '.', so ".." means both one-pixel rows just outside the
        // horizontal extremes are dark.
        EXPECT_EQ(row(100, c.left - 1, c.left - 1) + row(100, c.right + 1, c.right + 1), "..");
        // Colours are unsigned, so a sum of 0 means both pixels beyond the vertical extremes are
        // 0.
        EXPECT_EQ(pixel(100, c.top - 1) + pixel(100, c.bottom + 1), 0u);
        EXPECT_EQ(pixel(100, 100), 0u);
        EXPECT_EQ(stored_pixels(), c.pixels);
        if (c.mode == 13) { // mode 13's pixels lie in video memory
            // Mode 13 lays out rows of 320 bytes from 0xA0000. For the squeezed top at row 58, the
            // byte sits at 0xA0000 + 58 * 320 + 100.
            EXPECT_EQ(emulated_memory[0xA0000 + size_t(c.top) * 320 + 100], 14);
        }
        // After drawing, the cursor is at the centre and the draw colour is the one passed.
        EXPECT_EQ(page()->gfx_x, 100.0f);
        EXPECT_EQ(page()->draw_color, 14u);
    }
    // The default aspect is also checked directly for modes 1, 2 and 9. Mode 2's is half of mode
    // 1's.
    EXPECT_EQ(default_circle_aspect(1), 5.0 / 6.0);
    EXPECT_EQ(default_circle_aspect(2), 5.0 / 12.0);
    EXPECT_EQ(default_circle_aspect(9), 35.0 / 48.0);
}

// Radius 3 around (10, 10), shown for columns and rows 5 to 15. The extremes fall on 7 and 13, and
// the picture holds 3 + 2 + 2 + 2 + 2 + 2 + 3 = 16 pixels.
TEST_F(GraphicsPage, ASmallCirclePixelByPixel) {
    screen(12);
    circle(10, 10, 3, 9);
    const char* want[] = {
        "...........", "...........", "....999....", "...9...9...", "..9.....9..", "..9.....9..",
        "..9.....9..", "...9...9...", "....999....", "...........", "...........",
    };
    for (int32_t y = 0; y < 11; y++)
        EXPECT_EQ(row(5 + y, 5, 15), want[y]) << "row " << 5 + y;
    EXPECT_EQ(stored_pixels(), 16);
    // Radius 0: the centre alone.
    text_fresh_screen();
    screen(12);
    // A zero radius still stores one pixel, at the centre.
    circle(20, 20, 0, 9);
    EXPECT_EQ(pixel(20, 20), 9u);
    EXPECT_EQ(stored_pixels(), 1);
}

// On a 32-bit image filled with opaque black, half-transparent white is blended at each store. One
// blend gives 0x7F per channel and two give 0xBE, so the number of stores at each point becomes
// visible.
TEST_F(GraphicsPage, PointsOnTheAxesAreStoredTwiceAndBlendTwice) {
    img_rec* img = image32(21, 21);
    shared_fill32(img->data, 0xFF000000u, 21 * 21);
    circle(10, 10, 3, 0x80FFFFFFu);
    EXPECT_EQ(pixel(13, 10), 0xFFBEBEBEu); // angle 0: twice
    EXPECT_EQ(pixel(10, 7), 0xFFBEBEBEu);  // angle pi/2: twice
    EXPECT_EQ(pixel(12, 8), 0xFF7F7F7Fu);  // between: once
    // The centre of a plain circle is not stored.
    EXPECT_EQ(pixel(10, 10), 0xFF000000u);
}

// Arcs of radius 50 around (100, 100), with angles in radians running counterclockwise, y up on
// screen. A negative angle adds a line from the centre to the point at its size, so -0.5 lights
// the centre and (122, 88). A start above the end, as in 3 to 1, wraps through angle 0, passing pi
// and 3pi/2 on the way.
TEST_F(GraphicsPage, ArcsAndPieSlices) {
    const struct {
        const char* name;
        double start, end;
        bool at_0, at_0_9, at_half_pi, at_pi, at_3_half_pi, centre, radius_0_5, radius_1;
    } cases[] = {
        {"the arc from 0.5 to 1.5", 0.5, 1.5, false, true, false, false, false, false, false,
         false},
        {"a pie slice from 0.5 to 1.5", -0.5, -1.5, false, true, false, false, false, true, true,
         false},
        {"a radius line at the start only", -0.5, 1.5, false, true, false, false, false, true, true,
         false},
        {"3 to 1 passes through 0", 3, 1, true, true, false, true, true, false, false, false},
        {"a wrapped pie slice", -3, -1, true, true, false, true, true, true, false, true},
        {"-0 is not negative", -0.0, 1.5, true, true, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(12);
        // The aspect is not given and mode 12 is round, so angles map onto the circle without
        // squeezing.
        circle(100, 100, 50, 2, arc, c.start, c.end);
        EXPECT_EQ(pixel(150, 100) == 2, c.at_0);
        EXPECT_EQ(pixel(131, 61) == 2, c.at_0_9); // (100 + 50 cos 0.9, 100 - 50 sin 0.9)
        EXPECT_EQ(pixel(100, 50) == 2, c.at_half_pi);
        EXPECT_EQ(pixel(50, 100) == 2, c.at_pi);
        EXPECT_EQ(pixel(100, 150) == 2, c.at_3_half_pi);
        EXPECT_EQ(pixel(100, 100) == 2, c.centre);
        EXPECT_EQ(pixel(122, 88) == 2, c.radius_0_5); // halfway to the end at angle 0.5
        EXPECT_EQ(pixel(113, 80) == 2, c.radius_1);   // 20 rows up toward the end at angle 1
    }
}

// Mode 13 with a VIEW SCREEN viewport of (100, 50)-(199, 149). Radius 30 around (20, 20) reaches
// only x = 50 and y = 50, wholly left of the viewport. Nothing is stored and the draw colour keeps
// 3, but the cursor still moves to the centre.
TEST_F(GraphicsPage, CirclesOutsideTheViewportOnlyMoveTheCursor) {
    screen(13);
    view_statement(100, 50, 199, 149, 0, 0, view_coordinates_given | view_screen);
    page()->draw_color = 3;
    circle(20, 20, 30, 9);
    EXPECT_EQ(stored_pixels(), 0);
    EXPECT_EQ(page()->gfx_x, 20.0f);
    EXPECT_EQ(page()->gfx_y, 20.0f);
    EXPECT_EQ(page()->draw_color, 3u);
    // A circle that reaches into the viewport is cut at its edges.
    circle(100, 100, 20, 9, colored | circle_aspect_given, 0, 0, 1);
    EXPECT_EQ(pixel(120, 100), 9u);
    EXPECT_EQ(pixel(80, 100), 0u);
    EXPECT_EQ(pixel(100, 80), 9u);
    // STEP counts from the cursor.
    circle(10, 0, 5, 4, colored | circle_step | circle_aspect_given, 0, 0, 1);
    EXPECT_EQ(page()->gfx_x, 110.0f);
    EXPECT_EQ(pixel(115, 100), 4u);
}

// 7 and -7 lie beyond a full turn of about 6.28, and NaN and infinity are refused too. Each case
// is error 5, with nothing stored and the cursor where screen() left it.
TEST_F(GraphicsPage, BadAnglesAreError5AndChangeNothing) {
    const double nan_value = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double start, end;
    } cases[] = {
        {"an end of 7", 0, 7},
        {"a start of -7", -7, 1},
        {"a NaN start", nan_value, 1},
        {"an infinite end", 0, -std::numeric_limits<double>::infinity()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(12);
        circle(100, 100, 50, 2, arc, c.start, c.end);
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(stored_pixels(), 0);
        EXPECT_EQ(page()->gfx_x, 320.0f); // the cursor stays in the middle
    }
    // Without screen() the fresh page is a text page, where CIRCLE is error 5.
    text_fresh_screen();
    circle(10, 10, 5, 2);
    EXPECT_EQ(take_error(), 5); // a text page
}

// Centres or radii that are NaN, infinite or beyond 2^30 store nothing and raise no error. Near a
// huge circle's edge, the outline drifts about 240 * 240 / (2 * 1e6), roughly 0.03 pixel, over the
// 240 rows on either side of the centre. So for a radius of a million, all 480 rows round into one
// column.
TEST_F(GraphicsPage, HugeAndNonNumericCirclesDrawOnlyWhatTheScreenShows) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan_value = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        double x, y, r;
        int32_t pixels; // on a 640x480 page
        int32_t column; // every stored pixel lies in this column (-1: none stored)
    } cases[] = {
        {"a NaN centre", nan_value, 240, 10, 0, -1},
        {"an infinite centre", 320, -inf, 10, 0, -1},
        {"a NaN radius", 320, 240, nan_value, 0, -1},
        {"an infinite radius", 320, 240, inf, 0, -1},
        {"a radius beyond 2^30", 320, 240, 2e9, 0, -1},
        {"a centre beyond 2^30", -2e9, 240, 1e9, 0, -1},
        {"a million pixels wide, its edge at x = 320", 320 - 1e6, 240, 1e6, 480, 320},
        {"2^30 wide, its edge at x = 600", 600 - 1073741824.0, 240, 1073741824.0, 480, 600},
        {"around the whole screen", 320, 240, 1e8, 0, -1},
        {"the whole screen inside it but for one column", 1e7, 240, 1e7 - 1, 480, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(12);
        // Aspect 1 keeps every case round, so the column checks hold for both halves.
        circle(c.x, c.y, c.r, 7, colored | circle_aspect_given, 0, 0, 1);
        EXPECT_EQ(take_error(), 0);
        EXPECT_EQ(stored_pixels(), c.pixels);
        // When the count in the column equals the total, every stored pixel lies in that column.
        if (c.column >= 0) {
            int32_t in_column = 0;
            for (int32_t y = 0; y < 480; y++)
                in_column += pixel(c.column, y) == 7;
            EXPECT_EQ(in_column, c.pixels);
        }
    }
}

} // namespace

// VIEW, WINDOW and PMAP: where program points land, the fill and frame of a viewport, the
// graphics cursor across a WINDOW, and the arguments refused with error 5.
#include "test_graphics_fixture.h"

#include "runtime/graphics/line_statement.h"
#include "runtime/graphics/pixels.h"
#include "runtime/graphics/view_window.h"

#include <cmath>
#include <limits>

namespace {

constexpr uint32_t view_all = view_coordinates_given | view_fill_given | view_border_given;

void pset(float x, float y, uint32_t color) {
    pset_statement(x, y, color, pset_color_given);
}
void view(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t extra = 0) {
    view_statement(x1, y1, x2, y2, 0, 0, view_coordinates_given | extra);
}
void window(float x1, float y1, float x2, float y2, uint32_t extra = 0) {
    window_statement(x1, y1, x2, y2, window_coordinates_given | extra);
}

TEST_F(GraphicsPage, ViewCountsFromItsCornerUnlessScreenIsGiven) {
    screen(13);
    view(109, 59, 10, 10); // corners in any order
    pset(0, 0, 1);
    EXPECT_EQ(pixel(10, 10), 1u);
    pset(100, 0, 1); // x 110 lies outside the viewport
    EXPECT_EQ(pixel(110, 10), 0u);
    EXPECT_EQ(point_function(0, 0, 1), 1.0);
    EXPECT_EQ(point_function(100, 0, 1), -1.0);

    view(10, 10, 109, 59, view_screen);
    pset(0, 0, 2); // outside: nothing
    pset(10, 10, 2);
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_EQ(pixel(10, 10), 2u);
    // A line across the whole image is cut at the viewport.
    line_statement(0, 30, 319, 30, 3, 0, 0, line_first_given | line_color_given);
    EXPECT_EQ(row(30, 8, 11), "..33");
    EXPECT_EQ(row(30, 108, 111), "33..");
    // So is a filled box, whatever its style.
    line_statement(0, 0, 319, 199, 4, 2, 0x00FF, line_first_given | line_color_given);
    EXPECT_EQ(row(9, 8, 111), std::string(104, '.'));
    EXPECT_EQ(row(10, 8, 111), ".." + std::string(100, '4') + "..");
    EXPECT_EQ(row(59, 8, 111), ".." + std::string(100, '4') + "..");
    EXPECT_EQ(row(60, 8, 111), std::string(104, '.'));
    EXPECT_EQ(stored_pixels(), 100 * 50); // everything drawn before lay inside the viewport

    page()->draw_angle = 90, page()->draw_scale = 3; // VIEW resets DRAW's turn and scale
    view_statement(0, 0, 0, 0, 0, 0, 0);             // VIEW alone: the whole image again
    EXPECT_EQ(page()->draw_angle, 0.0);
    EXPECT_EQ(page()->draw_scale, 1.0);
    EXPECT_EQ(page()->clipping_or_scaling, 0);
    pset(319, 199, 4);
    EXPECT_EQ(pixel(319, 199), 4u);
}

TEST_F(GraphicsPage, ViewFillsAndFramesItsViewport) {
    screen(13);
    view_statement(10, 10, 109, 59, 1, 15, view_all);
    EXPECT_EQ(row(8, 7, 112), std::string(106, '.'));
    EXPECT_EQ(row(9, 8, 111), "." + std::string(102, 'F') + ".");
    EXPECT_EQ(row(10, 8, 111), ".F" + std::string(100, '1') + "F.");
    EXPECT_EQ(row(59, 8, 111), ".F" + std::string(100, '1') + "F.");
    EXPECT_EQ(row(60, 8, 111), "." + std::string(102, 'F') + ".");
    EXPECT_EQ(row(61, 8, 111), std::string(104, '.'));
    EXPECT_EQ(stored_pixels(), 102 * 52);

    // On a 32-bit image a translucent frame blends every pixel once; the parts outside the
    // image are left out.
    img_rec* img = image32(6, 5);
    shared_fill32(img->data, 0xFF000000u, 30);
    view_statement(0, 1, 4, 3, 0xFF0000FFu, 0x80FFFFFFu, view_all);
    for (int32_t x = 0; x < 6; x++) {
        EXPECT_EQ(pixel(x, 0), 0xFF7F7F7Fu) << x;
        EXPECT_EQ(pixel(x, 4), 0xFF7F7F7Fu) << x;
    }
    for (int32_t y = 1; y <= 3; y++) {
        EXPECT_EQ(pixel(0, y), 0xFF0000FFu) << y;
        EXPECT_EQ(pixel(4, y), 0xFF0000FFu) << y;
        EXPECT_EQ(pixel(5, y), 0xFF7F7F7Fu) << y;
    }
}

TEST_F(GraphicsPage, WindowFiguresAndPmap) {
    const struct {
        const char* name;
        uint32_t screen_flag;
        float wx, wy;   // a world point
        int32_t px, py; // the pixel it lands on
    } cases[] = {
        {"y up: (0, 0) is the bottom left", 0, 0, 0, 0, 199},
        {"y up: (1, 1) is the top right", 0, 1, 1, 319, 0},
        {"y up: the middle", 0, 0.5f, 0.5f, 160, 100},
        {"SCREEN: (0, 0) is the top left", window_screen, 0, 0, 0, 0},
        {"SCREEN: (1, 1) is the bottom right", window_screen, 1, 1, 319, 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(13);
        window(1, 1, 0, 0, c.screen_flag); // corners in any order
        pset(c.wx, c.wy, 5);
        EXPECT_EQ(pixel(c.px, c.py), 5u);
        EXPECT_EQ(stored_pixels(), 1);
        EXPECT_EQ(pmap_function(c.wx, 0), c.px);
        EXPECT_EQ(pmap_function(c.wy, 1), c.py);
        EXPECT_NEAR(pmap_function(float(c.px), 2), c.wx, 0.002);
        EXPECT_NEAR(pmap_function(float(c.py), 3), c.wy, 0.003);
    }
    text_fresh_screen();
    screen(13);
    window(0, 0, 1, 1);
    EXPECT_EQ(pmap_function(1, 0), 319.0);
    EXPECT_EQ(pmap_function(0, 1), 199.0);
    EXPECT_EQ(pmap_function(0, 3), 1.0);
    // WINDOW SCREEN over the whole image is the identity and switches the window off.
    window(0, 0, 319, 199, window_screen);
    EXPECT_EQ(page()->clipping_or_scaling, 0);
    EXPECT_EQ(pmap_function(10.5f, 0), 10.0);
    EXPECT_EQ(pmap_function(11.5f, 2), 12.0);
}

// Under a WINDOW a point whose scaled coordinate falls on a half pixel lands on one pixel for
// PSET, POINT and PMAP alike: all round the single-precision value, ties to even.
TEST_F(GraphicsPage, PsetPointAndPmapAgreeOnHalfPixels) {
    screen(13);
    window(0, 0, 10, 10, window_screen); // 31.9 pixels a unit across, 19.9 down
    int ties = 0;
    for (int k = 0; k <= 640; k++) {
        const float x = float(k) / 64.0f, y = float(640 - k) / 64.0f;
        const float sx = x * page()->scaling_x + page()->scaling_offset_x;
        const float sy = y * page()->scaling_y + page()->scaling_offset_y;
        if (sx - std::floor(sx) == 0.5f || sy - std::floor(sy) == 0.5f) ties++;
        SCOPED_TRACE(k);
        const int32_t px = int32_t(pmap_function(x, 0)), py = int32_t(pmap_function(y, 1));
        pset(x, y, 1 + k % 15);
        EXPECT_EQ(pixel(px, py), uint32_t(1 + k % 15));
        EXPECT_EQ(point_function(x, y, 1), double(1 + k % 15));
    }
    EXPECT_GT(ties, 0); // the walk does meet halves
}

// VIEW then WINDOW and WINDOW then VIEW: the world corners land on the viewport's corners in
// every combination of SCREEN on either statement.
TEST_F(GraphicsPage, ViewAndWindowInEitherOrderMapTheSamePixels) {
    for (const bool window_first : {false, true})
        for (const uint32_t view_flag : {0u, view_screen})
            for (const uint32_t window_flag : {0u, window_screen}) {
                SCOPED_TRACE(testing::Message() << "window first " << window_first << " view "
                                                << view_flag << " window " << window_flag);
                text_fresh_screen();
                screen(13);
                if (window_first) window(-10, -20, 10, 20, window_flag);
                view(50, 40, 249, 139, view_flag);
                if (!window_first) window(-10, -20, 10, 20, window_flag);
                const bool y_up = window_flag == 0;
                pset(-10, -20, 1);
                pset(10, 20, 2);
                pset(0, 0, 3);
                EXPECT_EQ(pixel(50, y_up ? 139 : 40), 1u);
                EXPECT_EQ(pixel(249, y_up ? 40 : 139), 2u);
                EXPECT_EQ(pixel(150, 90), 3u); // 149.5 and 89.5 round to even
                EXPECT_EQ(stored_pixels(), 3);
            }
}

TEST_F(GraphicsPage, TheGraphicsCursorKeepsItsPixelAcrossWindow) {
    screen(13);
    img_rec* p = page();
    p->gfx_x = 100, p->gfx_y = 50;
    window(0, 0, 1, 1);
    EXPECT_EQ(point_function(0, 0, 0), 100.0);
    EXPECT_EQ(point_function(1, 0, 0), 50.0);
    EXPECT_NEAR(point_function(2, 0, 0), 100.0 / 319, 1e-6);
    EXPECT_NEAR(point_function(3, 0, 0), 149.0 / 199, 1e-6);
    window(0, 0, 1000, 1000, window_screen); // from one window to another
    EXPECT_EQ(point_function(0, 0, 0), 100.0);
    EXPECT_EQ(point_function(1, 0, 0), 50.0);
    window_statement(0, 0, 0, 0, 0); // WINDOW alone: back to pixels
    EXPECT_EQ(p->clipping_or_scaling, 0);
    EXPECT_FLOAT_EQ(p->gfx_x, 100.0f);
    EXPECT_FLOAT_EQ(p->gfx_y, 50.0f);
    // A viewport one pixel wide maps every world x to its column.
    view(7, 0, 7, 199, view_screen);
    window(0, 0, 1, 1);
    pset(0.75f, 1, 6);
    EXPECT_EQ(pixel(7, 0), 6u);
    EXPECT_EQ(p->gfx_x, 0.75f);
}

TEST_F(GraphicsPage, BadViewWindowAndPmapArgumentsAreError5) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        void (*statement)();
    } cases[] = {
        {"VIEW x of the image's width", [] { view(0, 0, 320, 10); }},
        {"VIEW y of the image's height", [] { view(0, 200, 10, 10); }},
        {"VIEW negative x", [] { view(-1, 0, 10, 10); }},
        {"VIEW SCREEN without coordinates", [] { view_statement(0, 0, 0, 0, 0, 0, view_screen); }},
        {"VIEW fill without coordinates",
         [] { view_statement(0, 0, 0, 0, 1, 0, view_fill_given); }},
        {"VIEW border without coordinates",
         [] { view_statement(0, 0, 0, 0, 0, 1, view_border_given); }},
        {"WINDOW of no width", [] { window(5, 5, 5, 10); }},
        {"WINDOW of no height", [] { window(0, 3, 10, 3); }},
        {"WINDOW SCREEN without coordinates", [] { window_statement(0, 0, 0, 0, window_screen); }},
        {"WINDOW to infinity", [] { window(0, 0, inf, 1); }},
        {"WINDOW of NaN", [] { window(0, nan_value, 1, 1); }},
        {"WINDOW whose scale overflows", [] { window(0, 0, 1e-44f, 1); }},
        {"WINDOW whose width overflows", [] { window(-3e38f, 0, 3e38f, 1); }},
        {"PMAP type 4", [] { pmap_function(1, 4); }},
        {"PMAP type -1", [] { pmap_function(1, -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(13);
        const img_rec before = *page();
        c.statement();
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(page()->clipping_or_scaling, before.clipping_or_scaling);
        EXPECT_EQ(page()->view_x2, before.view_x2);
        EXPECT_EQ(page()->scaling_x, before.scaling_x);
        EXPECT_EQ(page()->window_x2, before.window_x2);
        EXPECT_EQ(stored_pixels(), 0);
    }
    // On a text page all three are error 5 and nothing of the page changes.
    for (auto statement :
         {+[] { view(1, 1, 5, 5); }, +[] { window(0, 0, 1, 1); }, +[] { pmap_function(0, 0); }}) {
        text_fresh_screen();
        const uint16_t first = cell(1, 1);
        statement();
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(cell(1, 1), first);
        EXPECT_EQ(page()->clipping_or_scaling, 0);
    }
}

} // namespace

// PAINT: regions bounded by a border colour and the viewport, on palette and 32-bit images,
// blending once, checked against the pixels of the page and against a plain flood fill.
#include "test_draw_fixture.h"

#include "runtime/graphics/paint.h"
#include "runtime/graphics/view_window.h"
#include "runtime/screen/fill.h"

#include <deque>
#include <limits>
#include <random>

namespace {

using PaintTest = DrawPage;

// Flags telling paint_statement that both the fill and the border colour were given. When
// paint_border_given is absent, the cases below show that the fill colour itself bounds the
// region.
constexpr uint32_t fill_and_border = paint_fill_given | paint_border_given;

// VIEW SCREEN (x1, y1)-(x2, y2), or VIEW with coordinates counted from the corner.
void viewport(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool screen = true) {
    // view_coordinates_given is always passed. view_screen is added for absolute coordinates;
    // without it, a later PAINT seed is counted from the viewport's corner, as
    // InsideAViewportWithOffsets shows.
    view_statement(x1, y1, x2, y2, 0, 0, view_coordinates_given | (screen ? view_screen : 0));
    // An ASSERT inside a void helper ends only the helper, so the calling test carries on after a
    // failed VIEW.
    ASSERT_EQ(take_error(), 0);
}

// One small picture with one character per pixel, plus the seed, the paint arguments and the
// picture expected afterwards. passed is the flag word handed to paint_statement.
struct picture_case {
    const char* name;
    std::vector<std::string> before;
    int32_t seed_x, seed_y;
    uint32_t fill, border, passed;
    std::vector<std::string> after;
};

// Small mode-13 pictures at the top left corner, the viewport just around them.
TEST_F(PaintTest, RegionsOfSmallPictures) {
    // The fill moves only between pixels that share a side, so border pixels that touch only at a
    // corner still close an outline. The border is compared after masking to the mode's colours,
    // so 15 + 256 stops the fill like 15.
    const picture_case cases[] = {
        {"closed outline, other colours inside painted over",
         {"FFFFFFFF", "F..2...F", "F.3..1.F", "F....F.F", "FFFFFFFF"},
         1,
         1,
         4,
         15,
         fill_and_border,
         {"FFFFFFFF", "F444444F", "F444444F", "F4444F4F", "FFFFFFFF"}},
        {"diagonal gap does not leak",
         {"FF......", "F.F.....", "F..F....", "FFFF....", "........"},
         1,
         2,
         4,
         15,
         fill_and_border,
         {"FF......", "F4F.....", "F44F....", "FFFF....", "........"}},
        {"outside of a diagonal gap stays outside",
         {"FF......", "F.F.....", "F..F....", "FFFF....", "........"},
         6,
         4,
         4,
         15,
         fill_and_border,
         {"FF444444", "F.F44444", "F..F4444", "FFFF4444", "44444444"}},
        {"without border only the fill colour stops, inside",
         {"........", ".4444...", ".4.F4...", ".4444...", "........"},
         2,
         2,
         4,
         0,
         paint_fill_given,
         {"........", ".4444...", ".4444...", ".4444...", "........"}},
        {"without border only the fill colour stops, outside",
         {"........", ".4444...", ".4.F4...", ".4444...", "........"},
         6,
         0,
         4,
         0,
         paint_fill_given,
         {"44444444", "44444444", "44.F4444", "44444444", "44444444"}},
        {"seed on the border paints nothing",
         {"FFFFFFFF", "F......F", "FFFFFFFF"},
         0,
         0,
         4,
         15,
         fill_and_border,
         {"FFFFFFFF", "F......F", "FFFFFFFF"}},
        {"region reaching the viewport's edges",
         {"...F....", "...F....", "FFF....."},
         0,
         0,
         2,
         15,
         fill_and_border,
         {"222F....", "222F....", "FFF....."}},
        {"spiral, down and up again",
         {"FFFFFFFFF", "F.......F", "F.FFFFF.F", "F.F...F.F", "F.F.F.F.F", "F...F...F",
          "FFFFFFFFF"},
         5,
         4,
         6,
         15,
         fill_and_border,
         {"FFFFFFFFF", "F6666666F", "F6FFFFF6F", "F6F666F6F", "F6F6F6F6F", "F666F666F",
          "FFFFFFFFF"}},
        {"comb of teeth opening downwards",
         {"F.F.F.F.F", "F.F.F.F.F", "F.F.F.F.F", ".........", "FFFFFFFFF"},
         1,
         0,
         7,
         15,
         fill_and_border,
         {"F7F7F7F7F", "F7F7F7F7F", "F7F7F7F7F", "777777777", "FFFFFFFFF"}},
        {"fill colour that is not the border is passed through",
         {"FFFFF", "F4.4F", "F.4.F", "FFFFF"},
         1,
         1,
         4,
         15,
         fill_and_border,
         {"FFFFF", "F444F", "F444F", "FFFFF"}},
        {"border is compared with the colour mask (15 + 256)",
         {"FFFFF", "F...F", "FFFFF"},
         1,
         1,
         3,
         15 + 256,
         fill_and_border,
         {"FFFFF", "F333F", "FFFFF"}},
    };
    // Each case starts from a fresh screen in mode 13, so no pixel from the previous case remains.
    for (const picture_case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(13);
        const int32_t w = int32_t(c.before[0].size()), h = int32_t(c.before.size());
        paint_picture(0, 0, c.before);
        // The viewport is exactly the picture, so a region that reaches the picture's edge stops
        // there.
        viewport(0, 0, w - 1, h - 1);
        paint_statement(float(c.seed_x), float(c.seed_y), c.fill, c.border, 0, c.passed);
        ASSERT_EQ(take_error(), 0);
        // Padding would repeat each row's first character and the last row's first character. In
        // these cases every expected row already has full size, so it changes nothing.
        std::vector<std::string> want = c.after;
        want.resize(size_t(h), std::string(size_t(w), want.back()[0]));
        for (std::string& row : want)
            row.resize(size_t(w), row[0]);
        EXPECT_EQ(picture(0, 0, w - 1, h - 1), want);
        // Nothing outside the viewport changed.
        EXPECT_EQ(picture(w, 0, w + 2, h + 2), std::vector<std::string>(size_t(h + 3), "..."));
        EXPECT_EQ(picture(0, h, w - 1, h + 2),
                  std::vector<std::string>(3, std::string(size_t(w), '.')));
    }
}

// A plain breadth-first fill of the same region, pixel by pixel, as the oracle.
std::vector<bool> reference_region(const img_rec* p, int32_t sx, int32_t sy, uint32_t compare) {
    const int32_t w = p->width, h = p->height;
    std::vector<bool> in(size_t(w) * size_t(h), false);
    auto value = [&](int32_t x, int32_t y) {
        const size_t at = size_t(y) * size_t(w) + size_t(x);
        return p->bytes_per_pixel == 4 ? pixel_load32(p->data, at) : pixel_load8(p->data, at);
    };
    auto inside = [&](int32_t x, int32_t y) {
        return x >= p->view_x1 && x <= p->view_x2 && y >= p->view_y1 && y <= p->view_y2;
    };
    if (!inside(sx, sy) || value(sx, sy) == compare) return in;
    std::deque<std::pair<int32_t, int32_t>> queue{{sx, sy}};
    // A pixel is marked when it is queued, not when it is taken out, so it enters the queue at
    // most once and the queue never exceeds width × height entries.
    in[size_t(sy) * size_t(w) + size_t(sx)] = true;
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (const auto& n : next) {
            if (!inside(n[0], n[1])) continue;
            const size_t at = size_t(n[1]) * size_t(w) + size_t(n[0]);
            if (in[at] || value(n[0], n[1]) == compare) continue;
            in[at] = true;
            queue.push_back({n[0], n[1]});
        }
    }
    return in;
}

// One random picture. Mode 32 uses a separate 32-bit image and other modes use that mode's screen
// page. border_percent is the chance in percent that a pixel is border, and dont_blend is copied
// onto the image.
struct random_case {
    const char* name;
    int32_t mode; // 13 or 32
    int32_t width, height;
    uint32_t seed;
    int border_percent; // how many pixels are border
    uint8_t dont_blend;
    uint32_t fill;
};

// Random pictures of border and other colours: every pixel of the oracle's region, and only
// those, holds the pixel rule's result of one paint over its old value.
TEST_F(PaintTest, RandomPicturesMatchAPlainFloodFill) {
    const random_case cases[] = {
        {"palette, sparse border", 13, 320, 200, 1, 20, 0, 4},
        {"palette, dense border", 13, 320, 200, 2, 32, 0, 9},
        {"palette, near the percolation limit", 13, 320, 200, 11, 36, 0, 12},
        {"32-bit, blending alpha 128", 32, 200, 150, 4, 30, 0, 0x80FF2010},
        {"32-bit, blending alpha 77", 32, 200, 150, 5, 33, 0, 0x4D10E0F0},
        {"32-bit, dont_blend translucent", 32, 200, 150, 6, 30, 1, 0x40123456},
        {"32-bit, opaque", 32, 200, 150, 7, 35, 0, 0xFF00FF00},
    };
    for (const random_case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        img_rec* p = nullptr;
        if (c.mode == 32) {
            p = image32(c.width, c.height);
            p->dont_blend = c.dont_blend;
        } else {
            screen(c.mode);
            p = page();
        }
        // White 0xFFFFFFFF is the border on 32-bit images and 15 on the palette.
        const uint32_t border = c.mode == 32 ? 0xFFFFFFFF : 15;
        std::mt19937 random(c.seed);
        for (int32_t y = 0; y < c.height; y++)
            for (int32_t x = 0; x < c.width; x++) {
                // Each pixel is border with probability border_percent / 100. Seeding mt19937 per
                // case makes each picture the same on every run.
                const bool wall = int(random() % 100) < c.border_percent;
                const uint32_t other =
                    c.mode == 32 ? (random() | 0xFF000000) % 0xFFFFFFFF : random() % 15;
                set_pixel(x, y, wall ? border : other);
            }
        viewport(0, 0, c.width - 1, c.height - 1);
        const int32_t sx = c.width / 2, sy = c.height / 2;
        // Colour 1 at the seed guarantees the seed is not border, so the region is never empty.
        set_pixel(sx, sy, 1);
        std::vector<uint32_t> before;
        for (int32_t y = 0; y < c.height; y++)
            for (int32_t x = 0; x < c.width; x++)
                before.push_back(pixel(x, y));
        // The oracle must read the page before the paint changes it.
        const std::vector<bool> region = reference_region(p, sx, sy, border);
        paint_statement(float(sx), float(sy), c.fill, border, 0, fill_and_border);
        ASSERT_EQ(take_error(), 0);
        int64_t painted = 0, wrong = 0;
        for (int32_t y = 0; y < c.height; y++)
            for (int32_t x = 0; x < c.width; x++) {
                const size_t at = size_t(y) * size_t(c.width) + size_t(x);
                uint32_t want = before[at];
                if (region[at]) {
                    painted++;
                    // Palette pixels and images with dont_blend take the fill as is, even a
                    // translucent one. Otherwise each region pixel must equal one blend of the
                    // fill over its old value, so a pixel painted twice would fail.
                    want = c.mode != 32   ? c.fill
                           : c.dont_blend ? c.fill
                                          : blend_pixel(c.fill, before[at]);
                }
                wrong += pixel(x, y) != want;
            }
        EXPECT_EQ(wrong, 0);
        // At least 101 painted pixels shows the seed was not boxed in by its neighbours.
        EXPECT_GT(painted, 100); // the case is not trivially small
    }
}

// The wall at x = 20 stops at y = 19, so both halves of the ring join below it into one concave
// region. A pixel blended twice in one walk would not end at 0xFF7F0000 like the others.
TEST_F(PaintTest, BlendsOncePerFillAndAgainOnTheNext) {
    img_rec* p = image32(40, 30);
    shared_fill32(p->data, 0xFF000000, 40 * 30);
    // A ring of border with a concave inside.
    for (int32_t x = 5; x <= 35; x++) {
        set_pixel(x, 5, 0xFFFFFFFF);
        set_pixel(x, 25, 0xFFFFFFFF);
    }
    for (int32_t y = 5; y <= 25; y++) {
        set_pixel(5, y, 0xFFFFFFFF);
        set_pixel(35, y, 0xFFFFFFFF);
        if (y < 20) set_pixel(20, y, 0xFFFFFFFF);
    }
    paint_statement(10, 10, 0x80FF0000, 0xFFFFFFFF, 0, fill_and_border);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(10, 10), 0xFF7F0000u);
    EXPECT_EQ(pixel(30, 10), 0xFF7F0000u);
    EXPECT_EQ(pixel(20, 22), 0xFF7F0000u);
    EXPECT_EQ(pixel(2, 2), 0xFF000000u);
    // The second paint walks the same region again and blends once more, so red rises from 0x7F to
    // 0xBE while the border at (5, 5) stays white.
    paint_statement(30, 10, 0x80FF0000, 0xFFFFFFFF, 0, fill_and_border);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(10, 10), 0xFFBE0000u);
    EXPECT_EQ(pixel(34, 24), 0xFFBE0000u);
    EXPECT_EQ(pixel(5, 5), 0xFFFFFFFFu);
}

// A fill with alpha 0 leaves each pixel unchanged, yet it is still recorded as draw_color.
TEST_F(PaintTest, AlphaZeroWalksButLeavesPixels) {
    img_rec* p = image32(16, 16);
    shared_fill32(p->data, 0xFF102030, 256);
    paint_statement(3, 3, 0x00FFFFFF, 0xFFFFFFFF, 0, fill_and_border);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(3, 3), 0xFF102030u);
    EXPECT_EQ(p->draw_color, 0x00FFFFFFu);
}

// VIEW without SCREEN counts from the viewport's corner, so seed (5, 5) is pixel (25, 25). The
// line at x = 30 leaves columns 20 to 29 over rows 20 to 30 on the left, 10 × 11 pixels.
TEST_F(PaintTest, InsideAViewportWithOffsets) {
    screen(13);
    viewport(20, 20, 40, 30, false);
    // A border line across the viewport at x = 30.
    for (int32_t y = 0; y < 200; y++)
        set_pixel(30, y, 15);
    paint_statement(5, 5, 2, 15, 0, fill_and_border); // pixel (25, 25)
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(20, 20), 2u);
    EXPECT_EQ(pixel(29, 30), 2u);
    EXPECT_EQ(pixel(30, 25), 15u);
    EXPECT_EQ(pixel(31, 25), 0u);
    EXPECT_EQ(pixel(19, 25), 0u);
    EXPECT_EQ(pixel(25, 19), 0u);
    EXPECT_EQ(pixel(25, 31), 0u);
    // This is the 200 pixels of the line plus the 110 filled ones. The cursor keeps the view
    // coordinates it was given, not the pixel ones.
    EXPECT_EQ(stored_pixels(), 200 + 10 * 11);
    EXPECT_EQ(page()->gfx_x, 5.0f);
    EXPECT_EQ(page()->gfx_y, 5.0f);
}

// Mode 12 has 16 colours, so fill 0x1C is kept as 0x0C.
TEST_F(PaintTest, CursorColourStepAndSeedsOutside) {
    screen(12);
    // A seed outside the viewport paints nothing, but moves the cursor and sets draw_color.
    viewport(100, 100, 200, 200);
    paint_statement(50, 50, 0x1C, 0, 0, paint_fill_given);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(stored_pixels(), 0);
    EXPECT_EQ(page()->draw_color, 0x0Cu); // masked to the mode's 16 colours
    EXPECT_EQ(page()->gfx_x, 50.0f);
    // STEP from there lands inside and fills the viewport.
    paint_statement(100, 100, 3, 0, 0, paint_fill_given | paint_step);
    ASSERT_EQ(take_error(), 0);
    // STEP adds (100, 100) to the cursor at (50, 50), so the seed is (150, 150). That is inside
    // the viewport from 100 to 200, which holds 101 × 101 pixels.
    EXPECT_EQ(page()->gfx_x, 150.0f);
    EXPECT_EQ(stored_pixels(), 101 * 101);
    EXPECT_EQ(pixel(100, 100), 3u);
    // Without a fill the colour is the image's own.
    page()->color = 5;
    // With flags 0 no fill is given, so the image's colour 5 is used. (200, 200) is the viewport's
    // far corner.
    paint_statement(150, 150, 0, 0, 0, 0);
    EXPECT_EQ(pixel(200, 200), 5u);
    // Coordinates that are not numbers or far away paint nothing and do not fail.
    const float far[][2] = {{std::numeric_limits<float>::quiet_NaN(), 1},
                            {1e30f, -1e30f},
                            {std::numeric_limits<float>::infinity(), 0}};
    // NaN, huge and infinite coordinates raise no error and paint nothing, so (150, 150) keeps its
    // 5.
    for (const auto& xy : far) {
        paint_statement(xy[0], xy[1], 9, 0, 0, paint_fill_given);
        EXPECT_EQ(take_error(), 0);
    }
    EXPECT_EQ(pixel(150, 150), 5u);
}

// Before screen(13) the page is a text image. In mode 13, a background argument also fails with 5,
// and the failure changes no pixel, the cursor or draw_color.
TEST_F(PaintTest, ErrorsChangeNothing) {
    paint_statement(1, 1, 4, 4, 0, fill_and_border);
    EXPECT_EQ(take_error(), 5); // text image
    screen(13);
    const float x = page()->gfx_x, y = page()->gfx_y;
    const uint32_t color = page()->draw_color;
    paint_statement(1, 1, 4, 4, 0, fill_and_border | paint_background_given);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(stored_pixels(), 0);
    EXPECT_EQ(page()->gfx_x, x);
    EXPECT_EQ(page()->gfx_y, y);
    EXPECT_EQ(page()->draw_color, color);
}

// With no border and no viewport set, the fill covers the whole 640 × 480 screen of mode 12.
TEST_F(PaintTest, WholeScreenAndManyRuns) {
    screen(12);
    paint_statement(320, 240, 2, 0, 0, paint_fill_given);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(stored_pixels(), 640 * 480);
    // Every other column a wall with one gap, alternating top and bottom: one long path of
    // 640 x 480 / 2 pixels, far more than one wave of 65536.
    for (int32_t x = 1; x < 640; x += 2)
        for (int32_t y = 0; y < 480; y++)
            set_pixel(x, y, (x / 2) % 2 == 0 ? (y == 479 ? 2 : 15) : (y == 0 ? 2 : 15));
    // Odd columns are walls of 15 with one pixel of 2, at the bottom when x / 2 is even and at the
    // top otherwise. So column 1 opens at row 479 and column 3 at row 0, and the fill from (0, 0)
    // must snake through every gap to reach column 638.
    paint_statement(0, 0, 9, 15, 0, fill_and_border);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(638, 0), 9u);
    EXPECT_EQ(pixel(638, 479), 9u);
    EXPECT_EQ(pixel(1, 479), 9u);
    // (1, 0) is wall and keeps its 15.
    EXPECT_EQ(pixel(1, 0), 15u);
}

} // namespace

namespace {

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// This test is compiled only without the address and thread sanitizers. The visited map for a
// 16384 × 16384 page does not fit in 64 MB of room, so the paint raises error 7 and leaves the
// pixel as it was.
TEST_F(PaintTest, WorkMemoryThatCannotBeHadIsErrorSeven) {
    // A 256 MB page whose visited map (as large again) does not fit in the room left.
    const int32_t big = create_image(16384, 16384, 13, 1);
    // The test expects a negative handle for the new image. That handle is the write page until
    // free_image releases it.
    ASSERT_LT(big, 0);
    set_write_page(big);
    with_room_mb(64, [] { paint_statement(5, 5, 4, 15, 0, fill_and_border); });
    EXPECT_EQ(take_error(), 7);
    EXPECT_EQ(pixel(5, 5), 0u);
    EXPECT_EQ(page()->gfx_x, 5.0f); // the cursor moved before the walk began
    free_image(big, 1);
    ASSERT_EQ(take_error(), 0);
}
#endif

} // namespace

// Blending tables, the pixel rule with its half-blend path, and rectangle fills in pixel and in
// program coordinates.
#include "test_text_fixture.h"

#include "runtime/screen/blend.h"
#include "runtime/screen/fill.h"

namespace {

// Nearest integer of num / 255 (num / 255 never lies exactly halfway, 255 being odd).
uint32_t nearest_of_255ths(uint32_t num) {
    return (num + 127) / 255;
}

TEST(BlendTables, EveryEntryIsTheNearestIntegerOfItsFormula) {
    build_blend_tables();
    ASSERT_TRUE(blend_tables_wait());
    // f*s + (1-f)*d = (a*s + (255-a)*d) / 255; single precision gets every entry right.
    for (uint32_t a = 0; a < 256; a++)
        for (uint32_t s = 0; s < 256; s++)
            for (uint32_t d = 0; d < 256; d++)
                ASSERT_EQ(blend_table[(a << 16) | (s << 8) | d],
                          nearest_of_255ths(a * s + (255 - a) * d))
                    << a << " " << s << " " << d;
    // (1 - (1-a/255)(1-b/255)) * 255 = (255*255 - (255-a)(255-b)) / 255.
    for (uint32_t a = 0; a < 256; a++)
        for (uint32_t b = 0; b < 256; b++) {
            ASSERT_EQ(alpha_table[(a << 8) | b],
                      nearest_of_255ths(255 * 255 - (255 - a) * (255 - b)));
            ASSERT_EQ(alpha_table[(a << 8) | b], alpha_table[(b << 8) | a]);
        }
    EXPECT_EQ(blend_table[(200 << 16) | (10 << 8) | 250], 62);
    EXPECT_EQ(blend_table[(128 << 16) | (255 << 8) | 0], 128);
    EXPECT_EQ(blend_table[(127 << 16) | (255 << 8) | 0], 127);
    EXPECT_EQ(alpha_table[(100 << 8) | 50], 130);
    EXPECT_EQ(alpha_table[(128 << 8) | 0], 128);
    EXPECT_EQ(blend_component(64, 200, 100), blend_table[(64 << 16) | (200 << 8) | 100]);
}

TEST(BlendTables, ProgramCoordinatesRoundHalfToEven) {
    const struct {
        float value;
        int32_t want;
    } cases[] = {{0.5f, 0},   {1.5f, 2},       {2.5f, 2},          {-0.5f, 0},
                 {-1.5f, -2}, {2.4999999f, 2}, {1e20f, INT32_MAX}, {-1e20f, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(round_to_pixel(c.value), c.want) << c.value;
}

struct pixel_case {
    const char* name;
    uint32_t destination, color;
    uint8_t dont_blend;
    uint32_t want;
};

// Expected blend of one channel through the formula, for the general alphas.
uint32_t channel(uint32_t a, uint32_t s, uint32_t d) {
    return nearest_of_255ths(a * s + (255 - a) * d);
}

TEST_F(TextScreen, PixelRuleOnThirtyTwoBitImages) {
    const uint32_t general = (0xFFu << 24) | (channel(0x40, 0x12, 0x80) << 16) |
                             (channel(0x40, 0x34, 0x80) << 8) | channel(0x40, 0x56, 0x80);
    const pixel_case cases[] = {
        {"half blend 128 over white", 0xFFFFFFFF, 0x80FF0000, 0, 0xFFFE7F7F},
        {"half blend 127 drops low bits", 0x40030303, 0x7F010101, 0,
         (uint32_t(nearest_of_255ths(255 * 255 - 128 * 191)) << 24) | 0x010101},
        {"alpha 0 leaves the pixel", 0x12345678, 0x00FFFFFF, 0, 0x12345678},
        {"alpha 255 over alpha 0", 0x00000000, 0xFFABCDEF, 0, 0xFFABCDEF},
        {"general alpha per channel", 0xFF808080, 0x40123456, 0, general},
        {"dont_blend stores unchanged", 0xFFFFFFFF, 0x40123456, 1, 0x40123456},
        {"dont_blend stores alpha 0", 0xFFFFFFFF, 0x00123456, 1, 0x00123456},
    };
    for (const pixel_case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        img_rec* p = image32(8, 8);
        p->dont_blend = c.dont_blend;
        shared_fill32(p->data, c.destination, 64);
        pset_pixel(1, 1, c.color);
        EXPECT_EQ(pixel(1, 1), c.want);
        EXPECT_EQ(pixel(2, 1), c.destination);
        fill_rect_pixels(2, 3, 5, 6, c.color); // the fill path agrees with the single pixel
        EXPECT_EQ(pixel(2, 3), c.want);
        EXPECT_EQ(pixel(5, 6), c.want);
        EXPECT_EQ(pixel(6, 6), c.destination);
        EXPECT_EQ(pixel(5, 7), c.destination);
    }
}

TEST_F(TextScreen, PixelRuleOnPaletteImagesMasksTheColour) {
    screen(12); // 4 bits
    pset_pixel(3, 3, 0x1F);
    EXPECT_EQ(pixel(3, 3), 0x0Fu);
    fill_rect_pixels(10, 10, 12, 11, 0x23);
    EXPECT_EQ(pixel(10, 10), 3u);
    EXPECT_EQ(pixel(12, 11), 3u);
    EXPECT_EQ(pixel(13, 11), 0u);
    // Corners outside the image are kept inside it.
    fill_rect_pixels(630, 470, 700, 500, 5);
    EXPECT_EQ(pixel(639, 479), 5u);
    pset_pixel(640, 0, 7);
    pset_pixel(-1, 0, 7);
    EXPECT_EQ(pixel(0, 1), 0u);
}

TEST_F(TextScreen, FillInProgramCoordinatesIsClippedToTheViewport) {
    screen(13); // 320x200, 8 bits
    img_rec* p = page();
    p->view_x1 = 100, p->view_y1 = 50, p->view_x2 = 199, p->view_y2 = 149;

    p->clipping_or_scaling = 1; // VIEW without SCREEN: coordinates relative to the viewport
    p->view_offset_x = 100, p->view_offset_y = 50;
    fill_rect_view(200.0f, 10.0f, 300.0f, 20.0f, 7); // wholly right of the viewport
    fill_rect_view(-5.0f, -5.0f, -1.0f, -1.0f, 7);   // wholly above-left
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 320; x += 3)
            ASSERT_EQ(pixel(x, y), 0u) << x << "," << y;
    fill_rect_view(90.4f, 95.5f, 10.6f, 120.0f, 8); // swapped corners, overlapping the edges
    EXPECT_EQ(pixel(111, 149), 8u); // x from round(10.6) + 100, y to the viewport bottom
    EXPECT_EQ(pixel(110, 149), 0u);
    EXPECT_EQ(pixel(190, 146), 8u); // round(95.5) = 96 (ties to even) + 50
    EXPECT_EQ(pixel(190, 145), 0u);
    EXPECT_EQ(pixel(191, 146), 0u); // round(90.4) + 100 = 190
    EXPECT_EQ(pixel(150, 150), 0u);

    p->clipping_or_scaling = 2; // WINDOW scaling: world 0..10 over the viewport
    p->view_offset_x = 0, p->view_offset_y = 0;
    p->scaling_x = 10.0f, p->scaling_y = 10.0f;
    p->scaling_offset_x = 100.0f, p->scaling_offset_y = 50.0f;
    fill_rect_view(0.0f, 0.0f, 1.0f, 1.0f, 9);
    EXPECT_EQ(pixel(100, 50), 9u);
    EXPECT_EQ(pixel(110, 60), 9u);
    EXPECT_EQ(pixel(111, 60), 0u);
    EXPECT_EQ(pixel(99, 50), 0u);
}

TEST_F(TextScreen, ClippedPixelSetIgnoresPointsOutsideTheViewport) {
    screen(13);
    img_rec* p = page();
    p->view_x1 = 10, p->view_y1 = 10, p->view_x2 = 20, p->view_y2 = 20;
    pset_pixel_clipped(9, 15, 4);
    pset_pixel_clipped(15, 21, 4);
    pset_pixel_clipped(20, 20, 4);
    EXPECT_EQ(pixel(9, 15), 0u);
    EXPECT_EQ(pixel(15, 21), 0u);
    EXPECT_EQ(pixel(20, 20), 4u);
}

} // namespace

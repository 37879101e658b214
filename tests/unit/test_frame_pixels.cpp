// Graphics pages: 8-bit pages through the palette (mode 10's flipping colours included) and
// 32-bit pages copied as they are; unchanged pages publish nothing unless a rebuild is forced.
#include "runtime/core/runtime_clock.h"
#include "runtime/process/startup.h"
#include "runtime/platform/threads.h"
#include "test_frame_fixture.h"

namespace {

// Reads the shown page afresh on every call, so it follows the page that a SCREEN statement puts
// in its place.
img_rec* page() {
    return display_image();
}

// A failed ASSERT_EQ here only leaves this helper; the calling test carries on.
void screen_mode(int32_t mode) {
    screen_statement(mode, 0, 0, 0, 0, pass_mode);
    ASSERT_EQ(take_error(), 0);
}

// Shows a new 32-bit image of the given size; returns its record.
img_rec* show_32bit_image(int32_t width, int32_t height) {
    // Image handles are negative, so -handle is what set_image_ref takes. Clearing shadow_valid
    // makes the next build start over instead of comparing with the page shown before.
    const int32_t handle = create_image(width, height, 32, 1);
    EXPECT_LT(handle, 0);
    set_image_ref(display_page, -handle);
    shadow_valid.store(0);
    return page();
}

} // namespace

TEST_F(FrameTest, EightBitPageMapsEachPixelThroughThePalette) {
    screen_mode(13);
    // Index 319 + 199 * 320 is the last pixel of the 320 by 200 page. Pixel (1, 0) keeps index 0,
    // so it shows palette entry 0.
    pixel_store8(page()->data, 0, 4);
    pixel_store8(page()->data, 319 + 199 * 320, 255);
    palette_store(page()->palette, 255, 0xFF00FF7Fu);
    int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(frame_ring[slot].width, 320);
    EXPECT_EQ(frame_ring[slot].height, 200);
    EXPECT_EQ(frame_pixel(slot, 0, 0), palette_load(page()->palette, 4));
    EXPECT_EQ(frame_pixel(slot, 1, 0), palette_load(page()->palette, 0));
    EXPECT_EQ(frame_pixel(slot, 319, 199), 0xFF00FF7Fu);

    // The build after an unchanged page publishes nothing. A forced rebuild publishes, and
    // build_frame lowers the flag afterwards.
    EXPECT_EQ(build_and_take(), -1) << "unchanged page";
    force_rebuild.store(1);
    EXPECT_GE(build_and_take(), 0) << "forced rebuild";
    EXPECT_EQ(force_rebuild.load(), 0);

    pixel_store8(page()->data, 160 + 100 * 320, 9);
    slot = build_and_take();
    ASSERT_GE(slot, 0) << "changed pixel";
    EXPECT_EQ(frame_pixel(slot, 160, 100), palette_load(page()->palette, 9));

    // Only palette entry 0 changes here, yet a frame is published: pixel (5, 5) still holds index
    // 0 and now shows the new colour.
    palette_store(page()->palette, 0, 0xFF0000FFu);
    slot = build_and_take();
    ASSERT_GE(slot, 0) << "changed palette";
    EXPECT_EQ(frame_pixel(slot, 5, 5), 0xFF0000FFu);
}

TEST_F(FrameTest, HiddenSoftwareLayerBuildsNothingOnceShadowsAreValid) {
    ASSERT_GE(build_and_take(), 0);
    // With position 0 the software layer is hidden: once shadows are valid, cell and pixel writes
    // publish nothing, and only a mode change or a forced rebuild does.
    software_layer_position.store(0);
    cell_store(page()->data, 0, make_cell('A', 7));
    EXPECT_EQ(build_and_take(), -1);
    screen_mode(13);
    EXPECT_GE(build_and_take(), 0) << "a screen change rebuilds";
    pixel_store8(page()->data, 0, 1);
    EXPECT_EQ(build_and_take(), -1);
    force_rebuild.store(1);
    EXPECT_GE(build_and_take(), 0);
}

TEST_F(FrameTest, ModeTenColoursFlipWithTheClock) {
    screen_mode(10);
    const uint32_t attribute = palette_load(page()->palette, 6); // colour 2's attribute pair
    ASSERT_LT(attribute, 9u);
    ASSERT_NE(mono_attribute_colors[0][attribute], mono_attribute_colors[1][attribute]);
    pixel_store8(page()->data, 0, 2);
    bool seen[2] = {false, false};
    // The phase is bit 9 of the clock: both show within a little over 512 ms.
    const int64_t until = clock_ms() + 1500;
    while (!(seen[0] && seen[1]) && clock_ms() < until) {
        const int64_t before = clock_ms();
        build_frame();
        const int64_t after = clock_ms();
        // The phase is read both before and after the build, and a build that crossed a flip is
        // skipped. For example, before = 1023 gives phase 1 and after = 1025 gives phase 0, so
        // that pass is not counted.
        const int32_t phase = (before & 512) ? 1 : 0;
        if (phase != ((after & 512) ? 1 : 0)) continue;
        EXPECT_EQ(palette_load(page()->palette, 2), mono_attribute_colors[phase][attribute]);
        const int32_t newest = newest_frame_slot(false);
        ASSERT_GE(newest, 0);
        EXPECT_EQ(frame_pixel(newest, 0, 0), mono_attribute_colors[phase][attribute]);
        seen[phase] = true;
        // The pause spaces out the builds; the 1500 ms limit still leaves room for both phases.
        sleep_ms(20);
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(FrameTest, ThirtyTwoBitPageIsCopiedAndComparedWithTheNewestFrame) {
    img_rec* image = show_32bit_image(64, 48);
    // Each pixel is opaque and carries its own index in its low bits, so the last one, at (63,
    // 47), holds 64 * 48 - 1 = 3071.
    for (size_t i = 0; i < 64 * 48; i++)
        pixel_store32(image->data, i, 0xFF000000u | uint32_t(i));
    int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(frame_ring[slot].width, 64);
    EXPECT_EQ(frame_ring[slot].height, 48);
    EXPECT_EQ(frame_pixel(slot, 63, 47), 0xFF000000u | uint32_t(64 * 48 - 1));
    EXPECT_EQ(build_and_take(), -1) << "unchanged page";
    pixel_store32(image->data, 100, 0x80FF0000u);
    slot = build_and_take();
    ASSERT_GE(slot, 0);
    // Pixel 100 of a 64-wide image is at column 100 % 64 = 36, row 100 / 64 = 1.
    EXPECT_EQ(frame_pixel(slot, 100 % 64, 100 / 64), 0x80FF0000u);
    force_rebuild.store(1);
    EXPECT_GE(build_and_take(), 0);
}

TEST_F(FrameTest, SwitchingBackToTextAfterAGraphicsFrameRebuildsInFull) {
    // The page goes from text to graphics and back to text. Cell 0 holds character 0xDB with
    // attribute 0x0F, so pixel (1, 1) is in colour 15 and the far corner is in background colour
    // 0.
    ASSERT_GE(build_and_take(), 0);
    screen_mode(13);
    ASSERT_GE(build_and_take(), 0);
    screen_mode(0);
    cell_store(page()->data, 0, make_cell(0xDB, 0x0F));
    const int32_t slot = build_and_take();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(frame_ring[slot].width, 640);
    EXPECT_EQ(frame_pixel(slot, 1, 1), palette_load(page()->palette, 15));
    EXPECT_EQ(frame_pixel(slot, 639, 399), palette_load(page()->palette, 0));
}

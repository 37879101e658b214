// Font sizes as BASIC asks for them, glyph advance and the printed width of text on images.
#include "test_screen_fixture.h"

#include "runtime/core/rt_string.h"
#include "runtime/screen/font_metrics.h"

namespace {

// Passed as the last argument of font_width_of, font_height_of and print_width, 1 says the font or
// handle argument was given; with 0 the write page's own font is measured, which gives 8 by 16 at
// start-up.
constexpr uint32_t font_passed = 1;
constexpr uint32_t handle_passed = 1;

class FontMetrics : public ScreenTest {
  protected:
    // Builds an rt_str for print_width and frees it afterwards, so each measurement leaves no
    // string behind.
    int32_t width_of(const char* text, int32_t handle, uint32_t passed) {
        rt_str* s = str_from_cstring(text);
        const int32_t pixels = print_width(s, handle, passed);
        str_free(s);
        return pixels;
    }
};

TEST_F(FontMetrics, FontSizeOfTheWritePageOrAGivenFont) {
    EXPECT_EQ(font_width_of(0, 0), 8);
    EXPECT_EQ(font_height_of(0, 0), 16);
    // Each row is {font, width, height}: fonts 8, 14 and 16 are all 8 pixels wide, and each is as
    // many pixels high as its number.
    const int32_t sizes[][3] = {{8, 8, 8}, {14, 8, 14}, {16, 8, 16}};
    for (const auto& s : sizes) {
        EXPECT_EQ(font_width_of(s[0], font_passed), s[1]) << s[0];
        EXPECT_EQ(font_height_of(s[0], font_passed), s[2]) << s[0];
    }
    EXPECT_EQ(take_error(), 0);
}

TEST_F(FontMetrics, DoubledUnknownAndUnloadedFontsAreInvalidHandles) {
    // The list mixes doubled, unknown and unloaded numbers with -1. Each call returns 0 and raises
    // error 258, and the error is taken after each call so the next check starts at 0.
    for (int32_t font : {9, 15, 17, 0, 10, 31, 32, 48, 49, -1}) {
        EXPECT_EQ(font_width_of(font, font_passed), 0) << font;
        EXPECT_EQ(take_error(), 258) << font;
        EXPECT_EQ(font_height_of(font, font_passed), 0) << font;
        EXPECT_EQ(take_error(), 258) << font;
    }
}

TEST_F(FontMetrics, WritePageWithADoubledFontMeasuresIt) {
    // Font 17 on the write page doubles the width: width and advance become 16. Setting font 16
    // brings the advance back to 8.
    set_font(17, 0, 0);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(font_width_of(0, 0), 16);
    EXPECT_EQ(glyph_advance('A'), 16);
    set_font(16, 0, 0);
    EXPECT_EQ(glyph_advance('A'), 8);
}

TEST_F(FontMetrics, PrintWidthCountsCharactersOnTextAndPixelsOnGraphics) {
    // On a text page the width counts characters, so "Hello" is 5 and the empty string is 0.
    EXPECT_EQ(width_of("Hello", 0, 0), 5);
    EXPECT_EQ(width_of("", 0, 0), 0);
    EXPECT_EQ(width_of("Hello", 1, handle_passed), 5); // page 1, a text page too

    // On an image the width is in pixels: 5 characters times an 8-pixel advance is 40, and 5 times
    // 16 is 80 after font 17.
    const int32_t image = create_image(100, 50, 12, 1);
    ASSERT_LT(image, -1);
    EXPECT_EQ(width_of("Hello", image, handle_passed), 5 * 8);
    set_font(17, image, handle_passed);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(width_of("Hello", image, handle_passed), 5 * 16);
    EXPECT_EQ(take_error(), 0);
    free_image(image, handle_passed);

    // Handle -1 is no page or image, so the width is 0 and error 258 is raised.
    EXPECT_EQ(width_of("Hello", -1, handle_passed), 0);
    EXPECT_EQ(take_error(), 258);
}

TEST_F(FontMetrics, ProportionalLoadedFontThatRendersNothingHasNoWidth) {
    const int32_t image = create_image(100, 50, 32, 1);
    // A font number taken this way is at least 32. With it "Hello" measures 0 pixels, yet the font
    // still reports a height of 20.
    const int32_t font = take_font_number(5, 0, 20, 0);
    ASSERT_GE(font, 32);
    set_font(font, image, handle_passed);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(width_of("Hello", image, handle_passed), 0);
    EXPECT_EQ(font_height_of(font, font_passed), 20);
    EXPECT_EQ(take_error(), 0);
    free_image(image, handle_passed);
    release_font_number(font);
}

} // namespace

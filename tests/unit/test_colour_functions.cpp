// Colour values and image properties: building colours (the nearest palette index), taking them
// apart, transparency, set-alpha, the property queries and statements, palette copies, and the
// hardware-image handles made by copying a 32-bit image to mode 33.
#include "test_text_fixture.h"

#include "runtime/display/hardware_image.h"
#include "runtime/display/hgc_queue.h"
#include "runtime/screen/colour_functions.h"
#include "runtime/screen/hardware_handles.h"
#include "runtime/screen/image_properties.h"

namespace {

// Flag words passed beside a handle argument to mark it as given, for the colour functions and the
// property functions.
constexpr int32_t given = 1;
constexpr uint32_t pass_handle = 1;

class Colours : public TextScreen {
  protected:
    // A mode-13 image whose palette is all white, for placing chosen entries.
    static int32_t white_palette_image() {
        // A 4 by 4 mode-13 image. The loop then whitens all 256 entries, so only the entries a
        // test sets can be the nearest match.
        const int32_t handle = create_image(4, 4, 13, 1);
        for (int i = 0; i < 256; i++)
            set_palette_entry(i, 0xFFFFFFFFu, handle, pass_handle);
        return handle;
    }
};

// A 32-bit image gets an opaque ARGB value with each component clamped to 0..255, so -5 gives 0
// and 300 gives 0xFF. Palette images get an index instead: red matches entry 40 of mode 13, while
// the 16-colour text image and mode 12 stop at entry 4. Black matches 0 rather than 16 because the
// lower index wins, and three clamped 300s become white, entry 15.
TEST_F(Colours, RgbGivesTheNearestIndexOrThe32BitColour) {
    const int32_t text_image = create_image(4, 4, 0, 1);
    screen(13);
    // The handle of the mode-13 page that screen(13) just set up.
    const int32_t mode13 = write_page_handle();
    const int32_t image32 = create_image(4, 4, 32, 1);
    const int32_t mode12 = create_image(4, 4, 12, 1);
    struct row {
        const char* what;
        int32_t handle, r, g, b;
        uint32_t expected;
    };
    const row rows[] = {
        {"32-bit red", image32, 255, 0, 0, 0xFFFF0000u},
        {"32-bit clamps -5 and 300", image32, -5, 300, 7, 0xFF00FF07u},
        {"mode 13 exact match deep in the palette", mode13, 255, 0, 0, 40},
        {"mode 13 black is index 0, not 16", mode13, 0, 0, 0, 0},
        {"text image searches 16 entries only", text_image, 255, 0, 0, 4},
        {"mode 12 searches 16 entries only", mode12, 255, 0, 0, 4},
        {"mode 13 clamped components", mode13, 300, 300, 300, 15},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(rgb_function(r.r, r.g, r.b, r.handle, given), r.expected);
        EXPECT_EQ(take_error(), 0);
    }
}

// Entries 9 and 5 hold the same colour, so an exact match on it returns 5, the lower index. The
// other two calls show entries 3 and 7 being chosen for colours near them.
TEST_F(Colours, NearestIndexPrefersTheLowestAmongEqualDistances) {
    const int32_t image = white_palette_image();
    set_palette_entry(9, 0xFF102030u, image, pass_handle);
    set_palette_entry(5, 0xFF102030u, image, pass_handle);
    set_palette_entry(7, 0xFF640000u, image, pass_handle);
    set_palette_entry(3, 0xFF006400u, image, pass_handle);
    EXPECT_EQ(rgb_function(0x10, 0x20, 0x30, image, given), 5u);
    EXPECT_EQ(rgb_function(50, 50, 0, image, given), 3u);
    EXPECT_EQ(rgb_function(90, 0, 0, image, given), 7u);
}

// On a 32-bit image the alpha goes into the top byte, and 999 clamps to 0xFF. On a palette image,
// alpha 0 returns the image's transparent index once one is set, 5 here. Without a transparent
// index, or with any nonzero alpha, it returns the nearest colour, white at 15.
TEST_F(Colours, RgbaWithAlphaZeroGivesTheTransparentColourOfAPaletteImage) {
    const int32_t image32 = create_image(4, 4, 32, 1);
    EXPECT_EQ(rgba_function(1, 2, 3, 4, image32, given), 0x04010203u);
    EXPECT_EQ(rgba_function(1, 2, 3, 999, image32, given), 0xFF010203u);
    const int32_t image = create_image(4, 4, 13, 1);
    EXPECT_EQ(rgba_function(255, 255, 255, 0, image, given), 15u) << "no transparent colour";
    clear_colour_statement(5, image, clear_colour_given | clear_colour_handle);
    EXPECT_EQ(rgba_function(255, 255, 255, 0, image, given), 5u);
    EXPECT_EQ(rgba_function(255, 255, 255, 1, image, given), 15u);
}

// On a 32-bit image each function takes one byte of the colour value itself. On a palette image it
// reads that palette entry, whose alpha stays 255 until that index is made transparent. An index
// past the image's palette gives 0 with error 5: 300 on 256 entries, 16 on mode 12 or the text
// page, and -1 read as unsigned.
TEST_F(Colours, ComponentsOfColours) {
    const int32_t image32 = create_image(4, 4, 32, 1);
    const int32_t image = create_image(4, 4, 13, 1);
    set_palette_entry(5, 0xFF112233u, image, pass_handle);
    const int32_t mode12 = create_image(4, 4, 12, 1);
    using component_fn = uint32_t (*)(uint32_t, int32_t, int32_t);
    struct row {
        const char* what;
        component_fn fn;
        uint32_t colour;
        int32_t handle;
        uint32_t expected;
        int32_t error;
    };
    const row rows[] = {
        {"32-bit red", red_function, 0x80112233u, image32, 0x11, 0},
        {"32-bit green", green_function, 0x80112233u, image32, 0x22, 0},
        {"32-bit blue", blue_function, 0x80112233u, image32, 0x33, 0},
        {"32-bit alpha", alpha_function, 0x80112233u, image32, 0x80, 0},
        {"palette red", red_function, 5, image, 0x11, 0},
        {"palette green", green_function, 5, image, 0x22, 0},
        {"palette blue", blue_function, 5, image, 0x33, 0},
        {"palette alpha of an opaque index", alpha_function, 5, image, 255, 0},
        {"index 300 on an 8-bit image", red_function, 300, image, 0, 5},
        {"index 16 on a 4-bit image", red_function, 16, mode12, 0, 5},
        {"index 16 on a text page", blue_function, 16, 0, 0, 5},
        {"index 15 on a text page", blue_function, 15, 0, 0xFF, 0},
        {"a negative index", alpha_function, uint32_t(-1), image, 0, 5},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(r.fn(r.colour, r.handle, given), r.expected);
        EXPECT_EQ(take_error(), r.error);
    }
    clear_colour_statement(5, image, clear_colour_given | clear_colour_handle);
    EXPECT_EQ(alpha_function(5, image, given), 0u);
    EXPECT_EQ(alpha_function(6, image, given), 255u);
}

// The rows run in order on one image, so a refused call leaves the previous row's transparent
// index 255 in place. A handle flag alone, with neither a colour nor NONE, is refused too. The
// text page takes NONE but no colour.
TEST_F(Colours, ClearColourByKindOfImage) {
    const int32_t image = create_image(4, 4, 13, 1);
    const uint32_t colour = clear_colour_given | clear_colour_handle;
    const uint32_t none = clear_colour_none | clear_colour_handle;
    struct row {
        const char* what;
        int32_t handle;
        uint32_t colour, flags;
        int32_t error, transparent_after;
    };
    const row rows[] = {
        {"palette colour", image, 9, colour, 0, 9},
        {"palette NONE", image, 0, none, 0, -1},
        {"palette colour 255", image, 255, colour, 0, 255},
        {"palette colour 256", image, 256, colour, 5, 255},
        {"palette nothing written", image, 0, clear_colour_handle, 5, 255},
        {"text NONE", 0, 0, none, 0, -1},
        {"text colour", 0, 3, colour, 5, -1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        clear_colour_statement(r.colour, r.handle, r.flags);
        EXPECT_EQ(take_error(), r.error);
        EXPECT_EQ(clear_colour_function(r.handle, pass_handle), r.transparent_after);
    }
}

// Pixels whose red, green and blue match lose their alpha whatever alpha they had, so 0x80123456
// becomes transparent too. A pixel one blue step away stays as it was.
TEST_F(Colours, ClearColourOn32BitImageTakesAlphaOffMatchingPixelsOnly) {
    img_rec* p = image32(4, 1);
    const uint32_t before[4] = {0xFF123456u, 0x80123456u, 0xFF123457u, 0x00000000u};
    for (int i = 0; i < 4; i++)
        pixel_store32(p->data, size_t(i), before[i]);
    clear_colour_statement(0xFF123456u, 0, clear_colour_given);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(0, 0), 0x00123456u);
    EXPECT_EQ(pixel(1, 0), 0x00123456u);
    EXPECT_EQ(pixel(2, 0), 0xFF123457u);
    EXPECT_EQ(pixel(3, 0), 0x00000000u);
    clear_colour_statement(0, 0, clear_colour_none);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(2, 0), 0xFF123457u) << "NONE leaves the pixels alone";
    EXPECT_EQ(clear_colour_function(0, 0), 0);
}

TEST_F(Colours, SetAlphaChangesThePixelsInsideTheChannelRanges) {
    const uint32_t pixels[] = {0xFF102030u, 0xFF302010u, 0xFF202020u, 0xFF102130u,
                               0xFE102030u, 0xFF0F2030u, 0xFF312010u, 0x12345678u};
    // Between the two colours: red and blue 0x10 to 0x30, green exactly 0x20, alpha exactly 0xFF,
    // which the first three pixels are and the others are not.
    struct form {
        const char* what;
        uint32_t c1, c2, flags;
        bool (*changes)(size_t i, uint32_t pixel);
    };
    // Between two colours, each channel must fall in the range they span; pixels 3 to 7 fall
    // outside on green, alpha, red, red and all channels. One colour, or two equal ones, matches
    // only that exact pixel, and with no colour every pixel changes. A changed pixel keeps its RGB
    // and takes alpha 0x40.
    const form forms[] = {
        {"two colours", 0xFF102030u, 0xFF302010u, set_alpha_colour1 | set_alpha_colour2,
         [](size_t i, uint32_t) { return i < 3; }},
        {"one colour", 0xFF202020u, 0, set_alpha_colour1,
         [](size_t, uint32_t px) { return px == 0xFF202020u; }},
        {"two equal colours", 0xFF202020u, 0xFF202020u, set_alpha_colour1 | set_alpha_colour2,
         [](size_t, uint32_t px) { return px == 0xFF202020u; }},
        {"no colour", 0, 0, 0, [](size_t, uint32_t) { return true; }},
    };
    for (const form& f : forms) {
        SCOPED_TRACE(f.what);
        // A fresh image for each form, since the previous form rewrote alphas.
        img_rec* p = image32(8, 1);
        for (size_t i = 0; i < 8; i++)
            pixel_store32(p->data, i, pixels[i]);
        set_alpha_statement(0x40, f.c1, f.c2, 0, f.flags);
        EXPECT_EQ(take_error(), 0);
        for (size_t i = 0; i < 8; i++) {
            const uint32_t expected =
                f.changes(i, pixels[i]) ? (pixels[i] & 0x00FFFFFFu) | 0x40000000u : pixels[i];
            EXPECT_EQ(pixel(int32_t(i), 0), expected) << i;
        }
    }
}

TEST_F(Colours, SetAlphaRefusesPaletteImagesAndAlphaOutOfRange) {
    const int32_t image32 = create_image(2, 2, 32, 1);
    const int32_t image13 = create_image(2, 2, 13, 1);
    struct row {
        int32_t alpha, handle;
    };
    // Alpha past 0..255 is refused, and so are a palette image and the text page (handle 0), each
    // with error 5.
    for (const row r : {row{256, image32}, row{-1, image32}, row{10, image13}, row{10, 0}}) {
        set_alpha_statement(r.alpha, 0, 0, r.handle, set_alpha_handle);
        EXPECT_EQ(take_error(), 5) << r.alpha << " " << r.handle;
    }
}

TEST_F(Colours, PropertiesOfEachKindOfImage) {
    const int32_t image13 = create_image(30, 20, 13, 1);
    const int32_t image32 = create_image(7, 9, 32, 1);
    const int32_t image256 = create_image(5, 6, 256, 1);
    struct row {
        const char* what;
        int32_t handle;
        int32_t width, height, pixel_size, blend;
        uint32_t colour, background;
        int32_t font;
    };
    // Pixel size is 0 bytes on the text page, 1 on palette images and 4 on 32-bit ones. Only the
    // 32-bit image blends by default (-1) and has white and opaque black as its colours. Mode 13
    // uses font 8 where the others use 16.
    const row rows[] = {
        {"SCREEN 0 page", 0, 80, 25, 0, 0, 7, 0, 16},
        {"mode 13 image", image13, 30, 20, 1, 0, 15, 0, 8},
        {"mode 256 image", image256, 5, 6, 1, 0, 15, 0, 16},
        {"mode 32 image", image32, 7, 9, 4, -1, 0xFFFFFFFFu, 0xFF000000u, 16},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(width_function(r.handle, pass_handle), r.width);
        EXPECT_EQ(height_function(r.handle, pass_handle), r.height);
        EXPECT_EQ(pixel_size_function(r.handle, pass_handle), r.pixel_size);
        EXPECT_EQ(blend_function(r.handle, pass_handle), r.blend);
        EXPECT_EQ(default_colour_function(r.handle, pass_handle), r.colour);
        EXPECT_EQ(background_colour_function(r.handle, pass_handle), r.background);
        EXPECT_EQ(font_function(r.handle, pass_handle), r.font);
        EXPECT_EQ(print_mode_function(r.handle, pass_handle), 3);
        EXPECT_EQ(take_error(), 0);
    }
    EXPECT_EQ(width_function(0, 0), 80) << "without a handle: the write page";
}

TEST_F(Colours, BlendStatementsByKindOfImage) {
    const int32_t image32 = create_image(2, 2, 32, 1);
    const int32_t image13 = create_image(2, 2, 13, 1);
    // On a 32-bit image DONTBLEND and BLEND switch the flag between 0 and -1. On a palette image
    // only BLEND raises error 5.
    dont_blend_statement(image32, pass_handle);
    EXPECT_EQ(blend_function(image32, pass_handle), 0);
    blend_statement(image32, pass_handle);
    EXPECT_EQ(blend_function(image32, pass_handle), -1);
    dont_blend_statement(image13, pass_handle);
    EXPECT_EQ(take_error(), 0) << "DONTBLEND on a palette image does nothing";
    blend_statement(image13, pass_handle);
    EXPECT_EQ(take_error(), 5);
    blend_statement(0, pass_handle);
    EXPECT_EQ(take_error(), 5) << "a text page has a palette";
}

TEST_F(Colours, PaletteEntriesAndCopies) {
    const int32_t a = create_image(2, 2, 13, 1);
    const int32_t b = create_image(2, 2, 13, 1);
    const int32_t image32 = create_image(2, 2, 32, 1);
    // The entry is stored with alpha 00 but reads back opaque, 0xFFABCDEF.
    set_palette_entry(200, 0x00ABCDEFu, a, pass_handle);
    EXPECT_EQ(palette_colour_function(200, a, pass_handle), 0xFFABCDEFu);
    struct bad {
        int32_t index, handle, error;
    };
    // A bad index or a 32-bit image raises error 5, but an invalid handle raises 258.
    for (const bad r : {bad{256, a, 5}, bad{-1, a, 5}, bad{0, image32, 5}, bad{0, -1, 258}}) {
        EXPECT_EQ(palette_colour_function(r.index, r.handle, pass_handle), 0u);
        EXPECT_EQ(take_error(), r.error) << r.index << " " << r.handle;
    }
    copy_palette(a, b, 3);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(palette_colour_function(200, b, pass_handle), 0xFFABCDEFu);
    set_palette_entry(200, 0xFF000001u, b, pass_handle);
    EXPECT_EQ(palette_colour_function(200, a, pass_handle), 0xFFABCDEFu) << "a copy, not a share";
    copy_palette(image32, b, 3);
    EXPECT_EQ(take_error(), 5);
    copy_palette(a, image32, 3);
    EXPECT_EQ(take_error(), 5);
    // Without handles: from the read page to the write page.
    set_read_page(a);
    set_write_page(b);
    copy_palette(0, 0, 0);
    EXPECT_EQ(palette_colour_function(200, b, pass_handle), 0xFFABCDEFu);
}

TEST_F(Colours, FreeFontTakesOnlyLoadedFonts) {
    // Even the built-in sizes 8 and 16 are refused with 258, since they were never loaded.
    for (int32_t font : {8, 16, 31, 32, 1000, -5}) {
        free_font(font);
        EXPECT_EQ(take_error(), 258) << font;
    }
}

TEST_F(Colours, HardwareImageFromA32BitImageHasItsSizeAndBlendFlagUntilFreed) {
    const int32_t image32 = create_image(12, 34, 32, 1);
    // Image handles are negative; img_at takes the negated value. Pixel x 5, y 7 is index 7*12 + 5
    // = 89.
    pixel_store32(img_at(-image32)->data, 7 * 12 + 5, 0x12345678u);
    const int32_t hw = copy_image(image32, 33, 3);
    EXPECT_EQ(take_error(), 0);
    ASSERT_LT(hw, -hardware_handle_base);
    EXPECT_EQ(width_function(hw, pass_handle), 12);
    EXPECT_EQ(height_function(hw, pass_handle), 34);
    dont_blend_statement(hw, pass_handle);
    blend_statement(hw, pass_handle);
    EXPECT_EQ(take_error(), 0);
    // Nothing but size and blending can be asked of it.
    pixel_size_function(hw, pass_handle);
    EXPECT_EQ(take_error(), 258);
    copy_image(hw, 0, 1);
    EXPECT_EQ(take_error(), 5) << "its pixels live on the graphics card";
    // The renderer's list index is recovered from the program handle by undoing the offset. The
    // marked pixel then shows up at the same index 89 of the pixels waiting for upload.
    const int32_t list_handle = -hw - hardware_handle_base;
    ASSERT_NE(hardware_img_get(list_handle), nullptr);
    EXPECT_EQ(hardware_img_get(list_handle)->pending_pixels[7 * 12 + 5], 0x12345678u);
    // Freeing does not release the image at once. It queues an hgc_free_request carrying the list
    // index, yet the handle stops answering straight away: width reads 0 with error 258, and a
    // second free also raises 258.
    free_image(hw, 1);
    EXPECT_EQ(take_error(), 0);
    // The renderer frees it once the frames queued before the request are shown.
    const HGC* request = hgc_get(hgc_last.load());
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->command.kind, hgc_free_request);
    EXPECT_EQ(request->command.source, list_handle);
    EXPECT_EQ(width_function(hw, pass_handle), 0);
    EXPECT_EQ(take_error(), 258) << "a freed hardware image is gone for the program";
    free_image(hw, 1);
    EXPECT_EQ(take_error(), 258);
}

TEST_F(Colours, OnlyA32BitImageCopiesToMode33) {
    // A palette image or the text page gives -1 with error 5 rather than a hardware handle.
    const int32_t image13 = create_image(4, 4, 13, 1);
    EXPECT_EQ(copy_image(image13, 33, 3), -1);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(copy_image(0, 33, 3), -1);
    EXPECT_EQ(take_error(), 5);
}

} // namespace

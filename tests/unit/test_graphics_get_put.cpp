// Graphics GET and PUT: the packed block of every depth byte for byte, the off-image colour,
// PUT's actions, clipping and transparency, STEP and the page's mapping, and arrays and headers
// that do not fit (error 5, neither image nor array touched, nothing outside the array read or
// written: every array here is a vector of exactly the size passed).
#include "test_graphics_fixture.h"

#include "runtime/graphics/gfx_get_put.h"
#include "runtime/graphics/view_window.h"

#include <vector>

namespace {

using bytes = std::vector<uint8_t>;

// Adds raw pixel stores, GET into an exactly sized array, PUT, and a snapshot of the whole page.
class GetPut : public GraphicsPage {
  protected:
    // Writes the stored value directly: four bytes a pixel on 32-bit pages, otherwise one byte a
    // pixel holding the low 8 bits, with no depth mask applied.
    static void set(int32_t x, int32_t y, uint32_t value) {
        img_rec* p = page();
        const size_t at = size_t(y) * p->width + size_t(x);
        if (p->bytes_per_pixel == 4)
            pixel_store32(p->data, at, value);
        else
            pixel_store8(p->data, at, uint8_t(value));
    }
    // GET into an array of exactly the given size.
    static bytes get(float x1, float y1, float x2, float y2, size_t size, uint32_t off = 0,
                     uint32_t flags = 0) {
        // The array is filled with 0xAA so any byte GET leaves alone stays visible. A failed GET
        // is expected to return the array all 0xAA.
        bytes array(size, 0xAA);
        // GET reads from the read page, so it is pointed at the write page that set() fills.
        set_read_page(write_page_handle());
        gfx_get(x1, y1, x2, y2, array.data(), array.size(), off, flags);
        return array;
    }
    static void put(float x, float y, const bytes& array, int32_t action, uint32_t flags = 0,
                    uint32_t transparent = 0) {
        // gfx_put takes the transparent colour before the flags, the reverse of this helper's
        // order.
        gfx_put(x, y, array.data(), array.size(), action, transparent, flags);
    }
    // A page of the given mode, or a 32-bit image for mode 32.
    static void make_page(int32_t mode) {
        // Mode 32 is not a screen mode here; it selects a 64 x 32 image of 32 bits.
        if (mode == 32)
            image32(64, 32);
        else
            screen(mode);
    }
    // Every pixel of the write page, to see that a failing statement changed nothing.
    static std::vector<uint32_t> all_pixels() {
        // A row-major copy, so two snapshots compare equal only if no pixel changed.
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < page()->height; y++)
            for (int32_t x = 0; x < page()->width; x++)
                v.push_back(pixel(x, y));
        return v;
    }
};

// The array starts with two little-endian words: a width field, then the height. For 8, 2 and 1
// bits the width field is pixels times bits (8 pixels of 8 bits give 64, 5 of 2 bits give 10); for
// planar and 32-bit pages it is the pixel count. Packed pixels fill from bit 7 down. Planar rows
// hold one run of bytes per plane from bit 0 up, so colour 5 marks planes 0 and 2.
TEST_F(GetPut, GetWritesThePackedFormatOfEachDepth) {
    struct example {
        const char* what;
        int32_t mode;
        std::vector<uint32_t> pixels; // from (0, 0) rightwards
        bytes expected;
    };
    const example examples[] = {
        {"8 bits: colours 1 to 8",
         13,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {64, 0, 1, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"1 bit: pixels 9 and 10 in bits 7 and 6 of the second byte",
         2,
         {1, 0, 0, 0, 0, 0, 0, 1, 1, 1},
         {10, 0, 1, 0, 0x81, 0xC0}},
        {"2 bits: the fifth pixel in bits 7-6 of the second byte",
         1,
         {1, 2, 3, 0, 3},
         {10, 0, 1, 0, 0x6C, 0xC0}},
        {"4 bits planar: one pixel of colour 5", 12, {5}, {1, 0, 1, 0, 0x80, 0, 0x80, 0}},
        {"4 bits planar: nine pixels",
         12,
         {1, 2, 4, 8, 15, 0, 0, 0, 9},
         {9, 0, 1, 0, 0x88, 0x80, 0x48, 0x00, 0x28, 0x00, 0x18, 0x80}},
        {"32 bits",
         32,
         {0x11223344u, 0xFF000000u},
         {2, 0, 1, 0, 0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00, 0xFF}},
    };
    for (const example& r : examples) {
        SCOPED_TRACE(r.what);
        make_page(r.mode);
        for (size_t i = 0; i < r.pixels.size(); i++)
            set(int32_t(i), 0, r.pixels[i]);
        // The last column is count - 1, so a row of n pixels is read as (0, 0)-(n - 1, 0).
        const float right = float(r.pixels.size() - 1);
        EXPECT_EQ(get(0, 0, right, 0, r.expected.size()), r.expected);
        EXPECT_EQ(take_error(), 0);
        // The corners may come in either order.
        EXPECT_EQ(get(right, 0, 0, 0, r.expected.size()), r.expected);
        // One byte short: error 5 and the array untouched.
        EXPECT_EQ(get(0, 0, right, 0, r.expected.size() - 1), bytes(r.expected.size() - 1, 0xAA));
        EXPECT_EQ(take_error(), 5);
    }
}

// Two 8-bit rows of two pixels: width field 16 and height 2, then row 20 (7, 0) followed directly
// by row 21 (0, 9), with no padding.
TEST_F(GetPut, TwoRowsFollowEachOther) {
    screen(13);
    set(10, 20, 7);
    set(11, 21, 9);
    EXPECT_EQ(get(10, 20, 11, 21, 8), (bytes{16, 0, 2, 0, 7, 0, 0, 9}));
}

// The off-image colour is cut to the page's depth before packing. 0x1FF becomes 0xFF on 8 bits,
// 0xFE becomes 0 on 1 bit, and 7 becomes 3 on 2 bits, giving bits 11 then 01, which is 0xD0. On
// the planar page 0x1A keeps 0xA, so its bits 1 and 3 set bit 7 of planes 1 and 3, while pixel (0,
// 0) of colour 1 sets bit 6 of plane 0.
TEST_F(GetPut, OffImageColourIsMaskedToTheDepth) {
    struct example {
        int32_t mode;
        uint32_t off;
        bytes expected; // GET (-1, 0)-(0, 0): the outside pixel, then pixel (0, 0) of colour 1
    };
    const example examples[] = {
        {13, 0x1FF, {16, 0, 1, 0, 0xFF, 1}},
        {13, 3, {16, 0, 1, 0, 3, 1}},
        {2, 0xFE, {2, 0, 1, 0, 0x40}},
        {2, 3, {2, 0, 1, 0, 0xC0}},
        {1, 7, {4, 0, 1, 0, 0xD0}},
        {12, 0x1A, {2, 0, 1, 0, 0x40, 0x80, 0x00, 0x80}},
        {32, 0xF0E0D0C0u, {2, 0, 1, 0, 0xC0, 0xD0, 0xE0, 0xF0, 1, 0, 0, 0}},
    };
    for (const example& r : examples) {
        SCOPED_TRACE(r.mode);
        make_page(r.mode);
        set(0, 0, 1);
        // (-1, 0) is one column left of the image, so the first pixel packed is the off-image one.
        EXPECT_EQ(get(-1, 0, 0, 0, r.expected.size(), r.off, get_off_colour_given), r.expected);
        EXPECT_EQ(take_error(), 0);
    }
}

// Each rectangle crosses one edge of the 320 x 200 page by a single pixel. Without the off-image
// colour this is error 5 and the array is left untouched.
TEST_F(GetPut, GetOutsideTheImageNeedsTheOffImageColour) {
    screen(13);
    const float corners[][4] = {{-1, 0, 5, 5}, {0, -1, 5, 5}, {315, 0, 320, 5}, {0, 195, 5, 200}};
    for (const auto& c : corners) {
        EXPECT_EQ(get(c[0], c[1], c[2], c[3], 100), bytes(100, 0xAA));
        EXPECT_EQ(take_error(), 5) << c[0] << "," << c[1] << "-" << c[2] << "," << c[3];
    }
    // Entirely outside with the off-image colour: every pixel is that colour.
    EXPECT_EQ(get(400, 300, 401, 300, 6, 3, get_off_colour_given), (bytes{16, 0, 1, 0, 3, 3}));
    // The viewport does not limit GET (VIEW SCREEN: coordinates stay the image's).
    view_statement(100, 100, 200, 150, 0, 0, view_coordinates_given | view_screen);
    set(0, 0, 4);
    // Pixel (0, 0) lies outside the viewport but is read anyway.
    EXPECT_EQ(get(0, 0, 0, 0, 5), (bytes{8, 0, 1, 0, 4}));
}

TEST_F(GetPut, WidthsTheHeaderCannotHoldAreIllegal) {
    // 8192 pixels of 8 bits need a width field of 65536.
    const int32_t wide = create_image(8192, 2, 256, 1);
    set_write_page(wide);
    EXPECT_EQ(get(0, 0, 8191, 0, 8192 + 4), bytes(8192 + 4, 0xAA));
    EXPECT_EQ(take_error(), 5);
    // A 16-bit width field holds at most 65535, so 8191 pixels (a field of 65528) is the widest
    // 8-bit row accepted here.
    EXPECT_EQ(get(0, 0, 8190, 0, 8191 + 4).size(), 8191u + 4);
    EXPECT_EQ(take_error(), 0);
    // Saturated corners far outside: refused before anything is measured or written.
    EXPECT_EQ(get(-3e9f, 0, 3e9f, 0, 16, 0, get_off_colour_given), bytes(16, 0xAA));
    EXPECT_EQ(take_error(), 5);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN corner is refused the same way, and the array stays 0xAA.
    EXPECT_EQ(get(nan, 0, 1, 0, 16), bytes(16, 0xAA));
    EXPECT_EQ(take_error(), 5);
}

// The block is one pixel, and the results follow bitwise rules within the depth: 12 ^ 10 = 6, 12 &
// 10 = 8, and 12 | 10 = 14. PRESET stores the inverted block value masked to the depth, whatever
// lies beneath: ~10 is 245 on 8 bits and 5 on 4 bits, and ~2 is 1 on 2 bits.
TEST_F(GetPut, PutActionsCombineWithThePixelUnderneath) {
    struct example {
        const char* what;
        int32_t mode;
        int32_t action;
        uint32_t old_value, block_value, expected;
    };
    const example examples[] = {
        {"XOR", 13, put_xor, 12, 10, 6},
        {"XOR by name", 13, put_xor_named, 12, 10, 6},
        {"PSET", 13, put_pset, 12, 10, 10},
        {"PRESET on 8 bits", 13, put_preset, 12, 10, 245},
        {"PRESET on 4 bits", 12, put_preset, 12, 10, 5},
        {"PRESET on 2 bits", 1, put_preset, 3, 2, 1},
        {"PRESET on 1 bit", 2, put_preset, 0, 1, 0},
        {"AND", 13, put_and, 12, 10, 8},
        {"OR", 12, put_or, 12, 10, 14},
        {"32-bit XOR", 32, put_xor, 0xFF00FF00u, 0x0F0F0F0Fu, 0xF00FF00Fu},
        {"32-bit PRESET inverts the alpha too", 32, put_preset, 0, 0xFF102030u, 0x00EFDFCFu},
        {"32-bit AND", 32, put_and, 0xFF00FF00u, 0x0F0F0F0Fu, 0x0F000F00u},
    };
    for (const example& r : examples) {
        SCOPED_TRACE(r.what);
        make_page(r.mode);
        set(0, 0, r.block_value);
        // Eight bytes hold a one-pixel block of any depth: 4 for the header and at most 4 for the
        // pixel.
        const bytes block = get(0, 0, 0, 0, 8);
        set(5, 3, r.old_value);
        // (5, 3) holds old_value, so the action combines the block with it.
        put(5, 3, block, r.action);
        EXPECT_EQ(take_error(), 0);
        EXPECT_EQ(pixel(5, 3), r.expected);
        EXPECT_EQ(pixel(6, 3), 0u) << "one pixel wide";
    }
}

// Actions -1, 6 and 100 lie outside the accepted set, and each is error 5.
TEST_F(GetPut, UnknownActionsAreIllegal) {
    screen(13);
    const bytes block = get(0, 0, 0, 0, 5);
    for (int32_t action : {-1, 6, 100}) {
        put(1, 1, block, action);
        EXPECT_EQ(take_error(), 5) << action;
    }
}

// Each depth gets a 13 x 5 pattern masked to that depth. The pattern is copied by PSET and
// compared both as low hex digits and as exact values. The array of 4 + 4 * 13 * 5 = 264 bytes
// fits 32 bits exactly and is larger than the smaller depths need, which GET accepts.
TEST_F(GetPut, EveryDepthRoundTripsAndXorTwiceRestores) {
    for (int32_t mode : {2, 1, 12, 13, 32}) {
        SCOPED_TRACE(mode);
        make_page(mode);
        // 32-bit pages keep every bit and the others keep what color_mask allows, so set() stores
        // only colours the depth can hold.
        const uint32_t mask = page()->bytes_per_pixel == 4 ? 0xFFFFFFFFu : page()->color_mask;
        for (int32_t y = 0; y < 5; y++)
            for (int32_t x = 0; x < 13; x++)
                set(x, y, uint32_t(x * 7 + y * 3 + x * y + (x ^ y) * 0x01030507) & mask);
        const bytes block = get(0, 0, 12, 4, 4 + 4 * 13 * 5);
        put(20, 10, block, put_pset);
        for (int32_t y = 0; y < 5; y++)
            ASSERT_EQ(row(y + 10, 20, 32), row(y, 0, 12)) << y;
        for (int32_t y = 0; y < 5; y++)
            for (int32_t x = 0; x < 13; x++)
                ASSERT_EQ(pixel(x + 20, y + 10), pixel(x, y)) << x << "," << y;
        const auto before = all_pixels();
        put(3, 2, block, put_xor);
        // This confirms the first XOR changed the page, so the restore check below cannot pass
        // trivially.
        EXPECT_NE(all_pixels(), before);
        put(3, 2, block, put_xor);
        EXPECT_EQ(all_pixels(), before);
        // PSET then PRESET leaves the inverted block.
        put(30, 20, block, put_pset);
        // PRESET over the copy just stored replaces it with the inverted block rather than
        // combining with it.
        put(30, 20, block, put_preset);
        for (int32_t x = 0; x < 13; x++)
            ASSERT_EQ(pixel(x + 30, 20), ~pixel(x, 0) & mask) << x;
        EXPECT_EQ(take_error(), 0);
    }
}

// The block is 4 x 2: colours 1 to 4 on its first row and 9, 0, 0, 0 on its second. Every
// placement crosses an edge, so without put_clip it is error 5 and nothing changes; with put_clip
// only the visible part is stored. The page is not reset between placements, so the rows checked
// after the loop show all of them.
TEST_F(GetPut, ClippingAtTheImageEdges) {
    screen(13);
    for (int32_t x = 0; x < 4; x++)
        set(x, 0, uint32_t(x + 1));
    set(0, 1, 9);
    const bytes block = get(0, 0, 3, 1, 12);
    struct example {
        const char* what;
        float x, y;
    };
    const example examples[] = {
        {"right edge", 318, 50}, {"left edge", -3, 50},     {"bottom edge", 100, 199},
        {"top edge", 100, -1},   {"all outside", 400, 400}, {"far outside", -2e9f, 3e9f},
    };
    for (const example& r : examples) {
        SCOPED_TRACE(r.what);
        const auto before = all_pixels();
        put(r.x, r.y, block, put_pset);
        EXPECT_EQ(take_error(), 5) << "without the clip flag";
        EXPECT_EQ(all_pixels(), before);
        put(r.x, r.y, block, put_pset, put_clip);
        EXPECT_EQ(take_error(), 0);
    }
    // At x 318 only block columns 0 and 1 fit, and at x -3 only column 3 lands, on x = 0. At y 199
    // only the first row fits, and at y -1 only the second, whose 9 falls on (100, 0).
    EXPECT_EQ(row(50, 316, 319), "..12");
    EXPECT_EQ(row(51, 316, 319), "..9.");
    EXPECT_EQ(row(50, 0, 3), "4...");
    EXPECT_EQ(row(199, 99, 104), ".1234.");
    EXPECT_EQ(row(0, 99, 104), ".9....");
}

// Each transparent value masks to 0 at its depth: 0x100 on 8 bits and 0x10 on 4 bits. The block 0
// 2 0 is put over three pixels of 7.
TEST_F(GetPut, TransparentColourLeavesThePixelsUnderneath) {
    struct example {
        int32_t mode;
        uint32_t transparent; // masked to the depth before comparing
    };
    for (const example r :
         {example{13, 0}, example{13, 0x100}, example{12, 0x10}, example{32, 0}}) {
        SCOPED_TRACE(r.mode);
        make_page(r.mode);
        set(1, 0, 2); // the block: 0 2 0
        const bytes block = get(0, 0, 2, 0, 16);
        for (int32_t x = 10; x < 13; x++)
            set(x, 5, 7);
        put(10, 5, block, put_pset, put_transparent_given, r.transparent);
        EXPECT_EQ(take_error(), 0);
        EXPECT_EQ(row(5, 10, 12), "727");
        // Without a transparent colour the zeros are drawn.
        put(10, 5, block, put_pset);
        EXPECT_EQ(row(5, 10, 12), ".2.");
    }
}

// Each array is refused before any pixel changes. The cases are: fewer than 4 bytes; an 8-bit
// width field of 9, which is no whole number of pixels; an odd 2-bit field of 3; 2 rows with only
// one data byte; a field of 0x0320 = 800, that is 100 pixels by 100 rows needing 10000 bytes but
// given 16; and the largest header, even with clipping.
TEST_F(GetPut, HeadersThatDoNotFitAreIllegalAndChangeNothing) {
    struct example {
        const char* what;
        int32_t mode;
        bytes array;
        uint32_t flags;
    };
    const example examples[] = {
        {"empty array", 13, {}, 0},
        {"three bytes", 13, {8, 0, 1}, 0},
        {"8-bit width field not a multiple of 8", 13, {9, 0, 1, 0, 1, 1}, 0},
        {"2-bit width field odd", 1, {3, 0, 1, 0, 0xFF}, 0},
        {"rows beyond the array", 13, {8, 0, 2, 0, 5}, 0},
        {"100 x 100 in 20 bytes",
         13,
         {0x20, 3, 100, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         0},
        {"largest header, clipped", 32, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, put_clip},
        {"largest header, planar", 12, {0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}, put_clip},
        {"block larger than the image", 13, {0xF8, 0x07, 1, 0, 1}, 0},
    };
    for (const example& r : examples) {
        SCOPED_TRACE(r.what);
        make_page(r.mode);
        const auto before = all_pixels();
        put(0, 0, r.array, put_pset, r.flags);
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(all_pixels(), before);
    }
}

// Without screen() the fixture's page is a text page. Both statements are error 5, and GET leaves
// its array 0xAA.
TEST_F(GetPut, TextPagesAreIllegal) {
    const bytes block = {8, 0, 1, 0, 1};
    put(0, 0, block, put_pset);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(get(0, 0, 0, 0, 8), bytes(8, 0xAA));
    EXPECT_EQ(take_error(), 5);
}

// With put_step the position is added to the cursor (40, 30), and PUT moves the cursor to the
// result. A PUT without STEP leaves the cursor where it was.
TEST_F(GetPut, StepPositionsAndTheViewOffset) {
    screen(13);
    set(0, 0, 5);
    const bytes block = get(0, 0, 0, 0, 5);
    page()->gfx_x = 40;
    page()->gfx_y = 30;
    put(2, 3, block, put_pset, put_step);
    EXPECT_EQ(pixel(42, 33), 5u);
    EXPECT_EQ(page()->gfx_x, 42.0f);
    EXPECT_EQ(page()->gfx_y, 33.0f);
    put(50, 50, block, put_pset);
    EXPECT_EQ(page()->gfx_x, 42.0f) << "without STEP the cursor stays";
    // GET with both corners relative: the second is relative to the first.
    set(43, 34, 6);
    // The first corner (0, 0) counts from the cursor (42, 33) and the second (1, 1) from the first
    // corner. The block is therefore (42, 33)-(43, 34), holding the 5 put earlier and the 6 just
    // set, and the cursor ends on the second corner.
    EXPECT_EQ(get(0, 0, 1, 1, 8, 0, get_step_first | get_step_second),
              (bytes{16, 0, 2, 0, 5, 0, 0, 6}));
    EXPECT_EQ(page()->gfx_x, 43.0f);
    EXPECT_EQ(page()->gfx_y, 34.0f);
    // A viewport's offset moves both (VIEW without SCREEN: coordinates from its corner).
    view_statement(100, 10, 200, 100, 0, 0, view_coordinates_given);
    put(0, 0, block, put_pset);
    // PUT's (0, 0) becomes the viewport's corner (100, 10), and GET reads the pixel back from
    // there.
    EXPECT_EQ(pixel(100, 10), 5u);
    EXPECT_EQ(get(0, 0, 0, 0, 5), (bytes{8, 0, 1, 0, 5}));
}

// Each world unit is 10 pixels from the viewport corner (100, 50). With y down, world (5, 2) maps
// to (100 + 50, 50 + 20) = (150, 70). With y up, world y 8 lies 2 units below the top, which is
// also row 70.
TEST_F(GetPut, WindowCoordinatesPlaceGetAndPut) {
    screen(13);
    // A viewport of 101 x 101 pixels under a window of 10 x 10 units: 10 pixels a unit.
    view_statement(100, 50, 200, 150, 0, 0, view_coordinates_given);
    struct example {
        const char* what;
        uint32_t window_flags;
        float put_y;     // world y of the block's top-left corner
        int32_t pixel_y; // where it lands
    };
    const example examples[] = {
        {"WINDOW SCREEN: y down", window_coordinates_given | window_screen, 2, 70},
        {"WINDOW: y up", window_coordinates_given, 8, 70},
    };
    for (const example& r : examples) {
        SCOPED_TRACE(r.what);
        window_statement(0, 0, 10, 10, r.window_flags);
        set(110, 60, 7);
        set(120, 70, 8);
        // World (1, 1)-(2, 2) with y down, (1, 9)-(2, 8) with y up: pixels (110, 60)-(120, 70).
        const bool up = !(r.window_flags & window_screen);
        // The corners go top-left first in world terms, so with y up that means y 9 then y 8.
        const bytes block = get(1, up ? 9.0f : 1.0f, 2, up ? 8.0f : 2.0f, 4 + 11 * 11);
        EXPECT_EQ(take_error(), 0);
        // An 11 x 11 block of 8 bits has width field 88 and height 11. Its first pixel is the 7 at
        // (110, 60) and its last the 8 at (120, 70).
        EXPECT_EQ(block[0], 88);
        EXPECT_EQ(block[2], 11);
        EXPECT_EQ(block[4], 7);
        EXPECT_EQ(block.back(), 8);
        put(5, r.put_y, block, put_pset);
        EXPECT_EQ(take_error(), 0);
        EXPECT_EQ(pixel(150, r.pixel_y), 7u);
        EXPECT_EQ(pixel(160, r.pixel_y + 10), 8u);
    }
}

} // namespace

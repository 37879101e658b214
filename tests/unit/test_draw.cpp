// DRAW: pen moves, turns, scale, prefixes, X and "=" references, the number reader's quirks and
// the statement's errors, read back from the pixels of the page and the graphics cursor.
#include "test_draw_fixture.h"

#include "runtime/graphics/draw_reader.h"
#include "runtime/graphics/graphics_map.h"
#include "runtime/graphics/view_window.h"

#include <cmath>
#include <limits>

namespace {

using DrawTest = DrawPage;

// A 10×10 square from (100, 100) in colour 4, checked with a margin of 2 pixels round it.
TEST_F(DrawTest, SquareOutlineAndCursorBackAtStart) {
    screen(12);
    cursor(100, 100);
    draw("C4 U10R10D10L10");
    ASSERT_EQ(take_error(), 0);
    for (int32_t y = 88; y <= 102; y++)
        for (int32_t x = 98; x <= 112; x++) {
            const bool edge = (x == 100 || x == 110) && y >= 90 && y <= 100;
            const bool top_bottom = (y == 90 || y == 100) && x >= 100 && x <= 110;
            EXPECT_EQ(pixel(x, y), edge || top_bottom ? 4u : 0u) << x << "," << y;
        }
    // Four edges of 11 pixels share 4 corners: 44 - 4 = 40 pixels.
    EXPECT_EQ(stored_pixels(), 40);
    EXPECT_EQ(page()->gfx_x, 100.0f);
    EXPECT_EQ(page()->gfx_y, 100.0f);
}

// One DRAW string on one screen mode and the cursor it must leave.
struct move_case {
    const char* name;
    int32_t mode;
    const char* commands;
    float end_x, end_y; // the cursor afterwards, from (100, 100)
};

// Where moves leave the pen: aspect, turns, scale, prefixes and M.
TEST_F(DrawTest, MovesLeaveThePenWhereTheyShould) {
    // S divides by 4 (S8 is ×2, S2 is ×0.5); turned vertical moves turn horizontal and are
    // stretched by the mode's aspect, so U10 turned on mode 13 covers 12 pixels.
    const move_case cases[] = {
        {"R on mode 13 is 10 pixels", 13, "R10", 110, 100},
        {"TA90 U on mode 13 is 12 pixels left", 13, "TA90U10", 88, 100},
        {"A1 U on mode 12 goes left", 12, "A1U10", 90, 100},
        {"A2 U goes down", 12, "A2U10", 100, 110},
        {"A3 U goes right", 12, "A3U10", 110, 100},
        {"A0 after A2 is absolute", 12, "A2A0U10", 100, 90},
        {"E is up and right", 12, "E5", 105, 95},
        {"F is down and right", 12, "F5", 105, 105},
        {"G is down and left", 12, "G5", 95, 105},
        {"H is up and left", 12, "H5", 95, 95},
        {"S8 doubles", 12, "S8R10", 120, 100},
        {"S2 halves", 12, "S2D10", 100, 105},
        {"B moves without drawing", 12, "BM50,50", 50, 50},
        {"N keeps the pen", 12, "NU20", 100, 100},
        {"N applies to one move only", 12, "NU20R5", 105, 100},
        {"M relative", 12, "M+10,-5", 110, 95},
        {"M relative turned by A1", 12, "A1M+10,0", 100, 90},
        {"M absolute ignores scale", 12, "S8M20,30", 20, 30},
        {"M absolute with blanks", 12, "M 20 , 30", 20, 30},
        {"M relative scaled", 12, "S8M-5,5", 90, 110},
        {"lower case letters", 12, "s8r10", 120, 100},
        {"TA with blanks before A", 12, "T \tA180U10", 100, 110},
        {"TA45 R", 12, "TA45R10", 100 + float(10 * std::cos(M_PI / 4)),
         100 - float(10 * std::sin(M_PI / 4))},
        {"separators are skipped", 12, " ;\tR5 ; D5", 105, 105},
        {"mode 2 R keeps pixels", 2, "R12", 112, 100},
        {"mode 2 turned U is 12/5 as wide", 2, "TA90U10", 76, 100},
        {"mode 9 turned U is 48/35 as wide", 9, "TA90U35", 52, 100},
        {"mode 10 turned D", 10, "TA270D35", 52, 100},
        {"mode 1 turned U", 1, "A1U10", 88, 100},
        {"mode 7 turned U", 7, "A3U10", 112, 100},
        {"mode 8 turned U", 8, "A1U5", 88, 100},
        {"mode 11 turned U", 11, "A1U10", 90, 100},
    };
    // text_fresh_screen for each case, because scale and turn stay with the page between
    // statements.
    for (const move_case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(c.mode);
        cursor(100, 100);
        draw(c.commands);
        ASSERT_EQ(take_error(), 0);
        // A tolerance, because turned moves go through cos and sin.
        EXPECT_NEAR(page()->gfx_x, c.end_x, 1e-4);
        EXPECT_NEAR(page()->gfx_y, c.end_y, 1e-4);
    }
}

// BM jumps without drawing, NU draws and returns, and the colour changes between them.
TEST_F(DrawTest, BlindNoUpdateAndRelativeMovesDrawWhatTheySay) {
    screen(12);
    cursor(100, 100);
    draw("C2 BM50,50 NU20 C3 M+10,-5");
    ASSERT_EQ(take_error(), 0);
    // NU20: x = 50, y = 30..50; the relative move from (50, 50) to (60, 45).
    for (int32_t y = 30; y <= 50; y++)
        EXPECT_EQ(pixel(50, y), y == 50 ? 3u : 2u) << y;
    EXPECT_EQ(pixel(60, 45), 3u);
    EXPECT_EQ(pixel(55, 48), 3u);
    // Nothing on the blind path from (100, 100) to (50, 50).
    EXPECT_EQ(pixel(75, 75), 0u);
    EXPECT_EQ(pixel(100, 100), 0u);
    // The N line is 21 pixels; the M line spans 11 columns, one of them shared at (50, 50), so it
    // adds 10.
    EXPECT_EQ(stored_pixels(), 21 + 10);
}

// Scale and turn set in one DRAW statement hold in the next.
TEST_F(DrawTest, TurnAndScaleStayWithTheImage) {
    screen(12);
    cursor(100, 100);
    draw("S8 TA90");
    draw("U10");
    ASSERT_EQ(take_error(), 0);
    // S8 is stored as 8 / 4 = 2, so U10 turned by 90 degrees moves 20 pixels left to x = 80.
    EXPECT_EQ(page()->draw_scale, 2.0);
    EXPECT_EQ(page()->draw_angle, 90.0);
    EXPECT_NEAR(page()->gfx_x, 80, 1e-4);
    EXPECT_NEAR(page()->gfx_y, 100, 1e-4);
    for (int32_t x = 80; x <= 100; x++)
        EXPECT_NE(pixel(x, 100), 0u) << x;
}

// One command string and the y after it, from y = 100.
struct number_case {
    const char* name;
    const char* commands;
    float end_y; // from y = 100 after a U move
};

// Blanks and tabs inside a number are skipped, a repeated minus cancels, and a point alone reads
// as no number, so U moves the default one unit.
TEST_F(DrawTest, NumberReaderQuirks) {
    const number_case cases[] = {
        {"U alone is one unit", "U", 99},
        {"blanks inside a number", "U1 0", 90},
        {"a tab inside a number", "U1\t5", 85},
        {"double minus", "U--5", 95},
        {"single minus goes down", "U-5", 105},
        {"plus", "U+5", 95},
        {"leading point", "U.5", 99.5f},
        {"point with digits", "U2.25", 97.75f},
        {"a point alone reads as nothing", "U.", 99},
        {"D with a negative count goes up", "U5 D-3", 92},
        {"a sign after blanks", "U - 4", 104},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(12);
        cursor(100, 100);
        draw(c.commands);
        ASSERT_EQ(take_error(), 0);
        EXPECT_NEAR(page()->gfx_y, c.end_y, 1e-5);
    }
}

struct error_case {
    const char* name;
    std::string commands;
    int32_t error;
};

// Each error ends the statement: what was drawn before stays, the cursor is where it was.
TEST_F(DrawTest, ErrorsKeepEarlierLinesAndTheCursor) {
    // 2^63 in decimal, one past the largest int64.
    const std::string big = "9223372036854775808";
    const error_case cases[] = {
        {"fractional colour", "C4.5", 5},
        {"negative scale", "S-1", 5},
        {"A above 3", "A4", 5},
        {"A fraction", "A1.5", 5},
        {"T without A", "T45", 5},
        {"T at the end", "T  ", 5},
        {"unknown letter", "Q", 5},
        {"a minus after digits is the next command", "U5-3", 5},
        {"a second point is the next command", "U1.5.5", 5},
        {"digits then a point", "U12.", 5},
        {"a sign alone", "U-", 5},
        {"a sign before the end", "U+ ", 5},
        {"C without a number", "C", 5},
        {"S without a number", "S;", 5},
        {"A without a number", "A", 5},
        {"TA without a number", "TA", 5},
        {"M at the end", "M ", 5},
        {"M without comma", "M10", 5},
        {"M without y", "M10,", 5},
        {"M with a bad x", "M-,5", 5},
        {"P without comma", "P4", 5},
        {"P without border", "P4,", 5},
        {"P with a fraction", "P4,1.5", 5},
        {"colour of 2^63", "C" + big, 5},
        {"colour of -2^63", "C-" + big, 5},
        {"colour of 2^64", "C18446744073709551616", 5},
        {"paint fill of 2^63", "P" + big + ",1", 5},
        {"paint border of -2^63", "P1,-" + big, 5},
        {"X at the end", "X", 5},
        {"X with two bytes", std::string("X\x03\x10", 3), 5},
        {"X with a numeric type", std::string("X\x02\x10\x00", 4), 5},
        {"= after digits", std::string("U1=\x02\x10\x00", 6), 5},
        {"= after a sign", std::string("U-=\x02\x10\x00", 6), 5},
        {"= with a string type", std::string("U=\x03\x10\x00", 5), 5},
        {"= with an unknown type", std::string("U=\x07\x10\x00", 5), 5},
        {"= with two bytes", std::string("U=\x02\x10", 4), 5},
        {"= past the low area", std::string("U=\x08\xfc\xff", 5), 5},
    };
    // Every case first draws C5 R10, so the part drawn before the error can be checked.
    for (const error_case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(12);
        cursor(100, 100);
        draw("C5 R10 " + c.commands);
        EXPECT_EQ(take_error(), c.error);
        for (int32_t x = 100; x <= 110; x++)
            EXPECT_EQ(pixel(x, 100), 5u) << x;
        EXPECT_EQ(pixel(111, 100), 0u);
        EXPECT_EQ(page()->gfx_x, 100.0f);
        EXPECT_EQ(page()->gfx_y, 100.0f);
    }
}

// Colours below 2^63 are accepted and keep only their low 32 bits.
TEST_F(DrawTest, LargestColoursBelowTwoToTheSixtyThreeAreAccepted) {
    screen(13);
    cursor(10, 10);
    // 2^63 - 1024 is the largest double below 2^63; its low 32 bits are 0xFFFFFC00.
    draw("C=" + number_ref(ref_double, 9223372036854774784.0));
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(page()->draw_color, 0xFFFFFC00u);
    // 4294967297 is 2^32 + 1, so 1 remains.
    draw("C4294967297");
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(page()->draw_color, 1u);
    // -1 keeps all 32 bits set; R0 plots one point at the cursor, which the page stores as 255.
    draw("C-1 R0");
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(page()->draw_color, 0xFFFFFFFFu);
    EXPECT_EQ(pixel(10, 10), 255u);
}

// No screen() call, so the page is the start-up text image.
TEST_F(DrawTest, TextImagesRefuseDraw) {
    draw("R10");
    EXPECT_EQ(take_error(), 5);
}

TEST_F(DrawTest, PendingErrorMakesDrawReturnAtOnce) {
    screen(12);
    cursor(100, 100);
    // The error is raised before DRAW runs, so DRAW must draw nothing and leave error 7 as it is.
    raise_error(7);
    draw("R10");
    EXPECT_EQ(take_error(), 7);
    EXPECT_EQ(stored_pixels(), 0);
}

struct reference_case {
    const char* name;
    std::string reference; // the "=" reference to a variable holding the U distance
    float end_y;
};

// "=" reads each numeric type at its own width and signedness; the bytes after each variable
// would change a wider or narrower read.
TEST_F(DrawTest, EqualsReadsEveryNumericType) {
    std::vector<reference_case> cases;
    // Puts the value at the start of 24 bytes of 0x55 in the low area; the filler after it would
    // change a read that is too wide.
    auto add = [&](const char* name, uint8_t type, auto value, float end_y) {
        uint8_t bytes[24];
        std::memset(bytes, 0x55, sizeof bytes);
        // The extended value is copied as 10 bytes only; the rest stays filler.
        std::memcpy(bytes, &value, type == ref_extended ? 10 : sizeof value);
        cases.push_back({name, ref(type, low_bytes(bytes, sizeof bytes).bytes_offset), end_y});
    };
    text_fresh_screen();
    screen(12);
    add("int8", ref_int8, int8_t(-7), 107);
    // 0xF9 read unsigned is 249, so U goes up to y = -149; read signed it would be -7 and end at
    // 107.
    add("uint8", ref_uint8, uint8_t(0xF9), 100 - 249);
    add("int16", ref_int16, int16_t(-300), 400);
    add("uint16", ref_uint16, uint16_t(40000), 100 - 40000);
    add("int32", ref_int32, int32_t(-70000), 70100);
    add("uint32", ref_uint32, uint32_t(3000000000u), 100 - 3e9f);
    add("int64", ref_int64, int64_t(-5000000000), 5000000100.0f);
    add("uint64", ref_uint64, uint64_t(0xFFFFFFFFFFFFFFFFull), 100 - 1.8446744e19f);
    add("single", ref_single, 2.5f, 97.5f);
    add("double", ref_double, -3.25, 103.25f);
    add("extended", ref_extended, 12.5L, 87.5f);
    // BU moves blind, so only y changes and nothing is drawn.
    for (const reference_case& c : cases) {
        SCOPED_TRACE(c.name);
        cursor(100, 100);
        draw("BU=" + c.reference);
        ASSERT_EQ(take_error(), 0);
        EXPECT_EQ(page()->gfx_x, 100.0f);
        EXPECT_FLOAT_EQ(page()->gfx_y, c.end_y);
    }
}

// Each command that takes a number is fed from a variable through "=".
TEST_F(DrawTest, EqualsFeedsEveryNumberTakingCommand) {
    screen(13);
    cursor(50, 50);
    const std::string four = number_ref(ref_int16, int16_t(4));
    const std::string eight = number_ref(ref_double, 8.0);
    const std::string one = number_ref(ref_uint8, uint8_t(1));
    const std::string color = number_ref(ref_uint32, uint32_t(9));
    // BM=4,=4 puts the pen at (4, 4); R=1 then draws one step from there in colour 9.
    draw("C=" + color + "S=" + eight + "A=" + one + "TA=" + one + "BM=" + four + ",=" + four +
         "R=" + one);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(page()->draw_color, 9u);
    // S=8.0 stores 8 / 4 = 2; TA=1 leaves the turn at 1 degree.
    EXPECT_EQ(page()->draw_scale, 2.0);
    EXPECT_EQ(page()->draw_angle, 1.0);
    EXPECT_EQ(pixel(4, 4), 9u);
}

// Each value whose conversion reaches 2^63 is refused as a colour and as a paint fill.
TEST_F(DrawTest, ColourReferencesOfTwoToTheSixtyThreeAreRefused) {
    const struct {
        const char* name;
        std::string reference;
        int32_t error;
    } cases[] = {
        {"uint64 max", number_ref(ref_uint64, ~uint64_t(0)), 5},
        {"int64 min", number_ref(ref_int64, std::numeric_limits<int64_t>::min()), 5},
        {"double 2^63", number_ref(ref_double, 9223372036854775808.0), 5},
        {"double infinity", number_ref(ref_double, std::numeric_limits<double>::infinity()), 5},
        {"double NaN", number_ref(ref_double, std::numeric_limits<double>::quiet_NaN()), 5},
        {"extended 1e4000", number_ref(ref_extended, 1e4000L), 5},
        {"int64 max rounds to 2^63", number_ref(ref_int64, std::numeric_limits<int64_t>::max()), 5},
        {"int64 below 2^63", number_ref(ref_int64, int64_t(0x7FFFFFFFFFFFF000)), 0},
    };
    // The same reference goes to C and then to P, which must agree on refusing it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        screen(12);
        draw("C=" + c.reference);
        EXPECT_EQ(take_error(), c.error);
        draw("P=" + c.reference + ",15");
        EXPECT_EQ(take_error(), c.error);
    }
}

// The outer string runs the inner one, goes on with D10 and returns to the L10 of the top string.
TEST_F(DrawTest, XRunsStringVariablesAndResumes) {
    screen(12);
    cursor(100, 100);
    const std::string inner = string_ref("C3 R10");
    const std::string outer = string_ref("X" + inner + "D10");
    draw("X" + outer + "L10");
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(105, 100), 3u);
    EXPECT_EQ(pixel(110, 105), 3u);
    EXPECT_EQ(pixel(105, 110), 3u);
    EXPECT_EQ(page()->gfx_x, 100.0f);
    // R10, D10 and L10 from (100, 100) leave the pen at (100, 110).
    EXPECT_EQ(page()->gfx_y, 110.0f);
}

TEST_F(DrawTest, XResumesPastSixtyFiveThousandBytes) {
    screen(12);
    cursor(100, 100);
    // A 16-bit position would resume 65536 bytes early, in the blanks, and meet X again.
    const std::string blanks(70000, ' ');
    draw(blanks + "X" + string_ref("R5") + "D5");
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(page()->gfx_x, 105.0f);
    EXPECT_EQ(page()->gfx_y, 105.0f);
}

// A string whose X names its own descriptor, so each run enters it again until the saved-string
// stack is full.
TEST_F(DrawTest, XNestedTooDeepIsOverflow) {
    screen(12);
    cursor(100, 100);
    // A string that runs itself: 8192 saved strings, then error 6.
    rt_str* self = str_new_low(4, false);
    low_variables.push_back(self);
    // Byte 0 is X, byte 1 the reference type, bytes 2–3 the string's own descriptor offset, low
    // byte first.
    self->data[0] = 'X';
    self->data[1] = ref_string;
    self->data[2] = uint8_t(self->low_desc_offset);
    self->data[3] = uint8_t(self->low_desc_offset >> 8);
    draw("C5 R10 X" + ref(ref_string, self->low_desc_offset));
    EXPECT_EQ(take_error(), 6);
    // The R10 drawn before the overflow stays, and the cursor goes back to where the statement
    // began.
    EXPECT_EQ(pixel(110, 100), 5u);
    EXPECT_EQ(page()->gfx_x, 100.0f);
}

// Each of the 999 outer strings moves down one step after its X returns: y = 100 + 999 = 1099, x =
// 100 + 1 from the innermost R1.
TEST_F(DrawTest, XChainsRunToTheEnd) {
    screen(12);
    cursor(100, 100);
    // A chain 1000 strings deep, each with a move after its X, unwinds through every one.
    std::string next = string_ref("R1");
    for (int i = 1; i < 1000; i++)
        next = string_ref("X" + next + "BD1");
    draw("X" + next);
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(page()->gfx_x, 101.0f);
    EXPECT_EQ(page()->gfx_y, 1099.0f);
}

// The reader's stack takes exactly draw_stack_depth entries, and each resume gives back the
// position saved on entry.
TEST(DrawReader, StackHoldsExactlyItsDepth) {
    static const uint8_t text[] = "R1";
    draw_reader r{};
    reader_start(r, text, 2);
    // A position of 1 that is not the start, so the last resume can be seen to restore it.
    r.current.position = 1;
    for (int32_t i = 0; i < draw_stack_depth; i++)
        ASSERT_TRUE(reader_enter(r, text, 2)) << i;
    // One entry past the depth is refused.
    EXPECT_FALSE(reader_enter(r, text, 2));
    for (int32_t i = 0; i < draw_stack_depth; i++)
        ASSERT_TRUE(reader_resume(r)) << i;
    EXPECT_EQ(r.current.position, 1);
    // With the stack empty, a resume has nothing to return to.
    EXPECT_FALSE(reader_resume(r));
}

TEST_F(DrawTest, XRefusesDescriptorsPastTheLowArea) {
    screen(12);
    // A descriptor whose bytes would run past the end of the low area.
    const uint8_t descriptor[4] = {0x10, 0x00, 0xF8, 0xFF};
    const uint32_t at = low_bytes(descriptor, 4).bytes_offset;
    draw("X" + ref(ref_string, at));
    EXPECT_EQ(take_error(), 5);
    // The descriptor itself at the last bytes of the area.
    draw("X" + ref(ref_string, 0xFFFE));
    EXPECT_EQ(take_error(), 5);
}

// A colour-15 outline from (20, 20) to (30, 30), then a blind move to its centre and a fill of
// colour 4 up to the border.
TEST_F(DrawTest, PaintsFromThePen) {
    screen(13);
    cursor(20, 20);
    draw("C15 R10 D10 L10 U10 BM+5,5 P4,15");
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(25, 25), 4u);
    EXPECT_EQ(pixel(21, 21), 4u);
    EXPECT_EQ(pixel(29, 29), 4u);
    EXPECT_EQ(pixel(20, 25), 15u);
    // The fill stops at the border, so the outside stays 0.
    EXPECT_EQ(pixel(31, 25), 0u);
    // The pen colour is now the fill.
    draw("R20");
    EXPECT_EQ(pixel(40, 25), 4u);
    EXPECT_EQ(page()->gfx_x, 45.0f);
}

// With a viewport offset of 10, pen (0, 0) is pixel (10, 10), so R5 draws pixels 10..15.
TEST_F(DrawTest, ViewportOffsetsMoveThePenAndTheCursorBack) {
    screen(12);
    img_rec* p = page();
    p->clipping_or_scaling = 1;
    p->view_x1 = 10;
    p->view_y1 = 10;
    p->view_x2 = 50;
    p->view_y2 = 50;
    p->view_offset_x = 10;
    p->view_offset_y = 10;
    cursor(0, 0);
    draw("C2 R5 BM60,20 R30");
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(10, 10), 2u);
    EXPECT_EQ(pixel(15, 10), 2u);
    EXPECT_EQ(pixel(16, 10), 0u);
    // The move to the absolute pixel (60, 20) lies outside the viewport; the line back is clipped.
    EXPECT_EQ(pixel(51, 20), 0u);
    // The absolute pixel (60, 20) less the offset (10, 10) is pen (50, 10); R30 leaves it at (80,
    // 10).
    EXPECT_EQ(page()->gfx_x, 80.0f);
    EXPECT_EQ(page()->gfx_y, 10.0f);
}

// Pixel = coordinate × scaling + scaling offset + view offset: x = 3 × 2 + 10 + 5 = 21, y = 50 ×
// -4 + 300 + 6 = 106.
TEST_F(DrawTest, WindowScalingMapsThePenBothWays) {
    screen(12);
    img_rec* p = page();
    p->clipping_or_scaling = 2;
    p->scaling_x = 2;
    p->scaling_y = -4;
    p->scaling_offset_x = 10;
    p->scaling_offset_y = 300;
    p->view_offset_x = 5;
    p->view_offset_y = 6;
    cursor(3, 50); // pixel (21, 106)
    // R4 draws pixels 21..25 on row 106, and D2 goes on to row 108.
    draw("C6 R4 D2");
    ASSERT_EQ(take_error(), 0);
    for (int32_t x = 21; x <= 25; x++)
        EXPECT_EQ(pixel(x, 106), 6u) << x;
    EXPECT_EQ(pixel(25, 108), 6u);
    EXPECT_EQ(pixel(20, 106), 0u);
    // Mapped back, pixel (25, 108) is x = (25 - 15) / 2 = 5 and y = (108 - 306) / -4 = 49.5.
    EXPECT_FLOAT_EQ(page()->gfx_x, 5.0f);
    EXPECT_FLOAT_EQ(page()->gfx_y, 49.5f);
}

TEST_F(DrawTest, PaintsThroughViewAndWindow) {
    screen(12);
    view_statement(100, 100, 299, 199, 0, 0, view_coordinates_given);
    window_statement(0, 0, 10, 10, window_coordinates_given); // y up
    ASSERT_EQ(take_error(), 0);
    // (4, 4) maps to a pixel well away from a half, so the unrounded pen and the rounded seed
    // agree on it.
    cursor(4, 4);
    // The pixel for (4, 4) under this view and window; the square is drawn around it in pixel
    // steps.
    const pixel_point centre = map_point(page(), 4, 4);
    draw("C15 BM-10,-10 R20 D20 L20 U20 BM+10,+10 P4,15");
    ASSERT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(centre.x, centre.y), 4u);
    EXPECT_EQ(pixel(centre.x - 9, centre.y - 9), 4u);
    EXPECT_EQ(pixel(centre.x + 9, centre.y + 9), 4u);
    // The border lies 10 pixels from the centre; the fill reaches 9 and stays inside it.
    EXPECT_EQ(pixel(centre.x - 10, centre.y), 15u);
    EXPECT_EQ(pixel(centre.x - 11, centre.y), 0u);
    EXPECT_NEAR(page()->gfx_x, 4.0f, 1e-5);
    EXPECT_NEAR(page()->gfx_y, 4.0f, 1e-5);
}

// An infinity or a NaN (a variable's, or 400 digits) and a move the single-precision cursor cannot
// hold are error 5: the cursor, scale and turn stay as they were, so later moves still draw.
TEST_F(DrawTest, NonFiniteValuesAreRefusedAndHugeMovesAreClipped) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::string nan = number_ref(ref_double, std::numeric_limits<double>::quiet_NaN());
    const std::string single_inf = number_ref(ref_single, std::numeric_limits<float>::infinity());
    const std::string minus_inf = number_ref(ref_double, -inf);
    const std::string huge = number_ref(ref_double, 1e308);
    const std::string nines(400, '9');
    const struct {
        const char* name;
        std::string commands;
    } cases[] = {
        {"R to a NaN", "R=" + nan},
        {"S of a NaN", "S=" + nan + "R10"},
        {"TA of a NaN", "TA=" + nan + "R10"},
        {"TA of an infinity", "TA=" + single_inf + "R10"},
        {"C of an infinity", "C=" + minus_inf},
        {"M to an infinity", "M=" + minus_inf + ",5"},
        {"U of 400 nines", "U" + nines},
        {"blind, unmoved move of 400 nines", "BNM+" + nines + ",0"},
        {"TA of 400 nines", "TA" + nines},
        {"beyond the single-precision cursor", "BM" + std::string(39, '9') + ",0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        screen(12);
        cursor(100, 100);
        // Resets scale to S4 (×1) and turn to 0, and draws x 100..110 in colour 5, so the checks
        // start from known values.
        draw("S4TA0C5R10");
        cursor(100, 100);
        // C2 comes before the failing command and stays in force, which the L10 below shows in
        // colour 2.
        draw("C2 " + c.commands);
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(page()->gfx_x, 100.0f);
        EXPECT_EQ(page()->gfx_y, 100.0f);
        EXPECT_EQ(page()->draw_scale, 1.0);
        EXPECT_EQ(page()->draw_angle, 0.0);
        // Nothing was drawn to the left of the start before the error.
        EXPECT_EQ(pixel(99, 100), 0u);
        draw("L10"); // the cursor is a number: the next move draws
        EXPECT_EQ(take_error(), 0);
        EXPECT_EQ(pixel(90, 100), 2u);
        EXPECT_EQ(page()->gfx_x, 90.0f);
    }
    // A huge scale is a scale; the move it makes overflow is refused.
    text_fresh_screen();
    screen(12);
    cursor(100, 100);
    draw("S=" + huge + "R10");
    EXPECT_EQ(take_error(), 5);
    // The scale is kept as 1e308 / 4 even though the move it scales is refused.
    EXPECT_EQ(page()->draw_scale, 1e308 / 4);
    EXPECT_EQ(page()->gfx_x, 100.0f);
    EXPECT_EQ(stored_pixels(), 0);

    text_fresh_screen();
    screen(12);
    cursor(100, 100);
    // A move of 1e9 pixels can be held and is clipped rather than refused: the line reaches pixel
    // (639, 100).
    draw("C2 R1000000000");
    // A move of 23 nines is also accepted; only the error after both statements is checked, and it
    // is 0.
    draw("BM100,100 R99999999999999999999999");
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(pixel(639, 100), 2u);
}

} // namespace

// INPUT driven end to end: input_statement runs on its own thread as the program thread while
// the test thread strikes keys through the key entry points, one at a time as the editor takes
// them. The number rules are also checked directly, text by text.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/input/key_callbacks.h"
#include "runtime/input/key_events.h"
#include "runtime/platform/threads.h"
#include "runtime/screen/line_input.h"
#include "test_text_fixture.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Target type codes as these tests use them: low bits give the width, 0x10000000 marks unsigned,
// 0x20000000 marks real and 0x40000000 marks string. Tests add 0x200 for LINE INPUT and bit 24 for
// a variable left unwritten.
constexpr uint32_t type_string = 0x40000000;
constexpr uint32_t type_int16 = 16;
constexpr uint32_t type_uint16 = 16 | 0x10000000;
constexpr uint32_t type_int64 = 64;
constexpr uint32_t type_uint64 = 64 | 0x10000000;
constexpr uint32_t type_single = 32 | 0x20000000;
constexpr uint32_t type_double = 64 | 0x20000000;
constexpr uint32_t type_extended = 256 | 0x20000000;

// ASCII control codes the line editor handles as editing keys.
const char backspace = 8, tab = 9, enter = 13;

// Equal head and tail bytes in the keyboard buffer mean the editor has taken every key struck so
// far.
bool buffer_empty() {
    return emu_load8(0x41A) == emu_load8(0x41C);
}

class LineInput : public TextScreen {
  protected:
    // The thread running input_statement. done turns true when it returns, and strings collects
    // every string made here so TearDown can free it.
    std::thread program;
    std::atomic<bool> done{false};
    std::vector<rt_str*> strings;

    // Clears key state and any stop request a previous test left, and starts with automatic
    // display on.
    void SetUp() override {
        TextScreen::SetUp();
        keyboard_reset_state();
        stop_program.store(0);
        auto_display.store(1);
    }
    // A still running INPUT is ended through stop_program before the join, so a failed test cannot
    // hang the suite.
    void TearDown() override {
        if (program.joinable()) {
            stop_program.store(1);
            program.join();
        }
        stop_program.store(0);
        auto_display.store(1);
        for (rt_str* s : strings)
            str_free(s);
        TextScreen::TearDown();
    }
    // Counts occupied image slots, so a test can check that the editor gave back the page copies
    // it took.
    static int32_t images_in_use() {
        int32_t n = 0;
        for (int32_t slot = 0; slot < img_slots_used; ++slot)
            n += img_in_use(slot) != nullptr;
        return n;
    }
    rt_str* string_var() {
        rt_str* s = str_new(0, false);
        strings.push_back(s);
        return s;
    }
    static std::string value(const rt_str* s) {
        return std::string(reinterpret_cast<const char*>(s->data), size_t(s->len));
    }
    // Slot k (1-based here) of the INPUT target list: its type code and the variable to store
    // into.
    void target(int k, uint32_t type, void* var) {
        input_types[k] = type;
        input_vars[k] = var;
    }
    // end_line is passed straight to input_statement. With 1, Enter moves the cursor to the next
    // row's column 1; with 0, the tests expect the cursor to stay just after the text.
    void start(int32_t count, int32_t end_line = 1) {
        done.store(false);
        program = std::thread([this, count, end_line] {
            input_statement(count, end_line);
            done.store(true);
        });
    }
    // Strikes one key once the editor has taken the previous one.
    static void key(int32_t code) {
        // Waiting for an empty buffer keeps keys from piling up ahead of the editor, so each one
        // is seen in order.
        ASSERT_TRUE(wait_until(buffer_empty));
        key_down_event(code);
        key_up_event(code);
    }
    static void keys(const std::string& text) {
        for (unsigned char c : text)
            key(c);
    }
    // On timeout the stop request forces input_statement to return, so the join below cannot
    // block.
    void finish() {
        if (!wait_until([this] { return done.load(); })) {
            ADD_FAILURE() << "input_statement did not return";
            stop_program.store(1);
        }
        program.join();
    }
    // One INPUT with one target: types the keys (which should end with Enter).
    void input_one(uint32_t type, void* var, const std::string& typed, int32_t end_line = 1) {
        target(1, type, var);
        start(1, end_line);
        keys(typed);
        finish();
    }
};

TEST_F(LineInput, typed_answer_is_stored_echoed_and_ends_the_line) {
    print("Do you want to take the stupid test? ");
    rt_str* answer = string_var();
    const int32_t images_before = images_in_use();
    input_one(type_string, answer, "yes\r");
    EXPECT_EQ(value(answer), "yes");
    EXPECT_EQ(row_text(1), "Do you want to take the stupid test? yes");
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 1);
    // The editor gives its two page copies back and restores what it changed.
    EXPECT_EQ(page()->cursor_show, 0);
    EXPECT_EQ(read_page.slot.load(), write_page.slot.load());
    EXPECT_EQ(images_in_use(), images_before) << "the snapshot and work images were not freed";
}

TEST_F(LineInput, editing_keys) {
    struct edit_case {
        const char* name;
        std::string typed;
        std::string stored;
    };
    // Tab pads to the next multiple of 8: after "abc" five spaces bring "d" to column 9. Backspace
    // on an empty line does nothing.
    const edit_case cases[] = {
        {"backspace", std::string("ab") + backspace + "c\r", "ac"},
        {"backspace on an empty line", std::string(1, backspace) + backspace + "x\r", "x"},
        {"tab after three characters", std::string("abc") + tab + "d\r", "abc     d"},
        {"tab at the start", std::string(1, tab) + "d\r", "        d"},
        {"bell and ignored controls", std::string("a\a\n\v\f") + "\x1c\x1d\x1e\x1f" + "b\r", "ab"},
        {"escape is a character", "a\x1b\r", "a\x1b"},
        {"spaces are kept", " yes \r", " yes "},
        {"enter at once", "\r", ""},
    };
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.name);
        rt_str* var = string_var();
        input_one(type_string, var, c.typed);
        EXPECT_EQ(value(var), c.stored);
    }
    // Extended keys (arrows, Delete, function keys) do nothing.
    rt_str* var = string_var();
    target(1, type_string, var);
    start(1);
    keys("ab");
    // These special codes, and character 127, leave the line unchanged: only "ab" and "c" are
    // stored.
    for (int32_t special : {100, 102, 101, 1, 108})
        special_key_event(special, 1), special_key_event(special, 0);
    character_key_event(127, 1, 0);
    character_key_event(127, 0, 0);
    keys("c\r");
    finish();
    EXPECT_EQ(value(var), "abc");
}

TEST_F(LineInput, refusals_for_each_target_type) {
    struct refusal_case {
        const char* name;
        uint32_t type;
        std::string typed;
        std::string screen; // what the line shows at Enter
    };
    // A key is refused when the text with it would be invalid. For example, "1.E5" keeps "1.",
    // refuses E, then takes 5, giving "1.5"; "012" keeps 0 and refuses both later digits.
    const refusal_case cases[] = {
        {"int16 past 32767", type_int16, "327678", "32767"},
        {"int16 32768", type_int16, "32768", "3276"},
        {"int16 leading zero", type_int16, "012", "0"},
        {"int16 letter", type_int16, "1x2", "12"},
        {"uint16 sign", type_uint16, "-5", "5"},
        {"int16 &H10000", type_int16, "&H10000", "&H1000"},
        {"single D exponent", type_single, "1.5D3", "1.53"},
        {"single 3.5E38", type_single, "3.5E38", "3.5E3"},
        {"single 1.E5", type_single, "1.E5", "1.5"},
        {"int64 past the limit", type_int64, "92233720368547758070", "9223372036854775807"},
        {"double two points", type_double, "1.2.3", "1.23"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        text_fresh_screen();
        // Sixteen zeroed bytes are large enough for any of these target types.
        uint8_t var[16] = {};
        // end_line 0 leaves the cursor right after the text, which the column check relies on.
        input_one(c.type, var, c.typed + "\r", 0);
        EXPECT_EQ(row_text(1), c.screen);
        EXPECT_EQ(cursor_column(), int(c.screen.size()) + 1);
    }
}

TEST_F(LineInput, stored_values_and_resets) {
    int16_t i16 = 99;
    input_one(type_int16, &i16, "-32768\r");
    EXPECT_EQ(i16, -32768);
    // &HFFFF is the all-ones bit pattern, which reads as -1 in int16_t. A bare Enter then stores
    // 0.
    input_one(type_int16, &i16, "&HFFFF\r");
    EXPECT_EQ(i16, -1);
    input_one(type_int16, &i16, "\r");
    EXPECT_EQ(i16, 0);
    float f = 0;
    input_one(type_single, &f, "3.4E38\r");
    EXPECT_FLOAT_EQ(f, 3.4e38f);
    double d = 0;
    input_one(type_double, &d, "-1.5d-3\r");
    EXPECT_DOUBLE_EQ(d, -1.5e-3);
    int64_t i64 = 0;
    input_one(type_int64, &i64, "-9223372036854775808\r");
    EXPECT_EQ(i64, INT64_MIN);

    // An extended real gets exactly its own bytes zeroed and written.
    struct {
        long double x;
        uint8_t guard[32];
    } ext;
    // Filling with 0xAB makes any write past the long double itself show up in guard.
    memset(&ext, 0xAB, sizeof ext);
    input_one(type_extended, &ext.x, "\r");
    EXPECT_EQ(ext.x, 0.0L);
    // 2.5E3000 is out of double range, so matching it exactly shows that the full extended value
    // was stored.
    input_one(type_extended, &ext.x, "2.5E3000\r");
    EXPECT_EQ(ext.x, 2.5E3000L);
    for (uint8_t g : ext.guard)
        EXPECT_EQ(g, 0xAB);

    // Bit 24: the variable is neither cleared nor written.
    int32_t untouched = 1234;
    // Type 32 with bit 24 set: the typed 77 is accepted on screen, but the variable keeps 1234.
    input_one(32 | 0x1000000, &untouched, "77\r");
    EXPECT_EQ(untouched, 1234);
}

TEST_F(LineInput, commas_quotes_and_line_mode) {
    rt_str* a = string_var();
    rt_str* b = string_var();
    target(1, type_string, a);
    target(2, type_string, b);
    start(2);
    // Two targets take the first two fields; a comma past the last target is refused, so "z" joins
    // "y" to make "yz".
    keys("x,y,z\r");
    finish();
    EXPECT_EQ(value(a), "x");
    EXPECT_EQ(value(b), "yz");

    rt_str* one = string_var();
    // With one target every comma is refused. Inside quotes a comma is kept, and the "x" after the
    // closing quote is refused; a quote inside a field is an ordinary character.
    input_one(type_string, one, "a,b\r");
    EXPECT_EQ(value(one), "ab");
    input_one(type_string, one, "\"a,b\"x\r");
    EXPECT_EQ(value(one), "a,b");
    input_one(type_string, one, "a\"b\r");
    EXPECT_EQ(value(one), "a\"b");

    // A quoted empty field, then the next field.
    target(1, type_string, a);
    target(2, type_string, b);
    start(2);
    keys("\"\",q\r");
    finish();
    EXPECT_EQ(value(a), "");
    EXPECT_EQ(value(b), "q");

    // LINE INPUT takes commas and quotes as they come.
    input_one(type_string | 0x200, one, "a,\"b\"\r");
    EXPECT_EQ(value(one), "a,\"b\"");

    // Numbers and strings mixed.
    int16_t n = 0;
    target(1, type_int16, &n);
    target(2, type_string, a);
    start(2);
    // The int16 field refuses "a", stores 12, and the comma moves on to the string field.
    keys("12a,b\r");
    finish();
    EXPECT_EQ(n, 12);
    EXPECT_EQ(value(a), "b");
}

TEST_F(LineInput, fixed_length_string_refuses_past_its_length) {
    uint8_t memory[3] = {'x', 'x', 'x'};
    // A fixed-length string over three bytes of caller memory. An empty answer fills it with
    // spaces, and "d" is refused once all three are filled.
    rt_str* fixed = str_fixed(memory, 3, false);
    strings.push_back(fixed);
    input_one(type_string, fixed, "\r");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 3), "   ");
    input_one(type_string, fixed, "abcd\r");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 3), "abc");
}

TEST_F(LineInput, backspace_after_a_wrap_redraws_from_the_start) {
    // Starting at column 78 of row 5, "abc" fills 78-80 and "d" wraps to row 6. Backspace redraws
    // from the start, leaving row 6 empty and the cursor at column 80 with a wrap pending.
    at(5, 78);
    rt_str* var = string_var();
    input_one(type_string, var, std::string("abcd") + backspace + "\r", 0);
    EXPECT_EQ(value(var), "abc");
    EXPECT_EQ(row_text(5).substr(77), "abc");
    EXPECT_EQ(row_text(6), "");
    EXPECT_EQ(cursor_row(), 5);
    EXPECT_EQ(cursor_column(), 80);
    EXPECT_EQ(page()->wrap_pending, 1);
}

TEST_F(LineInput, backspace_undoes_a_scroll) {
    fill_rows_with_letters();
    // From row 24 column 79, typing "abc" runs past the bottom and scrolls: row 1 then starts with
    // B. Backspace undoes the scroll, bringing back row 1's A and leaving "ab" at the end of row
    // 24.
    at(24, 79);
    rt_str* var = string_var();
    target(1, type_string, var);
    start(1, 0);
    keys("abc");
    ASSERT_TRUE(wait_until(buffer_empty));
    ASSERT_TRUE(wait_until([] { return char_at(1, 1) == 'B'; })) << "typing did not scroll";
    keys(std::string(1, backspace) + "\r");
    finish();
    EXPECT_EQ(char_at(1, 1), 'A');
    EXPECT_EQ(row_text(24).substr(78), "ab");
    EXPECT_EQ(char_at(25, 1), 'Y');
}

TEST_F(LineInput, line_length_limit) {
    rt_str* var = string_var();
    target(1, type_string, var);
    start(1);
    // 256 keys are struck, but the line holds 255, so the last one is refused. Index 254 holds 'a'
    // + 254 % 26.
    for (int i = 0; i < 256; ++i)
        key('a' + i % 26);
    key(enter);
    finish();
    ASSERT_EQ(var->len, 255);
    EXPECT_EQ(var->data[254], 'a' + 254 % 26);
}

TEST_F(LineInput, stop_request_ends_the_wait) {
    rt_str* var = string_var();
    target(1, type_string, var);
    start(1);
    keys("ab");
    ASSERT_TRUE(wait_until(buffer_empty));
    // A stop request ends the wait, and the text typed so far is still stored in the variable.
    stop_program.store(1);
    ASSERT_TRUE(wait_until([this] { return done.load(); }, 1000));
    program.join();
    stop_program.store(0);
    EXPECT_EQ(value(var), "ab");
}

TEST_F(LineInput, automatic_display_is_handed_back_when_it_was_off) {
    // INPUT turns automatic display on while it edits. After Enter it sets the value to all ones
    // and waits for the frame builder to store 0 before returning.
    auto_display.store(0);
    rt_str* var = string_var();
    target(1, type_string, var);
    start(1);
    keys("k");
    EXPECT_TRUE(wait_until([] { return auto_display.load() == 1; }));
    key(enter);
    // Play the frame builder: it shows the final line once and switches automatic display off.
    ASSERT_TRUE(wait_until([] { return auto_display.load() == uint32_t(-1); }));
    EXPECT_FALSE(done.load());
    auto_display.store(0);
    finish();
    EXPECT_EQ(auto_display.load(), 0u);
}

// The same hand-back with the window hidden: the real frame builder draws nothing then, but it
// must still turn automatic display off, or INPUT would wait for it for ever.
TEST_F(LineInput, automatic_display_is_handed_back_while_the_window_is_hidden) {
    auto_display.store(0);
    screen_hidden.store(1);
    std::atomic<bool> builder_stop{false};
    // The timer thread's part: build while automatic display is on (or being switched off).
    std::thread builder([&builder_stop] {
        while (!builder_stop.load()) {
            if (auto_display.load() != 0) build_frame();
            sleep_ms(1);
        }
    });
    rt_str* var = string_var();
    target(1, type_string, var);
    start(1);
    keys("k");
    key(enter);
    finish();
    builder_stop.store(true);
    builder.join();
    screen_hidden.store(0);
    EXPECT_EQ(value(var), "k");
    EXPECT_EQ(auto_display.load(), 0u);
}

TEST_F(LineInput, pending_error_makes_input_do_nothing) {
    rt_str* var = string_var();
    str_assign(var, str_from_text("old", 3));
    // With an error already pending, input_statement returns at once, leaves the variable as it
    // was and leaves the error pending, even with a count of 0.
    pending_error.store(5);
    target(1, type_string, var);
    input_statement(1, 1);
    EXPECT_EQ(value(var), "old");
    EXPECT_EQ(take_error(), 5);
    input_statement(0, 1);
    EXPECT_EQ(take_error(), 5);
}

TEST_F(LineInput, graphics_page_cursor_is_drawn_and_erased) {
    // Graphics screen 12, where the editor draws its cursor as pixels, which pixel() can read
    // back.
    screen(12);
    rt_str* var = string_var();
    target(1, type_string, var);
    start(1, 0);
    keys("ab");
    // The cursor block sits at column 3 of row 1: pixels 16-23, rows 0-15, in colour 15.
    EXPECT_TRUE(wait_until([this] { return pixel(16, 0) == 15 && pixel(23, 15) == 15; }));
    key(enter);
    finish();
    // After Enter the cursor block is erased to colour 0.
    EXPECT_EQ(pixel(16, 0), 0u);
    EXPECT_EQ(pixel(23, 15), 0u);
    EXPECT_EQ(value(var), "ab");
}

// ---- The number rules, text by text ---------------------------------------------------------

struct number_case {
    uint32_t type;
    const char* text;
    bool accepted;
};

TEST(InputNumbers, accepted_texts_by_target_type) {
    // Texts are judged as partial input: "", "-", "&", "&H", "1.5E" and "1.5E-" are accepted
    // because more keys may follow. For int16, 32767 and -32768 are accepted while 32768 and "01"
    // are refused; for single, "1.23456789" (nine digits) and "1E39" are refused.
    const number_case cases[] = {
        {type_int16, "", true},
        {type_int16, "-", true},
        {type_int16, "32767", true},
        {type_int16, "32768", false},
        {type_int16, "-32768", true},
        {type_int16, "-32769", false},
        {type_int16, "0", true},
        {type_int16, "-0", true},
        {type_int16, "01", false},
        {type_int16, "--1", false},
        {type_int16, "1-", false},
        {type_int16, "&", true},
        {type_int16, "&H", true},
        {type_int16, "&HFFFF", true},
        {type_int16, "&hffff", true},
        {type_int16, "&H10000", false},
        {type_int16, "&H0FFFF", false},
        {type_int16, "&O177777", true},
        {type_int16, "&O200000", false},
        {type_int16, "&HG", false},
        {type_int16, "&X1", false},
        {type_uint16, "65535", true},
        {type_uint16, "65536", false},
        {type_uint16, "-1", false},
        {8, "127", true},
        {8, "128", false},
        {8, "-128", true},
        {32, "2147483647", true},
        {32, "2147483648", false},
        {32, "-2147483648", true},
        {32 | 0x10000000, "4294967295", true},
        {32 | 0x10000000, "4294967296", false},
        {32, "12345678901", false},
        {type_int64, "999999999999999999", true},
        {type_int64, "9223372036854775807", true},
        {type_int64, "9223372036854775808", false},
        {type_int64, "-9223372036854775808", true},
        {type_int64, "-9223372036854775809", false},
        {type_int64, "10000000000000000000", false},
        {type_int64, "&HFFFFFFFFFFFFFFFF", true},
        {type_int64, "&H1FFFFFFFFFFFFFFFF", false},
        {type_int64, "&O1777777777777777777777", true},
        {type_int64, "&O2777777777777777777777", false},
        {type_uint64, "18446744073709551615", true},
        {type_uint64, "18446744073709551616", false},
        {type_single, "1.5E", true},
        {type_single, "1.5E-", true},
        {type_single, "1.5E+3", true},
        {type_single, "1.5E03", false},
        {type_single, "1.5D3", false},
        {type_double, "1.5D3", true},
        {type_single, "E5", false},
        {type_single, "-E5", false},
        {type_single, "1.E5", false},
        {type_single, "0.0E5", false},
        {type_single, ".", true},
        {type_single, "-.5", true},
        {type_single, "0", true},
        {type_single, "0.25", true},
        {type_single, "00", false},
        {type_single, "05", false},
        {type_single, "3.4E38", true},
        {type_single, "3.5E38", false},
        {type_single, "3402823E32", true},
        {type_single, "3402824E32", false},
        {type_single, "1E39", false},
        {type_single, "1.4E-45", false},
        {type_single, "1.5E-45", true},
        {type_single, "1E-46", false},
        {type_single, "1.2345678", true},
        {type_single, "1.23456789", false},
        {type_single, "0.12345678", true},
        {type_single, "0.000012345678", true},
        {type_single, "12345678901234567890", true},
        {type_single, "1.0", true},
        {type_double, "1.7976931E308", true},
        {type_double, "1.7976932E308", false},
        {type_double, "4.9406564E-324", true},
        {type_double, "4.9E-324", false},
        {type_double, "1.234567890123456", true},
        {type_double, "1.2345678901234567", false},
        {type_extended, "1E4000", true},
        {type_extended, "1.5D3", true},
        {type_single, "&H10", true},
        {type_single, "&Hx", false},
        {type_single, "1,5", false},
        {type_single, "1 ", false},
    };
    for (const number_case& c : cases) {
        uint8_t var[16] = {};
        EXPECT_EQ(input_number_accept(c.type, var, reinterpret_cast<const uint8_t*>(c.text),
                                      int32_t(strlen(c.text))),
                  c.accepted)
            << c.text << " for type " << std::hex << c.type;
    }
}

TEST(InputNumbers, prefixed_numbers) {
    struct prefixed_case {
        const char* text;
        int32_t result;
        uint64_t value;
    };
    // An empty text and "&" report prefixed_hex with value 0, and "12" reports prefixed_none.
    // "&O18" is invalid because 8 is not an octal digit, and hex above 64 bits is invalid.
    const prefixed_case cases[] = {
        {"", prefixed_hex, 0},
        {"&", prefixed_hex, 0},
        {"12", prefixed_none, 0},
        {"&Q1", prefixed_none, 0},
        {"&H", prefixed_hex, 0},
        {"&HfF", prefixed_hex, 255},
        {"&o17", prefixed_octal, 15},
        {"&O18", prefixed_invalid, 0},
        {"&HFFFFFFFFFFFFFFFF", prefixed_hex, UINT64_MAX},
        {"&H1FFFFFFFFFFFFFFFF", prefixed_invalid, 0},
        {"&O1777777777777777777777", prefixed_octal, UINT64_MAX},
        {"&O2000000000000000000000", prefixed_invalid, 0},
    };
    for (const prefixed_case& c : cases) {
        uint64_t value = 99;
        EXPECT_EQ(parse_prefixed_number(reinterpret_cast<const uint8_t*>(c.text),
                                        int32_t(strlen(c.text)), &value),
                  c.result)
            << c.text;
        // Only a positive result promises a value, so the stored value is checked only then.
        if (c.result > 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace

// The function-key line on the bottom row of page 0, KEY LIST and KEY n, text, read back from the
// page's cells and pixels.
#include "runtime/core/event_traps.h"
#include "runtime/input/key_events.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/key_line.h"
#include "test_text_fixture.h"

#include <cstring>

namespace {

// These are bits for screen_statement's last argument; the tests combine them with |.
constexpr uint32_t pass_mode = 1, pass_active = 4, pass_visual = 8;

// Each test starts with the key line and the keyboard reset. on_key_table is saved and restored
// because defining a user key writes its scan code and flags into that table.
class key_line : public TextScreen {
  protected:
    on_key_row saved_rows[on_key_rows] = {};
    void SetUp() override {
        TextScreen::SetUp();
        key_line_reset();
        keyboard_reset_state();
        memcpy(saved_rows, on_key_table, sizeof saved_rows);
    }
    void TearDown() override {
        memcpy(on_key_table, saved_rows, sizeof saved_rows);
        keyboard_reset_state();
        key_line_reset();
        TextScreen::TearDown();
    }
    static void define(int32_t n, const std::string& text) {
        key_define_statement(n, str_from_text(text.data(), int32_t(text.size())));
    }
    // Row 25 of page 0 as characters, whatever the write page is.
    static std::string bottom_row() {
        // A cell's low byte is the character and its high byte the attribute. On 80x25, the bottom
        // row starts at index 24*80 = 1920.
        const img_rec* p = img_at(page_table[0]);
        std::string s;
        for (int c = 0; c < p->width; c++)
            s += char(uint8_t(cell_load(p->data, size_t(p->height - 1) * p->width + size_t(c))));
        return s;
    }
    // The column is 1-based, so column 1 reads cell index 1920 on an 80x25 page.
    static uint8_t bottom_attr(int column) {
        const img_rec* p = img_at(page_table[0]);
        return uint8_t(cell_load(p->data, size_t(p->height - 1) * p->width + size_t(column - 1)) >>
                       8);
    }
};

// This pads s with blanks to n characters; for example, "10" padded to 8 becomes "10" followed by
// six blanks.
std::string pad(const std::string& s, size_t n) {
    return s + std::string(n - s.size(), ' ');
}

// Ten 8-column slots fill the 80 columns. The cursor stays where printing "ab" from column 7 left
// it, column 9. The attribute is background 1 times 16 plus foreground 14, which is 30, or 0x1E.
TEST_F(key_line, key_on_shows_the_numbers_and_leaves_the_cursor_and_colours_alone) {
    color_statement(14, 1, 0, 3);
    locate_statement(3, 7, 0, 0, 0, 3);
    print("ab");
    key_on_statement();
    std::string expected;
    for (int i = 1; i <= 10; i++)
        expected += pad(std::to_string(i), 8);
    EXPECT_EQ(bottom_row(), expected);
    EXPECT_EQ(page()->cursor_y, 3);
    EXPECT_EQ(page()->cursor_x, 9);
    EXPECT_EQ(page()->color, 14u);
    EXPECT_EQ(page()->background_color, 1u);
    // The numbers take the program's colours; the cleared row does too.
    EXPECT_EQ(bottom_attr(1), 0x1E);
    EXPECT_EQ(bottom_attr(2), 0x1E);
}

// Each 8-column slot holds the key number, then text up to the slot's seventh column, then a
// blank. Key 10's two digits leave it five text columns. Key 4's slot starts at column 3*8 + 1 =
// 25. A carriage return in the text shows as byte 0x1B and byte 7 shows as 0x0E.
TEST_F(key_line, soft_key_texts_show_in_reverse_video_cut_to_their_slot) {
    struct text_case {
        int32_t key;
        std::string text;
        int column;        // where the label starts
        std::string shown; // the label's columns up to the next slot
    };
    const text_case cases[] = {
        {1, "LIST", 1, "1LIST   "},
        {1, "ABCDEFGHIJKLMNO", 1, "1ABCDEF "}, // 15 bytes: the first 6 show
        {10, "ABCDEFGHIJKLMNO", 73, "10ABCDE "},
        {4, std::string("A\rB\x07", 4), 25,
         "4A\x1B"
         "B\x0E   "},
    };
    for (const text_case& c : cases) {
        keyboard_reset_state();
        key_line_reset();
        define(c.key, c.text);
        key_on_statement();
        EXPECT_EQ(bottom_row().substr(size_t(c.column - 1), 8), c.shown) << c.text;
        const int number_width = c.key >= 10 ? 2 : 1;
        for (int k = 0; k < 8; ++k) {
            const int column = c.column + k;
            const bool text_column = k >= number_width && k < 7;
            // Only the text columns are in reverse video, 0x70. The number and the trailing blank
            // keep 0x07.
            EXPECT_EQ(bottom_attr(column), text_column ? 0x70 : 0x07) << c.text << " " << column;
        }
    }
    EXPECT_EQ(take_error(), 0);
}

// The number at column 9 takes the program's colours, 4*16 + 15 = 0x4F. The reverse-video text at
// column 10 shows as 0x07 rather than inverting those colours.
TEST_F(key_line, reverse_video_on_a_coloured_background_is_grey_on_black) {
    color_statement(15, 4, 0, 3);
    define(2, "RUN");
    key_on_statement();
    EXPECT_EQ(bottom_attr(10), 0x07);
    EXPECT_EQ(bottom_attr(9), 0x4F);
}

// Refusing the 16-byte text must keep the earlier "ABC", so soft_key_copy still returns 3. Keys
// 15, 20 and 31 are accepted elsewhere, but 0, 11 to 14, 32, 40 and -1 are refused.
TEST_F(key_line, a_text_of_sixteen_bytes_and_slots_without_a_text_are_refused) {
    define(1, "ABC");
    define(1, "0123456789ABCDEF");
    EXPECT_EQ(take_error(), error_illegal_function_call);
    uint8_t text[16] = {};
    EXPECT_EQ(soft_key_copy(1, text, 16), 3);
    for (int32_t n : {0, 11, 12, 13, 14, 32, 40, -1}) {
        define(n, "X");
        EXPECT_EQ(take_error(), error_illegal_function_call) << n;
    }
}

// The row is drawn only when the line changes state or a full CLS requests a redraw. The sequence
// is: a second KEY ON keeps "XYZ", CLS 1 and CLS 2 leave row 25, CLS with no type redraws, and KEY
// OFF blanks the row once.
TEST_F(key_line, on_and_off_draw_once_and_a_redraw_request_draws_again) {
    key_on_statement();
    locate_statement(25, 1, 0, 0, 0, 3);
    print("XYZ");
    key_on_statement(); // already on: nothing drawn
    EXPECT_EQ(bottom_row().substr(0, 3), "XYZ");
    cls_statement(1, 0, cls_type_given); // only moves the cursor on a text screen
    EXPECT_EQ(bottom_row().substr(0, 3), "XYZ");
    cls_statement(2, 0, cls_type_given); // the scrolling region only
    EXPECT_EQ(bottom_row().substr(0, 3), "XYZ");
    cls_statement(0, 0, 0);
    EXPECT_EQ(bottom_row().substr(0, 8), "1       ");
    key_off_statement();
    EXPECT_EQ(bottom_row(), std::string(80, ' '));
    locate_statement(25, 1, 0, 0, 0, 3);
    print("KEPT");
    key_off_statement(); // already off
    EXPECT_EQ(bottom_row().substr(0, 4), "KEPT");
    cls_statement(0, 0, cls_type_given); // the line is off: a redraw draws nothing
    EXPECT_EQ(bottom_row(), std::string(80, ' '));
}

// On 40 columns, slot 1 shows its text and slots 2 to 5 show only their numbers. Changing the mode
// through screen_statement draws the line again in the new shape.
TEST_F(key_line, screen_and_width_redraw_the_line_in_their_new_shape) {
    define(1, "LOAD");
    key_on_statement();
    width_statement(0, 40, 0, 1);
    std::string expected = "1LOAD   ";
    for (int i = 2; i <= 5; i++)
        expected += pad(std::to_string(i), 8);
    EXPECT_EQ(bottom_row(), expected); // five slots of 8 on 40 columns
    screen_statement(0, 0, 0, 0, 0, pass_mode);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(bottom_row().substr(0, 9), "1LOAD   2");
}

// Page 1 becomes both active and visual. The line still goes to page 0, and the write page and its
// cursor (column 10 after printing nine characters) are untouched.
TEST_F(key_line, the_line_goes_on_page_0_while_the_program_writes_elsewhere) {
    screen_statement(0, 0, 1, 0, 0, pass_active | pass_visual);
    ASSERT_EQ(take_error(), 0);
    const int32_t page1 = write_page_handle();
    print("on page 1");
    key_on_statement();
    EXPECT_EQ(write_page_handle(), page1);
    EXPECT_EQ(bottom_row().substr(0, 9), "1       2");
    EXPECT_EQ(page()->cursor_x, 10);
    EXPECT_EQ(row_text(25), "");
}

// Mode 12 here is 640x480, so the last 16-pixel text row covers y = 464 to 479. The x range from
// 16*8 = 128 to 151 covers text columns 17 to 19.
TEST_F(key_line, on_a_graphics_screen_the_labels_are_drawn_in_the_last_text_row) {
    define(3, "ZZ");
    screen_statement(12, 0, 0, 0, 0, pass_mode);
    key_on_statement();
    const img_rec* p = img_at(page_table[0]);
    ASSERT_FALSE(p->text);
    // Lit pixels in the last 16-pixel row, under the label of F3 (columns 17-23) and nowhere
    // above it.
    auto lit = [&](int x1, int x2, int y1, int y2) {
        int n = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                n += pixel_load8(p->data, size_t(y) * p->width + size_t(x)) != 0;
        return n;
    };
    EXPECT_GT(lit(16 * 8, 19 * 8 - 1, 464, 479), 0);
    EXPECT_EQ(lit(0, 639, 0, 463), 0);
    // KEY OFF must clear the label's pixels, not just stop drawing.
    key_off_statement();
    EXPECT_EQ(lit(0, 639, 464, 479), 0);
}

// The listing starts on row 1 with one key per row, so the cursor ends on row 13. The carriage
// return in key 2's text does not appear in its row.
TEST_F(key_line, key_list_prints_every_key_with_its_text) {
    define(2, std::string("RUN\r", 4));
    define(31, "F12TEXT");
    key_list_statement();
    const char* expected[] = {"F1", "F2  RUN", "F3", "F4",  "F5",  "F6",
                              "F7", "F8",      "F9", "F10", "F11", "F12 F12TEXT"};
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(row_text(i + 1), expected[i]) << i;
    // The labels end in blanks: two after F1 to F9, one after F10 to F12.
    EXPECT_EQ(char_at(1, 3), ' ');
    EXPECT_EQ(page()->cursor_y, 13);
}

// A user key's last text byte becomes its scan code, and the bytes before it are ORed into its
// flags; for example, 0x01 | 0x02 | 0x40 = 0x43. An empty text sets the scan code to 0 but leaves
// the flags as they were.
TEST_F(key_line, user_trap_keys_take_their_scan_code_and_flags_from_the_text) {
    define(15, std::string("\x04\x1E", 2));
    EXPECT_EQ(on_key_table[15].user_scan_code, 0x1E);
    EXPECT_EQ(on_key_table[15].user_flags, 0x04);
    define(20, std::string("\x01\x02\x40\x3B", 4));
    EXPECT_EQ(on_key_table[20].user_scan_code, 0x3B);
    EXPECT_EQ(on_key_table[20].user_flags, 0x43);
    define(15, "");
    EXPECT_EQ(on_key_table[15].user_scan_code, 0);
    EXPECT_EQ(on_key_table[15].user_flags, 0x04);
    EXPECT_EQ(take_error(), 0);
}

} // namespace

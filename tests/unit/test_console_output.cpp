// PRINT to the console image: the same statements printed on the screen and on the console give
// the same lines (the console keeps its column through wraps, held last columns, TAB, comma
// zones, the pre-check, TAB( and SPC(), and the stream-only cases: control codes as glyphs,
// LOCATE's column, CLS.
#include "runtime/platform/console_io.h"
#include "runtime/screen/clear.h"
#include "runtime/screen/console_output.h"
#include "test_capture_stdout.h"
#include "test_text_fixture.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <vector>

namespace {

// Runs the same PRINT statements on a text screen and on an 80×25 console image, and compares what
// each shows.
class ConsoleOutput : public TextScreen {
  protected:
    int32_t screen_handle = 0;
    int32_t console_handle = 0;
    // Each test starts with its own pair of screen and console.
    void SetUp() override {
        TextScreen::SetUp();
        fresh();
    }
    // A fresh start-up screen beside a fresh console image.
    void fresh() {
        // The start-up screen's write page is kept so that on_console can return to it.
        text_fresh_screen();
        screen_handle = write_page_handle();
        console_handle = create_image(80, 25, 0, 0);
        // The console is expected as a negative handle; since this ASSERT is in a void helper, a
        // failure leaves only fresh, not the test.
        ASSERT_LT(console_handle, 0);
        // img_at takes the positive index; the console flag makes writes to this image go to
        // standard output, which on_console captures.
        img_at(-console_handle)->console = 1;
    }
    // What running the statements on the console writes to standard output.
    std::string on_console(const std::function<void()>& statements) {
        // The statements run with the console as the write page, and the flush inside the capture
        // makes all buffered output land in the captured text.
        set_write_page(console_handle);
        const std::string out = capture_stdout("console_output.txt", [&] {
            statements();
            console_out_flush();
        });
        set_write_page(screen_handle);
        return out;
    }
    // The screen's first rows after the same statements, as lines.
    std::string on_screen(const std::function<void()>& statements, int rows) {
        statements();
        std::string text;
        for (int r = 1; r <= rows; r++)
            text += row_text(r) + "\n";
        return text;
    }
};

// Cuts each line after its last non-blank; a blank line gives npos + 1 = 0 and so becomes empty.
std::string without_trailing_blanks(const std::string& text) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line))
        out += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    return out;
}

// The fit check comes before the print, as for a PRINT item, so an item too long for the rest of
// the line moves to a new line first.
void item(const std::string& text) {
    rt_str* s = str_from_text(text.data(), int32_t(text.size()));
    print_fit_check(s);
    print_string(s, 0);
}

// Printing the empty string with flag 1 only ends the line.
void line_end() {
    print_string(empty_string, 1);
}

struct statements_case {
    const char* name;
    std::function<void()> run;
};

TEST_F(ConsoleOutput, KeepsTheColumnsOfTheScreen) {
    const std::string full(80, '=');
    const std::vector<statements_case> cases = {
        {"81 characters wrap after the 80th", [] { item(std::string(81, 'a')), line_end(); }},
        {"a full line and its line end end one line",
         [&] { item(full), line_end(), item("next"), line_end(); }},
        {"a held full line moves the next item down", [&] { item(full), item("b"), line_end(); }},
        {"TAB characters stop at multiples of 8", [] { item("ab\tc\t\td"), line_end(); }},
        {"comma zones and the last zone",
         [] {
             item("x");
             // Six zone jumps after "x", so the last items reach the final zone of the 80 columns.
             for (int i = 0; i < 6; i++)
                 print_next_zone(), item("12345");
             line_end();
         }},
        {"an item that does not fit starts a new line",
         [] { item(std::string(75, '.')), item("0123456789"), line_end(); }},
        {"TAB( and SPC(",
         [] {
             item("x"), print_tab_to(10), item("y"), print_spc(3), item("z");
             // TAB( to a column already passed, SPC( past the width and TAB( beyond 80, where both
             // images must agree.
             print_tab_to(5), item("w"), print_spc(83), item("v"), print_tab_to(85), item("u");
             line_end();
         }},
        {"carriage return and line feed each end a line", [] { item("a\r\nb"), line_end(); }},
    };
    // fresh() for each case, so both images start at row 1, column 1 with no state from the case
    // before.
    for (const statements_case& c : cases) {
        fresh();
        const std::string console = on_console(c.run);
        // The number of lines the console wrote decides how many screen rows are compared.
        const int lines = int(std::count(console.begin(), console.end(), '\n'));
        EXPECT_EQ(without_trailing_blanks(console), on_screen(c.run, lines)) << c.name;
        EXPECT_EQ(take_error(), 0) << c.name;
    }
}

TEST_F(ConsoleOutput, StreamOnlyCases) {
    EXPECT_EQ(on_console([] {
                  // With control_chars_off set, the CR is written as a byte and does not end the
                  // line; it is reset before the line end.
                  control_chars_off = 1;
                  item("a\rb");
                  control_chars_off = 0;
                  line_end();
              }),
              "a\rb\n");
    EXPECT_EQ(on_console([] {
                  item("ab");
                  // Column 6 after "ab" pads with three blanks; then column 3 lies behind the
                  // column reached, so the console starts a new line and pads two blanks before
                  // "d".
                  locate_statement(0, 6, 0, 0, 0, 2);
                  item("c");
                  locate_statement(0, 3, 0, 0, 0, 2);
                  item("d");
                  line_end();
              }),
              "ab   c\n  d\n");
    EXPECT_EQ(on_console([] {
                  item("ab");
                  // The first CLS ends the part line "ab"; the second finds the line empty and
                  // writes nothing.
                  cls_statement(0, 0, 0);
                  cls_statement(0, 0, 0);
                  item("c");
                  line_end();
              }),
              "ab\nc\n");
    EXPECT_EQ(on_console([] {
                  // Column 81 is past the console's 80 columns, so nothing is printed, not even
                  // the "x" after it.
                  locate_statement(0, 81, 0, 0, 0, 2);
                  item("x");
              }),
              "");
    EXPECT_EQ(take_error(), error_illegal_function_call) << "LOCATE beyond the console's width";
}

} // namespace

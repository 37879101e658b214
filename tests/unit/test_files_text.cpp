// PRINT #, LINE INPUT # and INPUT # of strings: bytes written, zones, line ends and Ctrl+Z.
#include "runtime/files/file_position.h"
#include "runtime/files/text_files.h"
#include "test_files_fixture.h"

#include <vector>

namespace {

using FilesText = FilesTest;

// One PRINT # item: its text and the three flags passed as they are to print_to_file, namely a
// blank separator, a comma that moves to the next zone, and a line end.
struct print_item {
    const char* text;
    int32_t blank, zone, newline;
};

// Copies len bytes, so a zero byte inside the text is kept.
std::string text_of_var(const rt_str* s) {
    return std::string(reinterpret_cast<const char*>(s->data), size_t(s->len));
}

// Zones are 14 columns wide. AB ends at column 3, so a comma pads 12 blanks to column 15. An item
// that leaves the column on a zone start still moves a whole zone, 14 blanks. CR inside an item
// sets the column back to 1; LF does not.
TEST_F(FilesText, PrintWritesItemsZonesAndLineEnds) {
    struct Case {
        const char* what;
        std::vector<print_item> items;
        std::string bytes;
    };
    const Case cases[] = {
        {"item and newline", {{"A", 0, 0, 1}}, "A\r\n"},
        {"comma after AB",
         {{"AB", 0, 1, 0}, {"C", 0, 0, 1}},
         "AB" + std::string(12, ' ') + "C\r\n"},
        {"empty item at column 15",
         {{"AB", 0, 1, 0}, {"", 0, 1, 0}, {"x", 0, 0, 1}},
         "AB" + std::string(12, ' ') + std::string(14, ' ') + "x\r\n"},
        {"item filling its zone moves a whole zone",
         {{"ABCDEFGHIJKLMN", 0, 1, 0}, {"z", 0, 0, 1}},
         "ABCDEFGHIJKLMN" + std::string(14, ' ') + "z\r\n"},
        {"blank separator", {{"A", 1, 0, 0}, {"B", 0, 0, 1}}, "A B\r\n"},
        {"CR inside an item restarts the column",
         {{"xyz\r", 0, 1, 0}, {"q", 0, 0, 1}},
         "xyz\r" + std::string(14, ' ') + "q\r\n"},
        {"LF inside an item keeps the column",
         {{"ab\n", 0, 1, 0}, {"q", 0, 0, 0}},
         "ab\n" + std::string(12, ' ') + "q"},
    };
    for (const Case& c : cases) {
        // Each case reopens the file for output and compares the whole file, so one case's output
        // never reaches the next.
        ASSERT_EQ(open_as("out.txt", open_output, 1), 0) << c.what;
        for (const print_item& item : c.items)
            print_to_file(1, name_of(item.text), item.blank, item.zone, item.newline);
        EXPECT_EQ(take_error(), 0) << c.what;
        close_statement(1, 1);
        EXPECT_EQ(read_whole_file("out.txt"), c.bytes) << c.what;
    }
}

// Error 54 for a file open in another mode, 52 for a number that is not open, and 75 for output to
// a file opened with ACCESS READ.
TEST_F(FilesText, PrintToAFileNotOpenForOutput) {
    write_whole_file("in.txt", "x");
    ASSERT_EQ(open_as("in.txt", open_input, 1), 0);
    print_to_file(1, name_of("A"), 0, 0, 1);
    EXPECT_EQ(take_error(), 54);
    print_to_file(2, name_of("A"), 0, 0, 1);
    EXPECT_EQ(take_error(), 52);
    ASSERT_EQ(open_as("in.txt", open_output, 3, -1, 2), 0); // ACCESS READ
    print_to_file(3, name_of("A"), 0, 0, 1);
    EXPECT_EQ(take_error(), 75);
}

// Reads every line until error 62; gives the lines read.
std::vector<std::string> all_lines(int32_t number) {
    std::vector<std::string> lines;
    rt_str* var = str_new(0, false);
    // At most 100 reads are made, so a reader that never reaches error 62 cannot hang the test.
    // Errors other than 62 are not checked, and the variable is still recorded.
    for (int i = 0; i < 100; i++) {
        line_input_statement(number, var);
        if (take_error() == 62) break;
        lines.push_back(text_of_var(var));
    }
    str_free(var);
    return lines;
}

// CR LF, LF CR, a lone CR or a lone LF each end one line, but CR CR and LF LF are two ends. The
// strings are split after \x1a so the hex escape does not swallow the next letter, and they are
// built with lengths so bytes after a zero stay.
TEST_F(FilesText, LineInputOverEveryLineEnd) {
    using lines = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string bytes;
        lines expected;
    };
    const Case cases[] = {
        {"CR LF then a last line without end", "AB\r\nC", {"AB", "C"}},
        {"LF CR is one end", "a\n\rb\n\r", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"lone LF", "a\nb\n", {"a", "b"}},
        {"CR CR is two ends", "a\r\rb", {"a", "", "b"}},
        {"LF LF is two ends", "a\n\nb", {"a", "", "b"}},
        {"CR LF LF", "a\r\n\nb", {"a", "", "b"}},
        {"CR LF CR LF", "a\r\n\r\nb", {"a", "", "b"}},
        {"Ctrl+Z ends the file",
         std::string("a\r\nb\x1a"
                     "c\r\n",
                     8),
         {"a", "b"}},
        {"Ctrl+Z at a line start",
         std::string("a\r\n\x1a"
                     "b",
                     5),
         {"a"}},
        {"empty file", "", {}},
        {"a zero byte is data", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
    };
    for (const Case& c : cases) {
        write_whole_file("in.txt", c.bytes);
        ASSERT_EQ(open_as("in.txt", open_input, 1), 0) << c.what;
        EXPECT_EQ(all_lines(1), c.expected) << c.what;
        // After the last line EOF gives -1, true.
        EXPECT_EQ(eof_function(1), -1) << c.what;
        close_statement(1, 1);
    }
}

// Reading stops before the Ctrl+Z: the position stays at 2, the two bytes read, and the end flag
// is set, so the Ctrl+Z is never consumed.
TEST_F(FilesText, CtrlZStaysUnderThePosition) {
    write_whole_file("in.txt", std::string("ab\x1a"
                                           "cd",
                                           5));
    ASSERT_EQ(open_as("in.txt", open_input, 1), 0);
    all_lines(1);
    EXPECT_EQ(file_tell(file_index_of(1)), 2);
    EXPECT_EQ(file_eof_flag(file_index_of(1)), 1);
}

// At the end, LINE INPUT # gives error 62 and empties the variable rather than keeping its old
// text.
TEST_F(FilesText, LineInputAtTheEndLeavesAnEmptyVariable) {
    write_whole_file("in.txt", "");
    ASSERT_EQ(open_as("in.txt", open_input, 1), 0);
    rt_str* var = str_new(0, false);
    str_assign(var, name_of("before"));
    line_input_statement(1, var);
    EXPECT_EQ(take_error(), 62);
    EXPECT_EQ(var->len, 0);
    str_free(var);
}

// Reads INPUT # fields until error 62.
std::vector<std::string> all_fields(int32_t number) {
    std::vector<std::string> fields;
    rt_str* var = str_new(0, false);
    // Uses the same cap of 100 reads as all_lines.
    for (int i = 0; i < 100; i++) {
        input_string_field(number, var);
        if (take_error() == 62) break;
        fields.push_back(text_of_var(var));
    }
    str_free(var);
    return fields;
}

// Quoted fields keep commas and line ends, and run to the end when unclosed. Text after a closing
// quote, up to the next comma, is skipped. Leading blanks and tabs are skipped and trailing ones
// dropped. CR LF, LF and CR separate fields like commas.
TEST_F(FilesText, InputFieldsQuotedAndPlain) {
    using fields = std::vector<std::string>;
    struct Case {
        const char* what;
        std::string bytes;
        fields expected;
    };
    const Case cases[] = {
        {"quoted field with comma and trailing junk", "\"x, y\" , z", {"x, y", "z"}},
        {"leading blanks and tabs skipped, trailing dropped", " \t a b \t,c  \r\n", {"a b", "c"}},
        {"fields across lines", "a,b\r\nc\nd\re", {"a", "b", "c", "d", "e"}},
        {"quoted field keeps line ends", "\"one\r\ntwo\",3", {"one\r\ntwo", "3"}},
        {"unterminated quote reads to the end", "\"abc", {"abc"}},
        {"empty fields", ",,x", {"", "", "x"}},
        {"Ctrl+Z ends a field",
         std::string("ab\x1a"
                     ",cd",
                     6),
         {"ab"}},
        {"text after the closing quote is skipped", "\"a\"bc,d", {"a", "d"}},
    };
    for (const Case& c : cases) {
        write_whole_file("in.txt", c.bytes);
        ASSERT_EQ(open_as("in.txt", open_input, 1), 0) << c.what;
        EXPECT_EQ(all_fields(1), c.expected) << c.what;
        close_statement(1, 1);
    }
}

// Both kinds of read give 54 on a file open for output, and 52 on a number that is not open.
TEST_F(FilesText, InputFromAFileNotOpenForInput) {
    rt_str* var = str_new(0, false);
    ASSERT_EQ(open_as("o.txt", open_output, 1), 0);
    input_string_field(1, var);
    EXPECT_EQ(take_error(), 54);
    line_input_statement(1, var);
    EXPECT_EQ(take_error(), 54);
    input_string_field(2, var);
    EXPECT_EQ(take_error(), 52);
    str_free(var);
}

// 1000 lines are written but all_lines stops at 100, so this checks that the first hundred come
// back intact.
TEST_F(FilesText, WhatPrintWritesReadsBack) {
    ASSERT_EQ(open_as("round.txt", open_output, 1), 0);
    for (int i = 0; i < 1000; i++)
        print_to_file(1, name_of("line " + std::to_string(i)), 0, 0, 1);
    close_statement(1, 1);
    ASSERT_EQ(open_as("round.txt", open_input, 1), 0);
    const std::vector<std::string> lines = all_lines(1);
    ASSERT_EQ(lines.size(), 100u); // all_lines stops at 100
    EXPECT_EQ(lines[99], "line 99");
}

} // namespace

// Buffered writes count at once: abc with CR LF makes LOF and LOC 5.
TEST_F(FilesText, BufferedLinesAreSeenByEveryReaderOfTheFile) {
    ASSERT_EQ(open_as("out.txt", open_output, 1), 0);
    print_to_file(1, name_of("abc"), 0, 0, 1);
    EXPECT_EQ(lof_function(1), 5);
    EXPECT_EQ(loc_function(1), 5);
    EXPECT_EQ(eof_function(1), -1);
    // A second OPEN of the file, and every read through it, sees the lines written before.
    print_to_file(1, name_of("def"), 0, 0, 1);
    ASSERT_EQ(open_as("OUT.TXT", open_input, 2), 0);
    EXPECT_EQ(all_lines(2), (std::vector<std::string>{"abc", "def"}));
    // ghi ends at column 4, so the comma pads 11 blanks to column 15 and no line end follows. It
    // starts at byte 11, after abc CR LF and def CR LF, which is where SEEK 11 puts reader 2.
    print_to_file(1, name_of("ghi"), 0, 1, 0);
    seek_statement(2, 11);
    EXPECT_EQ(all_lines(2), (std::vector<std::string>{"ghi" + std::string(11, ' ')}));
    // SEEK moves the next write; what waited before it goes out at the old place.
    seek_statement(1, 1);
    print_to_file(1, name_of("X"), 0, 0, 1);
    // X CR LF overwrites bytes 1 to 3 of a 24-byte file (5 + 5 + 3 + 11), so the length stays 24.
    EXPECT_EQ(lof_function(1), 24);
    // One call writes out every file, as SHELL and CHAIN do before a child starts.
    print_to_file(1, name_of("Y"), 0, 0, 0);
    EXPECT_TRUE(flush_all_files());
    // Y, written with no line end, lands on byte 4 over the old CR, leaving the old LF at byte 5.
    EXPECT_EQ(read_whole_file("out.txt"), "X\r\nY\ndef\r\nghi" + std::string(11, ' '));
    EXPECT_EQ(take_error(), 0);
}

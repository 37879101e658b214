// INPUT # of numbers and LSET/RSET into FIELD slices: the file side of the numbers layer.
#include "runtime/files/field_buffers.h"
#include "runtime/files/input_numbers.h"
#include "runtime/numbers/string_fill.h"
#include "test_files_fixture.h"

#include <cmath>

namespace {

using FilesNumbers = FilesTest;

// These two values are passed unchanged as input_file_number's type argument; the cases show the
// first reading 1.5E3 and -0.004 exactly, and the second reading &HFFFF as -1.
constexpr uint32_t type_double = 0x20000040;
constexpr uint32_t type_int16 = 16;

TEST_F(FilesNumbers, InputNumbersFieldByField) {
    // Spaces and commas both end a field, so "12 3" gives two numbers. "abc" reads as 0 with no
    // error. Under type_int16, the twenty-digit number gives error 6 and the value 0. Past the
    // closing Ctrl+Z, one more read gives 62.
    write_whole_file("n.txt",
                     "12 3, 1.5E3 ,&H1F\r\n-0.004,abc,7\r\n&HFFFF 99999999999999999999\x1a");
    ASSERT_EQ(open_as("n.txt", open_input, 1), 0);
    struct Case {
        uint32_t type;
        double value;
        int32_t error;
    };
    const Case cases[] = {
        {type_double, 12, 0}, {type_double, 3, 0},      {type_double, 1500, 0},
        {type_double, 31, 0}, {type_double, -0.004, 0}, {type_double, 0, 0},
        {type_double, 7, 0},  {type_int16, -1, 0},      {type_int16, 0, 6},
        {type_double, 0, 62},
    };
    for (const Case& c : cases) {
        const double v = input_file_number(1, c.type);
        // Streaming c.value into the message names the case that failed.
        EXPECT_EQ(take_error(), c.error) << c.value;
        EXPECT_DOUBLE_EQ(v, c.value);
    }
}

TEST_F(FilesNumbers, InputNumbersNeedAnInputFile) {
    ASSERT_EQ(open_as("o.txt", open_output, 1), 0);
    input_file_number(1, type_double);
    EXPECT_EQ(take_error(), 54);
    // Number 1 is open but for output, which gives 54; number 2 was never opened, which gives 52
    // instead.
    input_file_int64(2);
    EXPECT_EQ(take_error(), 52);
}

TEST_F(FilesNumbers, LsetAndRsetFillTheirSlices) {
    ASSERT_EQ(open_as("f.dat", open_random, 1, 20), 0);
    rt_str* a = nullptr;
    rt_str* b = nullptr;
    field_two(1, 5, 15, &a, &b);
    left_set(a, name_of("ab"));
    right_set(b, name_of("xyz"));
    // field_two ties a to bytes 0-4 and b to bytes 5-19. left_set pads "ab" on the right with
    // spaces and right_set pads "xyz" on the left, so b holds 12 spaces and then "xyz".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file_of(1)->record_buffer), 20),
              "ab   " + std::string(12, ' ') + "xyz");
    // put_record writes the buffer as record 1, so the file is exactly these 20 bytes.
    put_record(1, 1, 1);
    EXPECT_EQ(read_whole_file("f.dat"), "ab   " + std::string(12, ' ') + "xyz");
    // After the number is reopened on another file, LSET changes the string only.
    close_statement(1, 1);
    ASSERT_EQ(open_as("g.dat", open_random, 1, 20), 0);
    left_set(a, name_of("zz"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(a->data), size_t(a->len)), "zz   ");
    // The new file's record buffer stays all zeros: a's old tie does not reach it.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(file_of(1)->record_buffer), 20),
              std::string(20, '\0'));
    str_free(a);
    str_free(b);
}

} // namespace

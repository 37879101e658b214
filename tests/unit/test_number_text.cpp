// STR$ of every numeric type (the digit walk, fixed and exponent forms, the sixteenth-digit-9
// rerun, three-digit exponents, infinities and NaN) and PRINT of numeric items read back from the
// screen cells.
#include "runtime/numbers/number_text.h"
#include "test_numbers_fixture.h"
#include "test_text_fixture.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

class StrOf : public NumbersTest {};

// Non-negative values get a leading blank and negative ones a minus. str_of_ubyte shows only the
// low eight bits, so 263 prints as 7.
TEST_F(StrOf, Integers) {
    EXPECT_EQ(bytes_of(str_of_int(5)), " 5");
    EXPECT_EQ(bytes_of(str_of_int(-5)), "-5");
    EXPECT_EQ(bytes_of(str_of_int(0)), " 0");
    EXPECT_EQ(bytes_of(str_of_int(-128)), "-128");
    EXPECT_EQ(bytes_of(str_of_int(INT32_MIN)), "-2147483648");
    EXPECT_EQ(bytes_of(str_of_uint(65535)), " 65535");
    EXPECT_EQ(bytes_of(str_of_uint(UINT32_MAX)), " 4294967295");
    EXPECT_EQ(bytes_of(str_of_ubyte(255)), " 255");
    EXPECT_EQ(bytes_of(str_of_ubyte(256 + 7)), " 7");
    EXPECT_EQ(bytes_of(str_of_int64(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(bytes_of(str_of_int64(INT64_MAX)), " 9223372036854775807");
    EXPECT_EQ(bytes_of(str_of_uint64(UINT64_MAX)), " 18446744073709551615");
}

struct single_case {
    float value;
    const char* text;
};

// Singles show at most seven significant digits and drop trailing zeros and the zero before the
// point. Fixed form holds up to seven integer digits (9999999) and down to .0000001. Past that, an
// E form with a two-digit exponent is used: 12345678 rounds to 1.234568E+07. Minus zero and a
// negative NaN print without a minus.
TEST_F(StrOf, Singles) {
    const float inf = std::numeric_limits<float>::infinity();
    const single_case cases[] = {
        {0.5f, " .5"},
        {-0.25f, "-.25"},
        {123456.7f, " 123456.7"},
        {1234567.0f, " 1234567"},
        {12345678.0f, " 1.234568E+07"},
        {0.001f, " .001"},
        {1e-8f, " 1E-08"},
        {1e-7f, " .0000001"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {1e7f, " 1E+07"},
        {-2.345678e20f, "-2.345678E+20"},
        {1.0f / 3.0f, " .3333333"},
        {100.0f, " 100"},
        {-1.5f, "-1.5"},
        {9999999.0f, " 9999999"},
        {3.4028235e38f, " 3.402823E+38"},
        {1.17549435e-38f, " 1.175494E-38"},
        {1.4e-45f, " 1.401298E-45"}, // the smallest denormal
        {0.1f, " .1"},
        {inf, " INF"},
        {-inf, "-INF"},
        {std::nanf(""), " NAN"},
        {-std::nanf(""), " NAN"},
    };
    for (const single_case& c : cases)
        EXPECT_EQ(bytes_of(str_of_single(c.value)), c.text) << "value " << c.value;
}

struct double_case {
    double value;
    const char* text;
};

// Doubles use sixteen digits and D for the exponent, fixed from .0000000000000001 up to sixteen
// integer digits. A sixteenth digit of 9 reruns the value at fifteen digits: 1.234567890123459
// gives 1.23456789012346, and a carry can reach the exponent. Exponents grow to three digits where
// needed.
TEST_F(StrOf, Doubles) {
    const double inf = std::numeric_limits<double>::infinity();
    const double_case cases[] = {
        {0.1, " .1"},
        {1.0 / 3.0, " .3333333333333333"},
        {1e16, " 1D+16"},
        {12345678901234567.0, " 1.234567890123457D+16"},
        {0.9999999999999999, " 1"},               // sixteen 9s: the 15-digit form carries
        {9.999999999999999e22, " 1D+23"},         // the carry reaches the exponent
        {1.234567890123459, " 1.23456789012346"}, // 16th digit 9: 15 digits
        {1.2345678901234567, " 1.234567890123457"},
        {-1.5, "-1.5"},
        {0.0, " 0"},
        {-0.0, " 0"},
        {1e15, " 1000000000000000"},
        {9007199254740992.0, " 9007199254740992"},
        {1e-16, " .0000000000000001"},
        {1e-17, " 1D-17"},
        {1e100, " 1D+100"},
        {-1e-100, "-1D-100"},
        {1.5e-99, " 1.5D-99"},
        {1.7976931348623157e308, " 1.797693134862316D+308"},
        {5e-324, " 4.940656458412465D-324"},
        {123.456, " 123.456"},
        {-0.001, "-.001"},
        {inf, " INF"},
        {-inf, "-INF"},
        {std::nan(""), " NAN"},
    };
    for (const double_case& c : cases)
        EXPECT_EQ(bytes_of(str_of_double(c.value)), c.text) << "value " << c.value;
}

// An extended value becomes a double first: 1e400 overflows to INF, and 1e-400 underflows to 0.
TEST_F(StrOf, ExtendedIsRoundedToDouble) {
    EXPECT_EQ(bytes_of(str_of_extended(0.1L)), " .1");
    EXPECT_EQ(bytes_of(str_of_extended(1e400L)), " INF");
    EXPECT_EQ(bytes_of(str_of_extended(-1e400L)), "-INF");
    EXPECT_EQ(bytes_of(str_of_extended(1e-400L)), " 0");
}

// With an error pending, the conversions give empty text and leave the error in place.
TEST_F(StrOf, PendingErrorGivesEmpty) {
    raise_error(5);
    EXPECT_EQ(bytes_of(str_of_int(5)), "");
    EXPECT_EQ(bytes_of(str_of_double(1.5)), "");
    EXPECT_EQ(take_error(), 5);
}

class PrintNumber : public TextScreen {};

// Each number item is its STR$ text and one blank. Here " 5 ", "-5 ", " .5 " and " 1E+07 " take 3
// + 3 + 4 + 7 = 17 columns, so column 17 holds the last blank. row_text leaves that blank out.
// Printing the empty string with 1 ends the line.
TEST_F(PrintNumber, ItemIsItsTextAndOneBlank) {
    print_int(5);
    print_int(-5);
    print_double(0.5);
    print_single(1e7f);
    print_string(empty_string, 1);
    EXPECT_EQ(row_text(1), " 5 -5  .5  1E+07");
    EXPECT_EQ(char_at(1, 17), ' ');
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 1);
}

TEST_F(PrintNumber, EveryTypePrints) {
    print_uint(65535);
    print_int64(INT64_MIN);
    print_uint64(UINT64_MAX);
    print_extended(2.5L);
    print_double(std::nan(""));
    EXPECT_EQ(row_text(1), " 65535 -9223372036854775808  18446744073709551615  2.5  NAN");
}

// Zones start at columns 1, 15 and 29, fourteen columns apart. -2 begins zone two, and column 29
// holds the blank sign of .3333333333333333.
TEST_F(PrintNumber, CommaZonesAsForStrings) {
    print_int(1);
    print_next_zone();
    print_int(-2);
    print_next_zone();
    print_double(1.0 / 3.0);
    EXPECT_EQ(row_text(1), " 1            -2             .3333333333333333");
    EXPECT_EQ(char_at(1, 15), '-');
    EXPECT_EQ(char_at(1, 29), ' ');
}

TEST_F(PrintNumber, ItemThatDoesNotFitStartsANewLine) {
    at(1, 70);
    print_double(1.0 / 3.0); // 19 characters: 70 + 19 - 1 > 80
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(row_text(2), " .3333333333333333");
    at(5, 75);
    // When an item ends in the last column, the cursor stays on the row and wrap_pending is set
    // rather than moving to the next line.
    print_int(1234); // " 1234 " fits exactly: 75 + 6 - 1 = 80
    EXPECT_EQ(row_text(5).substr(74), " 1234");
    EXPECT_EQ(page()->wrap_pending, 1);
}

// With an error pending, PRINT writes nothing and the error stays for take_error.
TEST_F(PrintNumber, PendingErrorPrintsNothing) {
    raise_error(6);
    print_int(5);
    EXPECT_EQ(row_text(1), "");
    EXPECT_EQ(take_error(), 6);
}

} // namespace

// Classic arithmetic at the edges of every type, the rounding conversions, the numeric functions,
// VAL and the truth values.
#include "runtime/core/rt_string.h"
#include "runtime/language/arithmetic.h"
#include "test_strings_fixture.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Adds nothing to StringTest and inherits its setup and teardown, which the VAL cases use when
// they build strings with lit().
class arithmetic : public StringTest {};

// A table row holds a label that is printed on failure, a deferred call so that each operation
// runs inside the loop, the expected result, and the error code that should be pending afterwards
// (0 for none).
struct int_case {
    const char* what;
    std::function<int32_t()> op;
    int32_t result;
    int32_t error;
};

TEST_F(arithmetic, integer_and_long_operations_at_their_edges) {
    const int_case cases[] = {
        {"32767 + 1", [] { return int_add(32767, 1); }, 0, 6},
        {"-32768 + -1", [] { return int_add(-32768, -1); }, 0, 6},
        {"32766 + 1", [] { return int_add(32766, 1); }, 32767, 0},
        {"-32768 - 1", [] { return int_sub(-32768, 1); }, 0, 6},
        {"0 - -32768", [] { return int_sub(0, -32768); }, 0, 6},
        {"-1 - 32767", [] { return int_sub(-1, 32767); }, -32768, 0},
        {"256 * 128", [] { return int_mul(256, 128); }, 0, 6},
        {"-256 * 128", [] { return int_mul(-256, 128); }, -32768, 0},
        {"-(-32768)", [] { return int_neg(-32768); }, 0, 6},
        {"-32768 \\ -1", [] { return int_idiv(-32768, -1); }, 0, 6},
        {"-7 \\ 2", [] { return int_idiv(-7, 2); }, -3, 0},
        {"5 \\ 0", [] { return int_idiv(5, 0); }, 0, 11},
        {"-7 MOD 2", [] { return int_mod(-7, 2); }, -1, 0},
        {"7 MOD -2", [] { return int_mod(7, -2); }, 1, 0},
        {"-32768 MOD -1", [] { return int_mod(-32768, -1); }, 0, 0},
        {"5 MOD 0", [] { return int_mod(5, 0); }, 0, 11},
        {"2147483647 + 1", [] { return lng_add(INT32_MAX, 1); }, 0, 6},
        {"-2147483648 - 1", [] { return lng_sub(INT32_MIN, 1); }, 0, 6},
        {"65536 * 32768", [] { return lng_mul(65536, 32768); }, 0, 6},
        {"-65536 * 32768", [] { return lng_mul(-65536, 32768); }, INT32_MIN, 0},
        {"-(-2147483648)", [] { return lng_neg(INT32_MIN); }, 0, 6},
        {"-2147483648 \\ -1", [] { return lng_idiv(INT32_MIN, -1); }, 0, 6},
        {"-2147483648 MOD -1", [] { return lng_mod(INT32_MIN, -1); }, 0, 0},
        {"1 \\ 0&", [] { return lng_idiv(1, 0); }, 0, 11},
        {"1 MOD 0&", [] { return lng_mod(1, 0); }, 0, 11},
        {"ABS(-32768)", [] { return abs_int(-32768); }, 0, 6},
        {"ABS(-32767)", [] { return abs_int(-32767); }, 32767, 0},
        {"ABS(-2147483648&)", [] { return abs_lng(INT32_MIN); }, 0, 6},
    };
    // The tests rely on take_error clearing the code as it reads it, so that each row starts with
    // no error pending.
    for (const int_case& c : cases) {
        EXPECT_EQ(c.op(), c.result) << c.what;
        EXPECT_EQ(take_error(), c.error) << c.what;
    }
}

TEST_F(arithmetic, conversions_round_half_to_even_and_overflow_as_6) {
    // Expected CINT and CLNG results for one input, each with its own error code.
    struct row {
        double x;
        int32_t cint;
        int32_t cint_error;
        int32_t clng;
        int32_t clng_error;
    };
    const row rows[] = {
        {2.5, 2, 0, 2, 0},
        {-2.5, -2, 0, -2, 0},
        {3.5, 4, 0, 4, 0},
        {-3.5, -4, 0, -4, 0},
        {0.49999999999999994, 0, 0, 0, 0},
        {32767.49, 32767, 0, 32767, 0},
        {32767.5, 0, 6, 32768, 0},
        {-32768.5, -32768, 0, -32768, 0},
        {-32768.51, 0, 6, -32769, 0},
        {1e10, 0, 6, 0, 6},
        {2147483647.5, 0, 6, 0, 6},
        {-2147483648.5, 0, 6, INT32_MIN, 0},
        {DBL_MAX, 0, 6, 0, 6},
        {-DBL_MAX, 0, 6, 0, 6},
    };
    for (const row& r : rows) {
        EXPECT_EQ(to_int(r.x), r.cint) << r.x;
        EXPECT_EQ(take_error(), r.cint_error) << r.x;
        EXPECT_EQ(to_lng(r.x), r.clng) << r.x;
        EXPECT_EQ(take_error(), r.clng_error) << r.x;
    }
    // 1e39 is beyond the float range, so to_sng returns 0 and sets 6. -3.4e38 is inside the range
    // and converts without error.
    EXPECT_EQ(to_sng(1e39), 0.f);
    EXPECT_EQ(take_error(), 6);
    EXPECT_EQ(to_sng(-3.4e38), -3.4e38f);
    EXPECT_EQ(take_error(), 0);
}

// Each row checks finiteness first, so a NaN or infinity fails clearly instead of through a
// confusing equality mismatch.
TEST_F(arithmetic, reals_never_give_the_program_an_infinity_or_a_nan) {
    struct row {
        const char* what;
        std::function<double()> op;
        double result;
        int32_t error;
    };
    // Every zero divisor, including 0/0 and a negative zero, gives error 11 and a result of 0.
    // Results too large for their type give 6, for example 1E30 / 1E-30 = 1E60 for SINGLE. SQR of
    // a negative number gives 5. INT floors, so INT(-2.5) = -3. The subtraction row subtracts
    // equal values and so gives 0 with no error.
    const row rows[] = {
        {"1! / 0", [] { return sng_div(1.f, 0.f); }, 0, 11},
        {"0! / 0", [] { return sng_div(0.f, 0.f); }, 0, 11},
        {"1# / 0", [] { return dbl_div(1, 0); }, 0, 11},
        {"-1# / -0", [] { return dbl_div(-1, -0.0); }, 0, 11},
        {"1E38! * 10", [] { return sng_mul(1e38f, 10.f); }, 0, 6},
        {"3E38! + 3E38!", [] { return sng_add(3e38f, 3e38f); }, 0, 6},
        {"1D308 * 10", [] { return dbl_mul(1e308, 10); }, 0, 6},
        {"-1D308 - 1D308", [] { return dbl_sub(-1e308, -1e308 * 1); }, 0, 0},
        {"1E30! / 1E-30!", [] { return sng_div(1e30f, 1e-30f); }, 0, 6},
        {"SQR(-1)", [] { return sqr_function(-1); }, 0, 5},
        {"SQR(16)", [] { return sqr_function(16); }, 4, 0},
        {"10! ^ 39", [] { return sng_pow(10.f, 39.f); }, 0, 6},
        {"2# ^ 10", [] { return dbl_pow(2, 10); }, 1024, 0},
        {"INT(-2.5)", [] { return int_function(-2.5); }, -3, 0},
        {"SGN(-0.1)", [] { return sgn_function(-0.1); }, -1, 0},
        {"SGN(0)", [] { return sgn_function(0); }, 0, 0},
        {"ATN(1) * 4", [] { return atn_function(1) * 4; }, M_PI, 0},
    };
    // The result is computed once, so the error is read only after one call.
    for (const row& r : rows) {
        const double v = r.op();
        EXPECT_TRUE(std::isfinite(v)) << r.what;
        EXPECT_DOUBLE_EQ(v, r.result) << r.what;
        EXPECT_EQ(take_error(), r.error) << r.what;
    }
    // SINGLE arithmetic rounds to single precision at every step.
    const float third = sng_div(1.f, 3.f);
    // The single-precision third times 3 rounds back to exactly 1.0f.
    EXPECT_EQ(sng_mul(third, 3.f), 1.f);
    // The third differs from the double 1/3, which shows that sng_div rounded to float.
    EXPECT_NE(double(third), 1.0 / 3.0);
    // 16777216 is 2^24, where adjacent floats are 2 apart, so adding 1 is lost.
    EXPECT_EQ(sng_add(16777216.f, 1.f), 16777216.f);
}

// Spaces, tabs and newlines are skipped anywhere, so "- 1 . 5" reads -1.5. Reading stops at the
// first character that cannot continue the number: "1,000" gives 1, "1.2.3" gives 1.2 and "1E3E4"
// gives 1000. D is an exponent letter like E, and an unfinished exponent keeps the mantissa.
// Out-of-range values saturate to ±DBL_MAX and underflow gives 0.
TEST_F(arithmetic, val_reads_numbers_by_the_classic_rules) {
    struct row {
        const char* text;
        double value;
    };
    // &H and &O, or a bare &, start hex or octal. Up to four hex digits read as a 16-bit signed
    // value (&HFFFF gives -1, &H8000 gives -32768), and longer ones as 32-bit values. Only the
    // first eight hex digits count, so &H123456789 gives 0x12345678. A sign before & gives 0.
    const row rows[] = {
        {"  12 34", 1234},
        {" &H1F", 31},
        {"&h1f", 31},
        {"&O17", 15},
        {"&17", 15},
        {"&o 17", 15},
        {"&H 1F", 31},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H7FFF", 32767},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&H123456789", 0x12345678},
        {"&HG", 0},
        {"&H", 0},
        {"&O8", 0},
        {"1.5E3x", 1500},
        {"-  3", -3},
        {"+4", 4},
        {" + 5", 5},
        {".5", 0.5},
        {"1D2", 100},
        {"1d-2", 0.01},
        {"1 e 2", 100},
        {"1e", 1},
        {"1e+", 1},
        {"1E3E4", 1000},
        {"abc", 0},
        {"", 0},
        {".", 0},
        {"-", 0},
        {"%1", 0},
        {"  -&H10", 0},
        {"1,000", 1},
        {"12!3", 12},
        {"12#", 12},
        {"1.2.3", 1.2},
        {"- 1 . 5", -1.5},
        {"\t7", 7},
        {"\n8", 8},
        {"1E40", 1e40},
        {"99999999999999999999", 1e20},
        {"1E400", DBL_MAX},
        {"-1E400", -DBL_MAX},
        {"1E-400", 0},
        {"1E99999999999999999999", DBL_MAX},
        {"0.000000000000000000000000000000000000000000000000000000000001", 1e-60},
    };
    // VAL never raises an error, so every row expects 0 pending.
    for (const row& r : rows) {
        EXPECT_DOUBLE_EQ(val_function(lit(r.text)), r.value) << '"' << r.text << '"';
        EXPECT_EQ(take_error(), 0) << r.text;
    }
    // 5000 nines saturate to DBL_MAX instead of overflowing.
    std::string long_digits(5000, '9');
    EXPECT_DOUBLE_EQ(val_function(lit(long_digits)), DBL_MAX);
    // A fraction with 5000 leading zeros underflows to 0. The take_error below covers both long
    // inputs.
    std::string long_fraction = "0." + std::string(5000, '0') + "1";
    EXPECT_EQ(val_function(lit(long_fraction)), 0);
    EXPECT_EQ(take_error(), 0);
}

// truth maps true to -1 (all bits set) and false to 0, so NOT, EQV (~(a^b)) and IMP (~a|b) act
// bitwise and also serve as logical operators. lng_not of INT32_MIN is INT32_MAX by complement.
TEST_F(arithmetic, truth_values_and_logical_operators) {
    EXPECT_EQ(truth(3 > 2), -1);
    EXPECT_EQ(truth(3 < 2), 0);
    EXPECT_EQ(int_not(0), -1);
    EXPECT_EQ(int_not(-1), 0);
    EXPECT_EQ(int_eqv(-1, -1), -1);
    EXPECT_EQ(int_eqv(-1, 0), 0);
    EXPECT_EQ(int_imp(-1, 0), 0);
    EXPECT_EQ(int_imp(0, 0), -1);
    EXPECT_EQ(int_imp(0, -1), -1);
    EXPECT_EQ(lng_eqv(5, 3), ~(5 ^ 3));
    EXPECT_EQ(lng_imp(12, 10), ~12 | 10);
    EXPECT_EQ(lng_not(INT32_MIN), INT32_MAX);
}

} // namespace

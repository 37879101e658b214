// LOG, FIX, EXP and exponentiation: results inside the domain, and errors 5 and 6 with result 0
// outside it, infinities and not-a-numbers included.
#include "runtime/numbers/math_checks.h"
#include "runtime/numbers/packing.h"
#include "test_numbers_fixture.h"

#include <cmath>
#include <limits>

namespace {

class MathChecks : public NumbersTest {};

TEST_F(MathChecks, DomainsAndLimits) {
    // Each entry is evaluated in order; take_error follows every one.
    auto check = [](const char* name, double got, double want, int32_t error) {
        // EXPECT_EQ compares the doubles exactly, so every wanted value must be exactly what the
        // function returns, such as the same std::exp call on the same argument.
        EXPECT_EQ(got, want) << name;
        EXPECT_EQ(take_error(), error) << name;
    };
    check("LOG(1)", log_function(1), 0, 0);
    check("LOG(e)", log_function(std::exp(1.0)), 1, 0);
    check("LOG(0)", log_function(0), 0, 5);
    check("LOG(-1)", log_function(-1), 0, 5);
    // The single-precision EXP accepts 88.02969 but refuses 88.5 with error 6, while -1000 gives 0
    // with no error: too small is not an error.
    check("EXP single 88.02969", exp_single(88.02969), std::exp(88.02969), 0);
    check("EXP single 88.5", exp_single(88.5), 0, 6);
    check("EXP single -1000", exp_single(-1000), 0, 0);
    // The double-precision limit lies between 709.78 and 709.8, checked the same way as the single
    // one above.
    check("EXP double 709.78", exp_double(709.78L), std::exp(709.78), 0);
    check("EXP double 709.8", exp_double(709.8L), 0, 6);
    check("(-8)^3", power(-8, 3), -512, 0);
    // A negative base with a fractional exponent is error 5, but a whole exponent such as 3 is
    // accepted.
    check("(-8)^(1/3)", power(-8, 1.0L / 3), 0, 5);
    check("0^0", power(0, 0), 1, 0);
    check("2^0.5", power(2, 0.5L), std::sqrt(2.0), 0);
    // Zero to a negative power is error 6, not 5, and gives 0.
    check("0^-1", power(0, -1), 0, 6);
    check("10^400", power(10, 400), 0, 6);
    check("(-10)^401", power(-10, 401), 0, 6);
    // 1e400L fits a long double but not a double, so even a power of 1 is refused with error 6.
    check("1E400 (extended) ^ 1", power(1e400L, 1), 0, 6);
    check("10^-400", power(10, -400), 0, 0);
}

// Infinities and not-a-numbers come from CVS and CVD of any bytes; every function refuses them
// with error 5 instead of handing them on.
TEST_F(MathChecks, NonFiniteArgumentsAreIllegal) {
    // The ASSERTs below confirm what the two byte strings unpack to before the loop depends on it.
    const float single_nan = unpack_single(bytes_string(bytes({0x00, 0x00, 0xC0, 0x7F})));
    const double double_inf = unpack_double(bytes_string(bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x7F})));
    ASSERT_TRUE(std::isnan(single_nan));
    ASSERT_TRUE(std::isinf(double_inf));
    const long double values[] = {single_nan, double_inf, -double_inf};
    for (const long double v : values) {
        // Functions taking a double get d, while exp_double, fix_extended and power get the long
        // double v.
        const double d = double(v);
        const auto name = testing::PrintToString(d);
        EXPECT_EQ(log_function(d), 0) << name;
        EXPECT_EQ(take_error(), 5) << "LOG " << name;
        EXPECT_EQ(exp_single(d), 0) << name;
        EXPECT_EQ(take_error(), 5) << "EXP single " << name;
        EXPECT_EQ(exp_double(v), 0) << name;
        EXPECT_EQ(take_error(), 5) << "EXP double " << name;
        EXPECT_EQ(fix_function(d), 0) << name;
        EXPECT_EQ(take_error(), 5) << "FIX " << name;
        EXPECT_EQ(fix_extended(v), 0) << name;
        EXPECT_EQ(take_error(), 5) << "FIX extended " << name;
        EXPECT_EQ(power(v, 2), 0) << name;
        EXPECT_EQ(take_error(), 5) << name << " ^ 2";
        EXPECT_EQ(power(2, v), 0) << name;
        EXPECT_EQ(take_error(), 5) << "2 ^ " << name;
        EXPECT_EQ(power(1, v), 0) << name; // pow(1, NaN) would be 1
        EXPECT_EQ(take_error(), 5) << "1 ^ " << name;
    }
}

TEST_F(MathChecks, FixTruncatesTowardZero) {
    // EXPECT_EQ counts -0.0 equal to 0, so the sign of a negative fraction truncated to zero is
    // checked separately below.
    const double cases[][2] = {{-2.5, -2}, {2.5, 2},        {-0.5, -0.0}, {1e300, 1e300},
                               {0, 0},     {-1e-300, -0.0}, {7, 7}};
    for (const auto& c : cases) {
        EXPECT_EQ(fix_function(c[0]), c[1]) << c[0];
        EXPECT_EQ(fix_extended(c[0]), c[1]) << c[0];
    }
    EXPECT_TRUE(std::signbit(fix_function(-0.5)));
    // The value has more significant digits than a double holds, so the exact result shows that
    // fix_extended truncates without passing through double.
    EXPECT_EQ(fix_extended(-123456789012345678.9L), -123456789012345678.0L);
}

// Each function returns 0 while error 6 is pending, and none replaces that error with its own.
TEST_F(MathChecks, PendingErrorGivesZero) {
    raise_error(6);
    EXPECT_EQ(log_function(1), 0);
    EXPECT_EQ(exp_single(1), 0);
    EXPECT_EQ(power(2, 2), 0);
    EXPECT_EQ(fix_function(3.5), 0);
    EXPECT_EQ(take_error(), 6);
}

} // namespace

// HEX$ and OCT$ at every width, negative values in two's complement (widened when they do not
// fit the type), and the real forms with their rounding and refusals.
#include "runtime/numbers/hex_oct.h"
#include "test_numbers_fixture.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

class HexOct : public NumbersTest {};

// digits is the width of the value's type, four per 16 bits: -1 prints FFFF at 4 and FFFFFFFF at
// 8.
struct hex_case {
    int64_t value;
    int32_t digits;
    const char* text;
};

TEST_F(HexOct, Hex) {
    const hex_case cases[] = {
        {255, 4, "FF"},
        {0, 4, "0"},
        {1, 16, "1"},
        {-1, 4, "FFFF"},
        {-1, 8, "FFFFFFFF"},
        {-1, 16, "FFFFFFFFFFFFFFFF"},
        {-32768, 8, "FFFF8000"},
        {-32768, 4, "8000"},
        {-32769, 4, "FFFF7FFF"},                // does not fit 16 bits: widened to 32
        {-2147483649LL, 8, "FFFFFFFF7FFFFFFF"}, // widened to 64
        {-16, 4, "FFF0"},
        {-8, 4, "FFF8"},
        {0x7FFF, 4, "7FFF"},
        {INT64_MAX, 16, "7FFFFFFFFFFFFFFF"},
        {INT64_MIN, 16, "8000000000000000"},
        {INT64_MIN, 4, "8000000000000000"},
    };
    // A negative value too small for its width widens to the next type: -32769 is below -32768, so
    // at 4 digits it prints as 32 bits, and INT64_MIN at 4 goes straight to 64.
    for (const hex_case& c : cases)
        EXPECT_EQ(bytes_of(hex_string(c.value, c.digits)), c.text) << c.value << " " << c.digits;
}

struct oct_case {
    int64_t value;
    int32_t bits;
    const char* text;
};

// bits is the type width, which octal digits do not split evenly: 16 bits give six digits whose
// top one holds a single bit, so -1 prints as 177777.
TEST_F(HexOct, Oct) {
    const oct_case cases[] = {
        {8, 16, "10"},
        {0, 16, "0"},
        {7, 16, "7"},
        {-1, 16, "177777"},
        {-32768, 16, "100000"},
        {-32769, 16, "37777677777"}, // widened to 32 bits
        {-1, 32, "37777777777"},
        {-1, 64, "1777777777777777777777"},
        {INT64_MIN, 64, "1000000000000000000000"},
        {INT64_MAX, 64, "777777777777777777777"},
        {-2147483649LL, 32, "1777777777757777777777"},
    };
    for (const oct_case& c : cases)
        EXPECT_EQ(bytes_of(oct_string(c.value, c.bits)), c.text) << c.value << " " << c.bits;
}

// Reals are rounded to an integer with ties to even, and a negative result prints in 32-bit two's
// complement: 2.5 gives 2, 3.5 gives 4, -0.5 gives 0.
TEST_F(HexOct, RealsRoundTiesToEvenAtThirtyTwoBits) {
    EXPECT_EQ(bytes_of(hex_of_real(-1)), "FFFFFFFF");
    EXPECT_EQ(bytes_of(hex_of_real(2.5L)), "2");
    EXPECT_EQ(bytes_of(hex_of_real(3.5L)), "4");
    EXPECT_EQ(bytes_of(hex_of_real(-0.5L)), "0");
    EXPECT_EQ(bytes_of(hex_of_real(1e18L)), "DE0B6B3A7640000");
    // -2^63 is refused with error 6 although it fits a 64-bit integer.
    EXPECT_EQ(bytes_of(hex_of_real(-std::ldexp(1.0L, 63))), "");
    EXPECT_EQ(take_error(), 6);
    EXPECT_EQ(bytes_of(oct_of_real(-1)), "37777777777");
    EXPECT_EQ(bytes_of(oct_of_real(8.4L)), "10");
    EXPECT_EQ(bytes_of(oct_of_real(std::ldexp(1.0L, 63) - 1)), "777777777777777777777");
    EXPECT_EQ(take_error(), 0);
    const long double refused[] = {1e19L, std::ldexp(1.0L, 63),
                                   std::ldexp(1.0L, 63) - 0.5L, // rounds up to 2^63
                                   std::numeric_limits<long double>::infinity(), std::nanl("")};
    // Each refused value gives an empty string and error 6 from both functions; the error is taken
    // after every call so none carries into the next check.
    for (long double x : refused) {
        EXPECT_EQ(bytes_of(hex_of_real(x)), "") << double(x);
        EXPECT_EQ(take_error(), 6) << double(x);
        EXPECT_EQ(bytes_of(oct_of_real(x)), "") << double(x);
        EXPECT_EQ(take_error(), 6) << double(x);
    }
}

} // namespace

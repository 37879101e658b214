// MKx$ and CVx for every width (round trips, bytes, short strings), bit fields, the extended
// form, and MBF bytes both ways over the whole MBF range.
#include "runtime/numbers/packing.h"
#include "test_numbers_fixture.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Each test starts with no error pending and hands its temporaries back through NumbersTest, so a
// leftover error 5 from one test cannot satisfy another test's check.
class Packing : public NumbersTest {};

// Every width writes its low byte first, and pack_byte keeps only the low 8 bits, so 0x1FF becomes
// the single byte FF. The floating forms show their IEEE bits: 1.0f is 3F800000, stored as 00 00
// 80 3F.
TEST_F(Packing, IntegerBytesAreLittleEndian) {
    EXPECT_EQ(bytes_of(pack_byte(0x1FF)), bytes({0xFF}));
    EXPECT_EQ(bytes_of(pack_word(uint16_t(-2))), bytes({0xFE, 0xFF}));
    EXPECT_EQ(bytes_of(pack_int32(-2)), bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(bytes_of(pack_uint32(0x01020304)), bytes({4, 3, 2, 1}));
    EXPECT_EQ(bytes_of(pack_int64(INT64_MIN)), bytes({0, 0, 0, 0, 0, 0, 0, 0x80}));
    EXPECT_EQ(bytes_of(pack_uint64(0x0102030405060708)), bytes({8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(bytes_of(pack_single(1.0f)), bytes({0, 0, 0x80, 0x3F}));
    EXPECT_EQ(bytes_of(pack_double(1.0)), bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
}

TEST_F(Packing, RoundTripsOfEveryWidth) {
    for (int v : {0, 1, 127, 128, 255}) {
        EXPECT_EQ(unpack_byte(pack_byte(uint32_t(v))), v);
        // Casting to int8_t on the way in and out shows that a signed byte survives the unsigned
        // writer and reader: 128 goes in as -128, is stored as 0x80 and comes back as -128.
        EXPECT_EQ(int8_t(unpack_byte(pack_byte(uint32_t(int8_t(v))))), int8_t(v));
    }
    // For example, -32768 is passed as 0xFFFF8000 and the word keeps 0x8000. unpack_word returns
    // 32768, and the int16_t cast restores -32768.
    for (int v : {-32768, -1, 0, 1, 32767}) // signed through the unsigned reader
        EXPECT_EQ(int16_t(unpack_word(pack_word(uint32_t(v)))), v);
    EXPECT_EQ(unpack_word(pack_word(65535)), 65535);
    for (int32_t v : {INT32_MIN, -1, 0, 1, INT32_MAX})
        EXPECT_EQ(unpack_int32(pack_int32(v)), v);
    EXPECT_EQ(unpack_uint32(pack_uint32(UINT32_MAX)), UINT32_MAX);
    for (int64_t v : {INT64_MIN, int64_t(-1), int64_t(0), INT64_MAX})
        EXPECT_EQ(unpack_int64(pack_int64(v)), v);
    EXPECT_EQ(unpack_uint64(pack_uint64(UINT64_MAX)), UINT64_MAX);
    // The largest finite single and the smallest denormal, 1.4e-45, must come back bit for bit. So
    // must 0.1f, which has no exact binary value.
    for (float v : {0.0f, -1.5f, 3.4028235e38f, 1.4e-45f, 0.1f})
        EXPECT_EQ(unpack_single(pack_single(v)), v);
    for (double v : {0.0, -1.5, 1.7976931348623157e308, 5e-324, 0.1})
        EXPECT_EQ(unpack_double(pack_double(v)), v);
    // A NaN never equals itself, so it is checked only by kind; the infinity is also checked by
    // kind.
    EXPECT_TRUE(std::isnan(unpack_double(pack_double(std::nan("")))));
    EXPECT_TRUE(std::isinf(unpack_single(pack_single(std::numeric_limits<float>::infinity()))));
    // None of the round trips may leave an error pending.
    EXPECT_EQ(take_error(), 0);
}

// The extended form begins with ten bytes: a 64-bit mantissa whose top bit is stored (0x80 in byte
// 7 for 1.0), then sign and exponent (0x3FFF for 1.0). Zeros pad it to 32 bytes.
TEST_F(Packing, ExtendedUsesThirtyTwoBytes) {
    rt_str* s = pack_extended(1.0L);
    ASSERT_EQ(s->len, 32);
    EXPECT_EQ(bytes_of(s).substr(0, 10), bytes({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
    EXPECT_EQ(bytes_of(s).substr(10), std::string(22, '\0'));
    // 1e4000L and -1e-4000L lie far outside a double's range, so these round trips need the full
    // extended exponent to be kept.
    for (long double v : {0.0L, -1.5L, 0.1L, 1e4000L, -1e-4000L})
        EXPECT_EQ(unpack_extended(pack_extended(v)), v);
    // Thirty-one zero bytes, one short of the 32 this form needs, read as 0 and raise error 5.
    EXPECT_EQ(unpack_extended(bytes_string(std::string(31, '\0'))), 0.0L);
    EXPECT_EQ(take_error(), 5);
}

// Each reader first gets a string one byte shorter than its width, which must give 0 with error 5,
// then a string of exactly its width. The 0x7F bytes make every reader's exact-width result
// nonzero, so a reader that wrongly returned 0 would fail.
TEST_F(Packing, ShortStringsAreErrorFiveAndZero) {
    // need is the fewest bytes the reader accepts. Every reader returns through double so that one
    // table covers signed, unsigned and floating results, which are only compared with 0 here.
    struct reader {
        const char* name;
        int need;
        double (*read)(const rt_str*);
    };
    const reader readers[] = {
        {"byte", 1, [](const rt_str* s) { return double(unpack_byte(s)); }},
        {"word", 2, [](const rt_str* s) { return double(unpack_word(s)); }},
        {"int32", 4, [](const rt_str* s) { return double(unpack_int32(s)); }},
        {"uint32", 4, [](const rt_str* s) { return double(unpack_uint32(s)); }},
        {"int64", 8, [](const rt_str* s) { return double(unpack_int64(s)); }},
        {"uint64", 8, [](const rt_str* s) { return double(unpack_uint64(s)); }},
        {"single", 4, [](const rt_str* s) { return double(unpack_single(s)); }},
        {"double", 8, [](const rt_str* s) { return unpack_double(s); }},
        {"mbf single", 4, [](const rt_str* s) { return double(unpack_mbf_single(s)); }},
        {"mbf double", 8, [](const rt_str* s) { return unpack_mbf_double(s); }},
        {"bits 12", 2, [](const rt_str* s) { return double(unpack_bits(s, 12)); }},
    };
    for (const reader& r : readers) {
        EXPECT_EQ(r.read(bytes_string(std::string(size_t(r.need - 1), '\x7F'))), 0) << r.name;
        EXPECT_EQ(take_error(), 5) << r.name;
        EXPECT_NE(r.read(bytes_string(std::string(size_t(r.need), '\x7F'))), 0) << r.name;
        EXPECT_EQ(take_error(), 0) << r.name;
    }
}

// pack_bits writes the low width bits in width/8 bytes rounded up, so 0xFFFF at 12 bits keeps
// 0xFFF as FF 0F. unpack_bits treats the field's top bit as its sign, so 0xFFF at 12 bits reads as
// -1 and 0x7FF stays 2047. unpack_ubits drops the bits above the width.
TEST_F(Packing, BitFields) {
    EXPECT_EQ(bytes_of(pack_bits(0xFFFF, 12)), bytes({0xFF, 0x0F}));
    EXPECT_EQ(bytes_of(pack_bits(5, 1)), bytes({1}));
    EXPECT_EQ(bytes_of(pack_bits(UINT64_MAX, 64)), std::string(8, '\xFF'));
    EXPECT_EQ(unpack_ubits(bytes_string(bytes({0xFF, 0xFF})), 12), 0xFFFu);
    EXPECT_EQ(unpack_bits(bytes_string(bytes({0xFF, 0x0F})), 12), -1);
    EXPECT_EQ(unpack_bits(bytes_string(bytes({0xFF, 0x07})), 12), 0x7FF);
    EXPECT_EQ(unpack_bits(bytes_string(bytes({1})), 1), -1);
    EXPECT_EQ(unpack_bits(pack_bits(uint64_t(-3), 63), 63), -3);
    EXPECT_EQ(unpack_bits(pack_bits(uint64_t(INT64_MIN), 64), 64), INT64_MIN);
    // A width of 0 gives an empty string and error 5. A width of 65 reads 0 and raises error 5
    // even though eight bytes are present.
    EXPECT_EQ(bytes_of(pack_bits(1, 0)), "");
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(unpack_bits(bytes_string("12345678"), 65), 0);
    EXPECT_EQ(take_error(), 5);
}

// One value together with the MBF bytes it must pack to and read back from.
struct mbf_single_case {
    float value;
    std::string bytes;
};

// The exponent byte comes last and equals the IEEE unbiased exponent plus 129. So 1.0 gives 0x81,
// 10.0 (exponent 3) gives 0x84, 2^-126 gives 3, and the single just below 2^127 gives 255. The
// sign takes the top bit of byte 2.
TEST_F(Packing, MbfSingleBothWays) {
    const mbf_single_case cases[] = {
        {1.0f, bytes({0, 0, 0, 0x81})},
        {-1.0f, bytes({0, 0, 0x80, 0x81})},
        {10.0f, bytes({0, 0, 0x20, 0x84})},
        {0.1f, bytes({0xCD, 0xCC, 0x4C, 0x7D})},
        {0.5f, bytes({0, 0, 0, 0x80})},
        {0.0f, bytes({0, 0, 0, 0})},
        {std::ldexp(1.0f, -126), bytes({0, 0, 0, 3})}, // the smallest normal single
        {std::nextafter(std::ldexp(1.0f, 127), 0.0f), bytes({0xFF, 0xFF, 0x7F, 0xFF})},
    };
    for (const mbf_single_case& c : cases) {
        EXPECT_EQ(bytes_of(pack_mbf_single(c.value)), c.bytes) << c.value;
        EXPECT_EQ(unpack_mbf_single(bytes_string(c.bytes)), c.value) << c.value;
    }
    // Packing only: -0 and denormals are zero.
    EXPECT_EQ(bytes_of(pack_mbf_single(-0.0f)), bytes({0, 0, 0, 0}));
    // 1e-40f is a denormal single, and it packs to zero without raising an error.
    EXPECT_EQ(bytes_of(pack_mbf_single(1e-40f)), bytes({0, 0, 0, 0}));
    // Reading only: exponent bytes 0, 1 and 2 are 0 whatever the mantissa.
    for (int e : {0, 1, 2})
        EXPECT_EQ(unpack_mbf_single(bytes_string(bytes({0x12, 0x34, 0xD6, e}))), 0.0f) << e;
    // Neither the zero packings nor the reads of exponent bytes 0 to 2 leave an error.
    EXPECT_EQ(take_error(), 0);
    // Refusals: IEEE exponents 254 and 255.
    for (float v : {std::ldexp(1.0f, 127), 3.4028235e38f, std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity(), std::nanf("")}) {
        // 2^127 and above would need an exponent byte of 256. Such values, infinities and NaN all
        // give an empty string and error 5.
        EXPECT_EQ(bytes_of(pack_mbf_single(v)), "") << v;
        EXPECT_EQ(take_error(), 5) << v;
    }
}

struct mbf_double_case {
    double value;
    std::string bytes;
};

// The double form uses the same layout in eight bytes with 55 stored mantissa bits, so a double's
// 52 bits shift up three. That is why 0.1 (0x3FB999999999999A) ends in D0 here, and 2^-128 gets
// exponent byte 1, the smallest nonzero one.
TEST_F(Packing, MbfDoubleBothWays) {
    // 2^127 - 2^74 is 53 one bits, the largest double below 2^127. In its MBF bytes the three
    // lowest stored bits are zero, giving 0xF8.
    const double largest = std::ldexp(1.0, 127) - std::ldexp(1.0, 127 - 53); // below 2^127
    const mbf_double_case cases[] = {
        {1.0, bytes({0, 0, 0, 0, 0, 0, 0, 0x81})},
        {-1.0, bytes({0, 0, 0, 0, 0, 0, 0x80, 0x81})},
        {10.0, bytes({0, 0, 0, 0, 0, 0, 0x20, 0x84})},
        {0.5, bytes({0, 0, 0, 0, 0, 0, 0, 0x80})},
        {0.1, bytes({0xD0, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D})},
        {0.0, bytes({0, 0, 0, 0, 0, 0, 0, 0})},
        {std::ldexp(1.0, -128), bytes({0, 0, 0, 0, 0, 0, 0, 1})},
        {largest, bytes({0xF8, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF})},
    };
    for (const mbf_double_case& c : cases) {
        EXPECT_EQ(bytes_of(pack_mbf_double(c.value)), c.bytes) << c.value;
        EXPECT_EQ(unpack_mbf_double(bytes_string(c.bytes)), c.value) << c.value;
    }
    // Below 2^-128 packs to zero.
    for (double v : {std::ldexp(1.0, -129), -0.0, 5e-324, -1e-300})
        EXPECT_EQ(bytes_of(pack_mbf_double(v)), std::string(8, '\0')) << v;
    // Values below 2^-128, negative zero and denormals become eight zero bytes without raising an
    // error.
    EXPECT_EQ(take_error(), 0);
    // 2^127 and above, infinities and NaN are refused.
    for (double v : {std::ldexp(1.0, 127), -std::ldexp(1.0, 127), 1e300,
                     std::numeric_limits<double>::infinity(), std::nan("")}) {
        // As in the single form, any magnitude from 2^127 up is refused with an empty string and
        // error 5.
        EXPECT_EQ(bytes_of(pack_mbf_double(v)), "") << v;
        EXPECT_EQ(take_error(), 5) << v;
    }
}

// Reading keeps 52 of the 55 stored mantissa bits and rounds on the three it drops, ties to even.
// Byte 4 drops 100 with a kept last bit of 0, a tie that stays at 1.0.
TEST_F(Packing, MbfDoubleReadingRoundsTheMantissaTiesToEven) {
    // 0.1 as an old program wrote it: the 55-bit mantissa rounded, low bits 101.
    EXPECT_EQ(
        unpack_mbf_double(bytes_string(bytes({0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0x4C, 0x7D}))),
        0.1);
    const double one_up = std::nextafter(1.0, 2.0);
    // Low bits 100 with an even result: down to 1.0; with the last kept bit 1: up.
    EXPECT_EQ(unpack_mbf_double(bytes_string(bytes({4, 0, 0, 0, 0, 0, 0, 0x81}))), 1.0);
    // Byte 0x0C drops 100 with a kept last bit of 1, a tie that rounds to even by going up, two
    // steps above 1.0. Byte 5 drops 101, above half, one step up. Byte 3 drops 011, below half, so
    // it stays 1.0.
    EXPECT_EQ(unpack_mbf_double(bytes_string(bytes({0x0C, 0, 0, 0, 0, 0, 0, 0x81}))),
              std::nextafter(one_up, 2.0));
    EXPECT_EQ(unpack_mbf_double(bytes_string(bytes({5, 0, 0, 0, 0, 0, 0, 0x81}))), one_up);
    EXPECT_EQ(unpack_mbf_double(bytes_string(bytes({3, 0, 0, 0, 0, 0, 0, 0x81}))), 1.0);
    // All ones carry into the exponent: 2.0, and at exponent byte 255, 2^127.
    EXPECT_EQ(
        unpack_mbf_double(bytes_string(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0x81}))),
        2.0);
    // With exponent byte 255, the sign bit set and an all-ones mantissa, rounding carries to
    // -2^127, a double that packing would refuse.
    EXPECT_EQ(
        unpack_mbf_double(bytes_string(bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}))),
        -std::ldexp(1.0, 127));
    // Exponent byte 0 reads as zero whatever the other bytes hold.
    EXPECT_EQ(unpack_mbf_double(bytes_string(bytes({1, 2, 3, 4, 5, 6, 0xFF, 0}))), 0.0);
    EXPECT_EQ(take_error(), 0);
}

// 1 + 2^-52 sets a double's lowest mantissa bit along with its top bit. Each exponent from -128 to
// 126 (MBF exponent bytes 1 to 255) thus checks that both ends of the mantissa survive, for both
// signs.
TEST_F(Packing, EveryMbfDoubleExponentRoundTrips) {
    for (int e = -128; e < 127; e++) {
        const double v = std::ldexp(1.0 + std::ldexp(1.0, -52), e);
        EXPECT_EQ(unpack_mbf_double(pack_mbf_double(v)), v) << e;
        EXPECT_EQ(unpack_mbf_double(pack_mbf_double(-v)), -v) << e;
    }
    // Singles start at -126, their smallest normal exponent, with 2^-23 as the lowest mantissa
    // bit.
    for (int e = -126; e < 127; e++) {
        const float v = std::ldexp(1.0f + std::ldexp(1.0f, -23), e);
        EXPECT_EQ(unpack_mbf_single(pack_mbf_single(v)), v) << e;
    }
    EXPECT_EQ(take_error(), 0);
}

} // namespace

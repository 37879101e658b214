// READ from DATA through the number reader: every form into every kind of target, with the
// overflow, roll-back, "Out of DATA" and syntax-error paths, and READ of strings.
#include "runtime/numbers/read_data.h"
#include "test_numbers_fixture.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The low bits carry the width in bits; the unsigned targets add 0x10000000 and the floating-point
// ones 0x20000000, so type_uint16 is 0x10000010 and type_double is 0x20000040.
constexpr uint32_t type_int8 = 8;
constexpr uint32_t type_int16 = 16;
constexpr uint32_t type_uint16 = 16 | 0x10000000;
constexpr uint32_t type_int32 = 32;
constexpr uint32_t type_uint32 = 32 | 0x10000000;
constexpr uint32_t type_bits12 = 12;
constexpr uint32_t type_single = 32 | 0x20000000;
constexpr uint32_t type_double = 64 | 0x20000000;
constexpr uint32_t type_extended = 256 | 0x20000000;

// One DATA text and one read offset shared by every reader, as a program's DATA pointer is; start
// puts a new text in and rewinds the offset to 0.
class ReadData : public NumbersTest {
  protected:
    std::string data;
    int32_t position = 0;
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(data.data()); }
    int32_t length() const { return int32_t(data.size()); }
    double number(uint32_t type) { return read_data_number(bytes(), &position, length(), type); }
    int64_t int64() { return read_data_int64(bytes(), &position, length()); }
    uint64_t uint64() { return read_data_uint64(bytes(), &position, length()); }
    void start(const std::string& text) {
        data = text;
        position = 0;
    }
};

// The position is where the offset stands after the read; every failing case expects 0, because a
// failed read rolls the offset back to the start of the item.
struct number_case {
    const char* data;
    uint32_t type;
    double value;
    int32_t error;
    int32_t position; // after the read
};

// The cases show the three ways a read can fail: error 6 for a value out of the target's range, 2
// for malformed text such as "1..2", and 4 where no item is left; an empty item such as ",7" reads
// as 0 without error.
TEST_F(ReadData, NumbersIntoTargets) {
    const double max_double = 1.7976931348623157e308;
    const std::string digits256(256, '1'), digits257(257, '1');
    const number_case cases[] = {
        {"1.5E3", type_double, 1500, 0, 5},
        {"-0.004", type_double, -0.004, 0, 6},
        {"&H1F", type_double, 31, 0, 4},
        {"&O17", type_double, 15, 0, 4},
        {"&h1f,2", type_int16, 31, 0, 5},
        {"&o17", type_int16, 15, 0, 4},
        {"+5", type_int16, 5, 0, 2},
        {".5", type_single, 0.5, 0, 2},
        {"5.", type_single, 5, 0, 2},
        {"00012.50", type_double, 12.5, 0, 8},
        {"1e2", type_double, 100, 0, 3},
        {"1D2", type_double, 100, 0, 3},
        {"1d-2", type_double, 0.01, 0, 4},
        {"E5", type_double, 0, 0, 2},
        {"", type_double, 0, 4, 0},
        {",7", type_double, 0, 0, 1}, // an empty item is 0
        {"-", type_double, 0, 0, 1},
        {"&", type_double, 0, 0, 1},
        {"&,5", type_double, 0, 0, 2},
        {"&H", type_double, 0, 0, 2},
        {"1.7976931348623157E308", type_double, max_double, 0, 22},
        {"179769313486231570000E288", type_double, max_double, 0, 25},
        {"1.79769313486231579E308", type_double, max_double, 0, 23}, // 18th digit dropped
        {"1.7976931348623158E308", type_double, 0, 6, 0},
        {"1E309", type_double, 0, 6, 0},
        {"1E-400", type_double, 0, 0, 6},
        {"1E-324", type_double, 0, 0, 6},
        {"5E-324", type_double, 5e-324, 0, 6},
        {"1E0000000000000000001", type_double, 10, 0, 21},
        {"1E999999999999999999", type_double, 0, 6, 0},
        {"1E-999999999999999999", type_double, 0, 0, 21},
        {"1E1234567890123456789", type_double, 0, 6, 0}, // a 19th exponent digit
        {"&HFFFFFFFFFFFFFFFF", type_double, -1, 0, 18},
        {"&H10000000000000000", type_double, 0, 6, 0},
        {"&O1777777777777777777777", type_double, -1, 0, 24},
        {"&O2000000000000000000000", type_double, 0, 6, 0},
        {"3.4E38", type_single, 3.4e38, 0, 6},
        {"3.5E38", type_single, 0, 6, 0},
        {"-3.5E38", type_single, 0, 6, 0},
        {"3.5E38", type_extended, 3.5e38, 0, 6},
        {"2.5", type_int16, 2, 0, 3},
        {"3.5", type_int16, 4, 0, 3},
        {"-2.5", type_int16, -2, 0, 4},
        {"32767", type_int16, 32767, 0, 5},
        {"32767.5", type_int16, 0, 6, 0},
        {"-32768", type_int16, -32768, 0, 6},
        {"-32769", type_int16, 0, 6, 0},
        {"65535", type_uint16, 65535, 0, 5},
        {"65536", type_uint16, 0, 6, 0},
        {"-1", type_uint16, 0, 6, 0},
        {"-0.4", type_uint16, 0, 0, 4},
        {"&HFFFF", type_int16, -1, 0, 6},
        {"&HFFFF", type_uint16, 65535, 0, 6},
        {"&H8000", type_int16, -32768, 0, 6},
        {"&H10000", type_int16, 0, 6, 0},
        {"&HFF", type_int8, -1, 0, 4},
        {"-129", type_int8, 0, 6, 0},
        {"&HFFF", type_bits12, -1, 0, 5},
        {"2047", type_bits12, 2047, 0, 4},
        {"2048", type_bits12, 0, 6, 0},
        {"2147483647", type_int32, 2147483647, 0, 10},
        {"4294967295", type_uint32, 4294967295.0, 0, 10},
        {"1E30", type_int32, 0, 6, 0},
        {"12 3", type_double, 0, 2, 0},
        {"1..2", type_double, 0, 2, 0},
        {"1E5E", type_double, 0, 2, 0},
        {"1E2.5", type_double, 0, 2, 0},
        {"--1", type_double, 0, 2, 0},
        {"1-", type_double, 0, 2, 0},
        {"abc", type_double, 0, 2, 0},
        {"&X", type_double, 0, 2, 0},
        {"&H1G", type_double, 0, 2, 0},
        {"&O8", type_double, 0, 2, 0},
        {"-&H1", type_double, 0, 2, 0},
    };
    // Each case starts again at offset 0 and takes its error, since a pending error would make the
    // next read return 0 without reading.
    for (const number_case& c : cases) {
        start(c.data);
        const double v = number(c.type);
        EXPECT_EQ(take_error(), c.error) << c.data;
        EXPECT_EQ(v, c.value) << c.data;
        EXPECT_EQ(position, c.position) << c.data;
    }
    // Neither run fits in the 22-case table. 256 ones still read, while 257 ones are refused as
    // overflow and rolled back even though their value, about 1.1e256, lies well inside the double
    // range, so the limit here is the count of digits.
    start(digits256);
    EXPECT_EQ(number(type_double), 1.1111111111111111e255);
    EXPECT_EQ(take_error(), 0);
    start(digits257);
    EXPECT_EQ(number(type_double), 0);
    EXPECT_EQ(take_error(), 6);
    EXPECT_EQ(position, 0);
}

// On success the offset is expected at the end of the text and on error at 0, so each case holds a
// single item.
struct int64_case {
    const char* data;
    int64_t value;
    int32_t error;
};

// These targets round halves away from zero: "2.5" gives 3 and "-2.5" gives -3, where the int16
// cases above give 2 and -2. A fraction that rounds back into range still fits, so
// "9223372036854775806.5" gives INT64_MAX but "9223372036854775807.5" overflows.
TEST_F(ReadData, SignedSixtyFourBitTargets) {
    const int64_case cases[] = {
        {"2.5", 3, 0},
        {"-2.5", -3, 0},
        {"0.5", 1, 0},
        {"0.49", 0, 0},
        {"0.05", 0, 0},
        {"123.456E1", 1235, 0},
        {"1E18", 1000000000000000000, 0},
        {"1E19", 0, 6},
        {"9223372036854775807", INT64_MAX, 0},
        {"9223372036854775806.5", INT64_MAX, 0},
        {"9223372036854775807.5", 0, 6},
        {"9223372036854775808", 0, 6},
        {"-9223372036854775808", INT64_MIN, 0},
        {"-9223372036854775808.4", INT64_MIN, 0},
        {"-9223372036854775808.5", 0, 6},
        {"-9223372036854775809", 0, 6},
        {"9.223372036854775807E18", INT64_MAX, 0},
        {"&HFFFFFFFFFFFFFFFF", -1, 0},
        {"&H7FFFFFFFFFFFFFFF", INT64_MAX, 0},
        {"&H10000000000000000", 0, 6},
        {"&O1777777777777777777777", -1, 0},
        {"1E-400", 0, 0},
        {"x", 0, 2},
    };
    // The offset check relies on each case being one item: a success reads to the end, an error
    // rolls back to 0.
    for (const int64_case& c : cases) {
        start(c.data);
        EXPECT_EQ(int64(), c.value) << c.data;
        EXPECT_EQ(take_error(), c.error) << c.data;
        EXPECT_EQ(position, c.error ? 0 : int32_t(data.size())) << c.data;
    }
}

struct uint64_case {
    const char* data;
    uint64_t value;
    int32_t error;
};

// "-0.4" rounds to 0 and is accepted, but "-0.5" rounds away from zero to -1 and overflows the
// unsigned target.
TEST_F(ReadData, UnsignedSixtyFourBitTargets) {
    const uint64_case cases[] = {
        {"18446744073709551615", UINT64_MAX, 0},
        {"18446744073709551614.5", UINT64_MAX, 0},
        {"18446744073709551615.5", 0, 6},
        {"18446744073709551616", 0, 6},
        {"1.8446744073709551615E19", UINT64_MAX, 0},
        {"1E20", 0, 6},
        {"2.5", 3, 0},
        {"-0.4", 0, 0},
        {"-0.5", 0, 6},
        {"-1", 0, 6},
        {"&HFFFFFFFFFFFFFFFF", UINT64_MAX, 0},
    };
    for (const uint64_case& c : cases) {
        start(c.data);
        EXPECT_EQ(uint64(), c.value) << c.data;
        EXPECT_EQ(take_error(), c.error) << c.data;
        EXPECT_EQ(position, c.error ? 0 : int32_t(data.size())) << c.data;
    }
}

// Items are taken in turn past their commas; once the last is read, a further read returns 0 with
// error 4 and the offset stays at the end of the text.
TEST_F(ReadData, ItemsInTurnThenOutOfData) {
    start("1.5E3,-0.004,&H1F,&O17");
    EXPECT_EQ(number(type_double), 1500);
    EXPECT_EQ(number(type_double), -0.004);
    EXPECT_EQ(number(type_int16), 31);
    EXPECT_EQ(number(type_int16), 15);
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(number(type_double), 0);
    EXPECT_EQ(take_error(), 4);
    EXPECT_EQ(position, length());
}

// 40000 is above the int16 maximum of 32767, so the read fails and the offset returns to 0;
// reading the same item into int32 then succeeds and the next read continues with 1.
TEST_F(ReadData, FailedItemCanBeReadAgainIntoAWiderTarget) {
    start("40000,1");
    EXPECT_EQ(number(type_int16), 0);
    EXPECT_EQ(take_error(), 6);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(number(type_int32), 40000);
    EXPECT_EQ(number(type_int16), 1);
}

// With error 5 already pending, both readers return 0 without moving the offset, and the pending
// error is still 5 afterwards.
TEST_F(ReadData, PendingErrorReadsNothing) {
    start("5");
    raise_error(5);
    EXPECT_EQ(number(type_double), 0);
    EXPECT_EQ(int64(), 0);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(take_error(), 5);
}

// Each target is filled with "old" before the read, so a case that expects "" shows that the read
// replaced the old text rather than keeping it.
struct string_case {
    const char* data;
    const char* first;
    int32_t position;
    int32_t error;
};

// Unquoted items keep their spaces and any quote inside them; an unclosed quote runs to the end;
// text after a closing quote, as in "\"a\"x,b", fails like an empty DATA text, with error 4,
// offset 0 and an empty target.
TEST_F(ReadData, Strings) {
    const string_case cases[] = {
        {"abc,def", "abc", 4, 0},        {"\"a,b\",c", "a,b", 6, 0},
        {"\"a,b\"", "a,b", 5, 0},        {"x\"y,z", "x\"y", 4, 0},
        {" spaced ,", " spaced ", 9, 0}, {",next", "", 1, 0},
        {"\"open", "open", 5, 0},        {"\"\"", "", 2, 0},
        {"\"a\"x,b", "", 0, 4},          {"", "", 0, 4},
    };
    for (const string_case& c : cases) {
        start(c.data);
        rt_str* v = str_assign(str_new(0, false), str_from_cstring("old"));
        read_data_string(bytes(), &position, length(), v);
        EXPECT_EQ(bytes_of(v), c.first) << c.data;
        EXPECT_EQ(position, c.position) << c.data;
        EXPECT_EQ(take_error(), c.error) << c.data;
        str_free(v);
    }
}

// String and number reads move one offset: after the quoted "x,y" the offset is at the end, so a
// fourth read finds nothing and raises error 4.
TEST_F(ReadData, StringsAndNumbersShareThePosition) {
    start("name,42,\"x,y\"");
    rt_str* v = str_new(0, false);
    read_data_string(bytes(), &position, length(), v);
    EXPECT_EQ(bytes_of(v), "name");
    EXPECT_EQ(number(type_int16), 42);
    read_data_string(bytes(), &position, length(), v);
    EXPECT_EQ(bytes_of(v), "x,y");
    read_data_string(bytes(), &position, length(), v);
    EXPECT_EQ(bytes_of(v), "");
    EXPECT_EQ(take_error(), 4);
    str_free(v);
}

} // namespace

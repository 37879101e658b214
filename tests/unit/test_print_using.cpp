// PRINT USING: every numeric field kind with rounding, carries and overflow, exponent fields,
// string fields, literal text and underscores, the template scan across items, and the errors.
#include "runtime/numbers/print_using.h"
#include "test_numbers_fixture.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// Each test appends to one result string, made in SetUp after the NumbersTest steps and freed in
// TearDown before them.
class PrintUsing : public NumbersTest {
  protected:
    rt_str* result = nullptr;
    void SetUp() override {
        NumbersTest::SetUp();
        result = str_new(0, false);
    }
    void TearDown() override {
        str_free(result);
        NumbersTest::TearDown();
    }
    std::string text() const { return bytes_of(result); }
    // Emptying result between cases keeps each check to the text of a single item.
    void clear() { str_assign(result, empty_string); }
};

enum class kind { integer, unsigned64, single, double64, extended };

// The value is held as long double so one table can carry every item type. place converts it to
// the type the case names.
struct using_case {
    const char* tmpl;
    kind type;
    long double value;
    const char* text;
};

// Sends the value to the using_ function for its type and returns that function's result, the
// template position where the next item starts.
int32_t place(kind type, const rt_str* tmpl, int32_t position, long double value, rt_str* out) {
    switch (type) {
    case kind::integer:
        return using_integer(tmpl, position, int64_t(value), out);
    case kind::unsigned64:
        return using_unsigned(tmpl, position, uint64_t(value), out);
    case kind::single:
        return using_single(tmpl, position, float(value), out);
    case kind::double64:
        return using_double(tmpl, position, double(value), out);
    case kind::extended:
        return using_extended(tmpl, position, value, out);
    }
    // Reached only for a kind value outside the enum.
    return 0;
}

// A result wider than the field is printed in full after a %: 123.456 at ##.## needs 123.46, six
// characters for five. Rounding can carry into an extra digit, so 99.996 becomes 100.00 and
// overflows while 9.996 becomes 10.00 and just fits. The exponent letter follows the type: E for
// integer and single, D for double, F for extended. Four carets hold two exponent digits, so 1e100
// needs five.
TEST_F(PrintUsing, NumericFields) {
    const kind i = kind::integer, s = kind::single, d = kind::double64, x = kind::extended,
               u = kind::unsigned64;
    const using_case cases[] = {
        {"##.##", d, 5, " 5.00"},
        {"##.##", d, 0.5, " 0.50"},
        {"##.##", d, 0.05, " 0.05"},
        {"##.##", d, 0, " 0.00"},
        {"##.##", d, -0.5, "-0.50"},
        {"##.##", d, 123.456, "%123.46"},
        {"##.##", d, -12.5, "%-12.50"},
        {"##.##", s, 1.005f, " 1.00"}, // the single is just below 1.005
        {"##.##", d, 1.125, " 1.13"},
        {"##.##", d, 99.996, "%100.00"},
        {"##.##", d, 9.996, "10.00"},
        {"##.##", d, -9.996, "%-10.00"},
        {"#.#", d, 0.05, "0.1"},
        {"#.#", d, 0.04, "0.0"},
        {".##", d, 0, ".00"},
        {".##", d, 0.5, ".50"},
        {".##", d, 0.996, "%1.00"},
        {".##", d, -0.5, "%-.50"},
        {".##", d, -0.05, "%-.05"}, // no room for the sign: too wide for the field
        // The sign takes the only digit place and every digit prints as 0: a bare "-" or "-.00"
        // would hide the value, so the field overflows and shows its 0.
        {"#", d, -0.3, "%-0"},
        {"#.##", d, -0.001, "%-0.00"},
        {"#.##", d, -0.004, "%-0.00"},
        {".##", d, -0.001, "%-0.00"},
        {"$$.##", d, -0.001, "%-$0.00"},
        {"#.##", d, -0.5, "-.50"},   // a digit shows: no overflow
        {"#.##", d, -0.006, "-.01"}, // rounds to a digit that shows
        {"#", d, -0.6, "%-1"},
        {"##", d, -0.3, "-0"},
        {"#", i, 0, "0"},
        {"#", i, 7, "7"},
        {"#", i, -7, "%-7"},
        {"###", i, -7, " -7"},
        {"###", i, 1234, "%1234"},
        {"#,###", i, 1234567, "%1,234,567"},
        {"##,###", i, 1234, " 1,234"},
        {"##,###.##", d, 12345.678, "12,345.68"},
        {"##,###.##", d, 999.999, " 1,000.00"},
        {"#########,", i, 1234567, " 1,234,567"},
        {"**##.##", d, 1.5, "***1.50"},
        {"**##.##", d, -1.5, "**-1.50"},
        {"$$##.##", d, 12.5, " $12.50"},
        {"**$##.##", d, 12.5, "**$12.50"},
        {"+##.##", d, 1.5, "+ 1.50"},
        {"+##.##", d, -1.5, "- 1.50"},
        {"##.##-", d, -1.5, " 1.50-"},
        {"##.##-", d, 1.5, " 1.50 "},
        {"##.##+", d, 1.5, " 1.50+"},
        {"##.##+", d, -1.5, " 1.50-"},
        {"###", u, 18446744073709551615.0L, "%18446744073709551615"},
        {"####", i, -9223372036854775807.0L - 1, "%-9223372036854775808"},
        {"#.###############", d, 0.1, "0.100000000000000"},
        {"#.####################", d, 0.1, "0.10000000000000000555"},
        {"##.##", x, 2.675L, " 2.67"}, // 2.67499... as an extended value
        {"##.##^^^^", i, 12345, " 1.23E+04"},
        {"##.##^^^^", d, 12345, " 1.23D+04"},
        {"##.##^^^^", s, 12345, " 1.23E+04"},
        {"##.##^^^^", x, 12345, " 1.23F+04"},
        {"##.##^^^^", d, 1e100, "% 1.00D+100"},
        {"##.##^^^^^", d, 1e100, " 1.00D+100"},
        {"##.##^^^^", d, -12345, "-1.23D+04"},
        {"##.##^^^^", d, 0.000123, " 1.23D-04"},
        {"##.##^^^^", d, 9.999, " 1.00D+01"},
        {"##.##^^^^", d, 0, " 0.00D+00"},
        {".##^^^^", d, 0.5, "0.5D+00"},
        {".##^^^^", d, -0.5, "-.5D+00"},
        {"+.##^^^^", d, 0.5, "+.50D+00"},
        {"#^^^^", d, 5, "5D+00"},
        {"#^^^^", d, -5, "%-5D+00"},
        {".#^^^^", d, 0.5, " 5D-01"},
        {"###.##^^^^-", d, -1.5, "150.00D-02-"},
        {"$$#.#^^^^", d, 2.5, "$ 2.5D+00"},
        {"##.##^^^^", x, 1e4000L, "% 1.00F+4000"},
        {"##.##", x, 1e30L, "%1000000000000000000024696061952.00"},
    };
    // Each template holds one field and nothing after it, so every call must return position 0,
    // the template's start.
    for (const using_case& c : cases) {
        clear();
        EXPECT_EQ(place(c.type, str_from_cstring(c.tmpl), 0, c.value, result), 0) << c.tmpl;
        EXPECT_EQ(take_error(), 0) << c.tmpl;
        EXPECT_EQ(text(), c.text) << c.tmpl << " with " << double(c.value);
    }
}

TEST_F(PrintUsing, StringFieldsLiteralsAndUnderscores) {
    struct string_case {
        const char* tmpl;
        const char* item;
        const char* text;
    };
    const string_case cases[] = {
        {"\\  \\", "Hello", "Hell"},
        {"\\  \\", "Hi", "Hi  "},
        {"\\\\", "Hello", "He"},
        {"!", "Hello", "H"},
        {"!", "", " "},
        {"&", "Hello", "Hello"},
        {"_#&", "Hello", "#Hello"},
        {"Name: & <", "Ann", "Name: Ann <"},
        {"\\ x\\&", "Hi", "\\ x\\Hi"}, // a backslash not closed by blanks is literal
        {"__&_", "a", "_a_"},          // an underscore at the very end is literal
    };
    for (const string_case& c : cases) {
        clear();
        EXPECT_EQ(using_string(str_from_cstring(c.tmpl), 0, str_from_cstring(c.item), result), 0)
            << c.tmpl;
        EXPECT_EQ(take_error(), 0) << c.tmpl;
        EXPECT_EQ(text(), c.text) << c.tmpl;
    }
}

// Each call prints literal text up to its field, then the field, then literal text up to the next
// field or the template's end. It returns where it stopped, which is 0 at the end.
TEST_F(PrintUsing, ItemsWalkTheTemplate) {
    rt_str* tmpl = str_from_cstring("Total: ###");
    EXPECT_EQ(using_integer(tmpl, 0, 42, result), 0);
    EXPECT_EQ(text(), "Total:  42");

    clear();
    tmpl = str_from_cstring("#  ");
    EXPECT_EQ(using_integer(tmpl, 0, 1, result), 0);
    EXPECT_EQ(using_integer(tmpl, 0, 2, result), 0);
    EXPECT_EQ(text(), "1  2  ");

    clear();
    tmpl = str_from_cstring("(## and & and #.#) end");
    // The call prints "(12 and " and returns 8, where & begins. The string item then stops at the
    // #.# at 14, and 2.25 prints as 2.3 together with the rest, ending the template.
    int32_t at = using_integer(tmpl, 0, 12, result);
    EXPECT_EQ(at, 8);
    at = using_string(tmpl, at, str_from_cstring("x"), result);
    EXPECT_EQ(at, 14);
    at = using_double(tmpl, at, 2.25, result);
    EXPECT_EQ(at, 0);
    EXPECT_EQ(text(), "(12 and x and 2.3) end");
    // A fourth item starts again at the beginning.
    at = using_integer(tmpl, at, 7, result);
    EXPECT_EQ(text(), "(12 and x and 2.3) end( 7 and ");
    EXPECT_EQ(at, 8);
    // A lone + or point is literal text.
    clear();
    EXPECT_EQ(using_integer(str_from_cstring("+ . #"), 0, 3, result), 0);
    EXPECT_EQ(text(), "+ . 3");
    EXPECT_EQ(take_error(), 0);
}

// Placing a number in & or a string in ### is error 13. A template with no field, whether empty or
// only literals such as "+.", is error 5.
TEST_F(PrintUsing, Errors) {
    EXPECT_EQ(using_integer(str_from_cstring("&"), 0, 1, result), 0);
    EXPECT_EQ(take_error(), 13);
    EXPECT_EQ(using_string(str_from_cstring("a ###"), 0, str_from_cstring("x"), result), 0);
    EXPECT_EQ(take_error(), 13);
    EXPECT_EQ(using_integer(str_from_cstring("only text"), 0, 1, result), 0);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(using_integer(str_from_cstring(""), 0, 1, result), 0);
    EXPECT_EQ(take_error(), 5);
    EXPECT_EQ(using_string(str_from_cstring("+."), 0, str_from_cstring("x"), result), 0);
    EXPECT_EQ(take_error(), 5);
    // Infinities and NaN are error 5 for every floating type.
    const double not_numbers[] = {std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::nan("")};
    for (double v : not_numbers) {
        EXPECT_EQ(using_double(str_from_cstring("##.##"), 0, v, result), 0);
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(using_single(str_from_cstring("##.##"), 0, float(v), result), 0);
        EXPECT_EQ(take_error(), 5);
        EXPECT_EQ(using_extended(str_from_cstring("##.##"), 0, v, result), 0);
        EXPECT_EQ(take_error(), 5);
    }
    EXPECT_EQ(text(), "") << "nothing of a failed item is appended";
    // A position outside the template starts at its beginning.
    EXPECT_EQ(using_integer(str_from_cstring("#"), 99, 4, result), 0);
    EXPECT_EQ(text(), "4");
    // An error pending before the call stays pending: the item is still printed, and take_error
    // then returns 6 rather than 0.
    raise_error(6);
    EXPECT_EQ(using_integer(str_from_cstring("#"), 0, 4, result), 0);
    EXPECT_EQ(text(), "4");
    EXPECT_EQ(take_error(), 6);
}

} // namespace

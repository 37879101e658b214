// SPACE$, STRING$, LSET and RSET.
#include "runtime/numbers/string_fill.h"
#include "test_numbers_fixture.h"

#include <cstdint>

namespace {

class StringFill : public NumbersTest {
  protected:
    // A 4-byte fixed-length target over its own memory.
    uint8_t memory[4] = {'w', 'x', 'y', 'z'};
    rt_str* target() { return str_fixed(memory, 4, true); }
};

TEST_F(StringFill, SpacesAndRepeats) {
    EXPECT_EQ(bytes_of(spaces(3)), "   ");
    EXPECT_EQ(bytes_of(spaces(0)), "");
    EXPECT_EQ(bytes_of(spaces(-5)), "");
    EXPECT_EQ(bytes_of(repeat_char(3, 'A')), "AAA");
    EXPECT_EQ(bytes_of(repeat_char(2, 0x141)), "AA"); // the low byte
    EXPECT_EQ(bytes_of(repeat_char(2, -1)), "\xFF\xFF");
    EXPECT_EQ(bytes_of(repeat_char(-1, 'A')), "");
    EXPECT_EQ(take_error(), 0);
}

struct set_case {
    const char* source;
    const char* lset;
    const char* rset;
};

// Both directions pad with spaces to the target's 4 bytes, and a longer source keeps its leftmost
// bytes even for RSET: "ABCDEF" gives "ABCD" either way.
TEST_F(StringFill, LeftAndRightSet) {
    const set_case cases[] = {
        {"AB", "AB  ", "  AB"},   {"ABCDEF", "ABCD", "ABCD"}, {"", "    ", "    "},
        {"WXYZ", "WXYZ", "WXYZ"}, {"Q", "Q   ", "   Q"},
    };
    for (const set_case& c : cases) {
        // Each call wraps the same 4 bytes, so a case starts from what the previous one left;
        // every case overwrites all four, so this cannot change a result.
        rt_str* t = target();
        left_set(t, str_from_cstring(c.source));
        EXPECT_EQ(bytes_of(t), c.lset) << c.source;
        right_set(t, str_from_cstring(c.source));
        EXPECT_EQ(bytes_of(t), c.rset) << c.source;
        EXPECT_EQ(t->len, 4);
    }
}

// A variable target keeps its own length: "hello" is 5 bytes, so RSET of "ab" pads with three
// spaces rather than shrinking to 2.
TEST_F(StringFill, VariableTargetKeepsItsLength) {
    rt_str* v = str_assign(str_new(0, false), str_from_cstring("hello"));
    right_set(v, str_from_cstring("ab"));
    EXPECT_EQ(bytes_of(v), "   ab");
    // Setting a string from itself leaves its bytes unchanged.
    left_set(v, v); // itself
    EXPECT_EQ(bytes_of(v), "   ab");
    str_free(v);
}

// While error 5 is pending, LSET and RSET leave the target as "wxyz", SPACE$ gives an empty
// string, and the error stays pending for take_error.
TEST_F(StringFill, PendingErrorChangesNothing) {
    rt_str* t = target();
    raise_error(5);
    left_set(t, str_from_cstring("AB"));
    right_set(t, str_from_cstring("AB"));
    EXPECT_EQ(bytes_of(t), "wxyz");
    EXPECT_EQ(bytes_of(spaces(3)), "");
    EXPECT_EQ(take_error(), 5);
}

} // namespace

// Runtime strings: the derived family (LEFT$ ... RTRIM$) for each kind of argument, CHR$, INSTR,
// the MID$ statement and the comparisons.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/process/startup.h"
#include "test_strings_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// Builds a temporary that owns fresh bytes from str_new and copies the text into them, unlike lit,
// which wraps the caller's text. Empty text skips the copy, so no byte is touched through the data
// of a zero-length string.
rt_str* plain_temporary(const std::string& text) {
    rt_str* t = str_new(uint32_t(text.size()), true);
    if (!text.empty()) std::memcpy(t->data, text.data(), text.size());
    return t;
}

// Inherits the StringTest setup: each test starts with no pending error, records the temporary
// mark, and releases everything above it at teardown.
class StringOps : public StringTest {};

// One table row: the operation, its input, the text it must give, and whether the argument itself
// is returned.
struct derived_case {
    const char* name;
    std::function<rt_str*(rt_str*)> op;
    std::string input;
    std::string expected;
    bool unchanged; // the argument itself comes back
};

// The expected values show how MID$ clips: positions below 1 still count. So "MID$ 0,2" covers
// positions 0 and 1 and yields "H", and "MID$ -5,3" covers -5..-3 and yields nothing. Case changes
// touch only ASCII letters: "{", "`", "@" and the high bytes stay. The trims remove spaces but not
// tabs.
const derived_case derived_cases[] = {
    {"LEFT$ 2", [](rt_str* s) { return str_left(s, 2); }, "HELLO", "HE", false},
    {"LEFT$ -3", [](rt_str* s) { return str_left(s, -3); }, "HELLO", "", false},
    {"LEFT$ 1000", [](rt_str* s) { return str_left(s, 1000); }, "HELLO", "HELLO", true},
    {"LEFT$ 0 of empty", [](rt_str* s) { return str_left(s, 0); }, "", "", true},
    {"RIGHT$ 3", [](rt_str* s) { return str_right(s, 3); }, "HELLO", "LLO", false},
    {"RIGHT$ -1", [](rt_str* s) { return str_right(s, -1); }, "HELLO", "", false},
    {"RIGHT$ 5", [](rt_str* s) { return str_right(s, 5); }, "HELLO", "HELLO", true},
    {"MID$ 0,2", [](rt_str* s) { return str_mid(s, 0, 2, true); }, "HELLO", "H", false},
    {"MID$ 6,1", [](rt_str* s) { return str_mid(s, 6, 1, true); }, "HELLO", "", false},
    {"MID$ 3", [](rt_str* s) { return str_mid(s, 3, 0, false); }, "HELLO", "LLO", false},
    {"MID$ 2,3", [](rt_str* s) { return str_mid(s, 2, 3, true); }, "HELLO", "ELL", false},
    {"MID$ 4,100", [](rt_str* s) { return str_mid(s, 4, 100, true); }, "HELLO", "LO", false},
    {"MID$ -5,3", [](rt_str* s) { return str_mid(s, -5, 3, true); }, "HELLO", "", false},
    {"MID$ 2,0", [](rt_str* s) { return str_mid(s, 2, 0, true); }, "HELLO", "", false},
    {"MID$ 1,5", [](rt_str* s) { return str_mid(s, 1, 5, true); }, "HELLO", "HELLO", true},
    {"MID$ -3", [](rt_str* s) { return str_mid(s, -3, 0, false); }, "HELLO", "HELLO", true},
    {"MID$ 9", [](rt_str* s) { return str_mid(s, 9, 0, false); }, "HELLO", "", false},
    {"MID$ extreme", [](rt_str* s) { return str_mid(s, INT32_MIN, INT32_MAX, true); }, "HELLO", "",
     false},
    {"MID$ big n", [](rt_str* s) { return str_mid(s, 0, INT32_MAX, true); }, "HELLO", "HELLO",
     true},
    {"UCASE$", [](rt_str* s) { return str_ucase(s); }, "aZz{`@ \xe1", "AZZ{`@ \xe1", false},
    {"UCASE$ empty", [](rt_str* s) { return str_ucase(s); }, "", "", true},
    {"LCASE$", [](rt_str* s) { return str_lcase(s); }, "AzZ[@` \xc1", "azz[@` \xc1", false},
    {"LTRIM$", [](rt_str* s) { return str_ltrim(s); }, "  \tx ", "\tx ", false},
    {"LTRIM$ none", [](rt_str* s) { return str_ltrim(s); }, "x  ", "x  ", true},
    {"LTRIM$ all", [](rt_str* s) { return str_ltrim(s); }, "   ", "", false},
    {"RTRIM$", [](rt_str* s) { return str_rtrim(s); }, " x\t  ", " x\t", false},
    {"RTRIM$ none", [](rt_str* s) { return str_rtrim(s); }, "  x", "  x", true},
    {"RTRIM$ empty", [](rt_str* s) { return str_rtrim(s); }, "", "", true},
};

// Runs every row three times, once per kind of argument, and releases that row's temporaries
// before the next row.
TEST_F(StringOps, DerivedFamilyOnEveryKindOfArgument) {
    for (const derived_case& c : derived_cases) {
        SCOPED_TRACE(c.name);
        // A literal wrapper: never written, so any change is a copy and the wrapper is freed.
        {
            // A private copy of the input, so the check below can show the wrapper never wrote
            // into the text it points at.
            std::string backing = c.input;
            rt_str* s = lit(backing);
            // The slot is read before the call because the call may free the wrapper. A freed slot
            // then reads freed_slot.
            int32_t slot = s->temp_index;
            rt_str* r = c.op(s);
            EXPECT_EQ(text_of(r), c.expected);
            EXPECT_EQ(backing, c.input);
            EXPECT_EQ(r == s, c.unchanged);
            if (!c.unchanged) {
                EXPECT_EQ(temp_list[slot], freed_slot);
            }
        }
        // A variable keeps its value; a changed result is a new temporary.
        {
            // The variable must survive the call untouched, so any changed result has to be a
            // separate string.
            rt_str* v = variable(c.input);
            rt_str* r = c.op(v);
            EXPECT_EQ(text_of(r), c.expected);
            EXPECT_EQ(text_of(v), c.input);
            EXPECT_EQ(r == v, c.unchanged);
            if (r != v) {
                EXPECT_EQ(r->temporary, 1);
            }
            // Only the variable is freed here; a temporary result is left for the temp_release at
            // the end of the row.
            str_free(v);
        }
        // A plain temporary is changed in place, inside the bytes it already had.
        {
            // A temporary owns its bytes, so shortening may advance data and cut len instead of
            // copying. For example, RIGHT$ 3 of "HELLO" can leave data two bytes on with len 3,
            // still ending at start + 5.
            rt_str* t = plain_temporary(c.input);
            uint8_t* start = t->data;
            rt_str* r = c.op(t);
            EXPECT_EQ(r, t);
            EXPECT_EQ(text_of(r), c.expected);
            EXPECT_GE(r->data, start);
            EXPECT_LE(r->data + r->len, start + c.input.size());
        }
        temp_release(mark, 0);
    }
}

// Codes 0 through 255 give a one-byte temporary. 256 and -1 set pending error 5 and still return
// an empty temporary.
TEST_F(StringOps, ChrGivesOneByteOrErrorFive) {
    rt_str* a = str_chr(0);
    EXPECT_EQ(a->len, 1);
    EXPECT_EQ(a->data[0], 0);
    EXPECT_EQ(text_of(str_chr(255)), "\xff");
    EXPECT_EQ(pending_error.load(), 0);
    rt_str* bad = str_chr(256);
    EXPECT_EQ(pending_error.load(), 5);
    EXPECT_EQ(bad->len, 0);
    EXPECT_EQ(bad->temporary, 1);
    // Clearing the error first shows that -1 raises error 5 on its own, rather than the value left
    // from 256.
    pending_error.store(0);
    EXPECT_EQ(str_chr(-1)->len, 0);
    EXPECT_EQ(pending_error.load(), 5);
}

// Results are 1-based positions or 0, and matching is case-sensitive. An empty search string gives
// 1 with no start but 0 in an empty string. With an explicit start, an empty search string gives
// the start itself when it is at most the length (5 gives 5), and 0 past it (6) or at 0.
TEST_F(StringOps, InstrCases) {
    struct {
        int32_t start;
        bool has_start;
        const char* s;
        const char* find;
        int32_t expected;
    } cases[] = {
        {0, false, "HELLO", "LL", 3},
        {0, false, "HELLO", "", 1},
        {0, false, "", "", 0},
        {0, false, "", "A", 0},
        {0, true, "HELLO", "L", 3},
        {-7, true, "HELLO", "L", 3},
        {0, true, "HELLO", "", 0},
        {4, true, "HELLO", "L", 4},
        {5, true, "HELLO", "L", 0},
        {6, true, "HELLO", "", 0},
        {5, true, "HELLO", "", 5},
        {4, true, "HELLO", "LO", 4},
        {5, true, "HELLO", "LO", 0},
        {0, false, "HELLO", "HELLO!", 0},
        {0, false, "abcabd", "abd", 4},
        {0, false, "yes", "Yes", 0},
        {INT32_MAX, true, "HELLO", "O", 0},
    };
    // Each round makes two literal wrappers. The fixture's teardown releases them.
    for (const auto& c : cases) {
        rt_str* s = lit(c.s);
        rt_str* f = lit(c.find);
        EXPECT_EQ(str_instr(c.start, s, f, c.has_start), c.expected)
            << c.s << " " << c.find << " from " << c.start;
        // INSTR consumes nothing.
        EXPECT_EQ(s->temporary, 1);
        EXPECT_EQ(f->temporary, 1);
    }
}

// The string covers only "xxa" of the backing. Reading one byte past its length would find "ab" at
// position 3.
TEST_F(StringOps, InstrReadsNothingPastTheString) {
    // The searched bytes end right where a match would continue.
    const char backing[] = "xxab";
    rt_str* s = str_from_text(backing, 3);
    EXPECT_EQ(str_instr(0, s, lit("ab"), false), 0);
    EXPECT_EQ(str_instr(0, s, lit("xa"), false), 2);
}

// The target is overwritten in place and never changes length. Bytes are written only where
// source, count and target all reach. For example, start 0 with "abc" maps positions 0..2, drops
// position 0, and puts "bc" at 1..2, giving "bcLLO". Start -2 maps -2..0 and writes nothing.
TEST_F(StringOps, MidStatementCases) {
    struct {
        const char* target;
        int32_t start;
        int32_t n;
        bool has_n;
        const char* source;
        const char* expected;
    } cases[] = {
        {"HELLO", 2, 0, false, "ab", "HabLO"},
        {"HELLO", 4, 0, false, "abcdef", "HELab"},
        {"HELLO", 2, 1, true, "abc", "HaLLO"},
        {"HELLO", 0, 0, false, "abc", "bcLLO"},
        {"HELLO", -1, 0, false, "abc", "cELLO"},
        {"HELLO", -2, 0, false, "abc", "HELLO"},
        {"HELLO", 6, 0, false, "abc", "HELLO"},
        {"HELLO", 1, 0, true, "abc", "HELLO"},
        {"HELLO", 1, -4, true, "abc", "HELLO"},
        {"HELLO", 1, 9, true, "ab", "abLLO"},
        {"HELLO", 5, 3, true, "xyz", "HELLx"},
        {"", 1, 0, false, "abc", ""},
        {"HELLO", INT32_MIN, INT32_MAX, true, "abc", "HELLO"},
    };
    for (const auto& c : cases) {
        // The target sits between guard bytes so any write outside it shows.
        std::string backing = std::string("#") + c.target + "#";
        rt_str* target = str_fixed(reinterpret_cast<uint8_t*>(backing.data() + 1),
                                   int32_t(std::strlen(c.target)), true);
        str_mid_statement(target, c.start, c.n, lit(c.source), c.has_n);
        EXPECT_EQ(backing, std::string("#") + c.expected + "#")
            << c.target << " " << c.start << "," << c.n << " " << c.source;
        EXPECT_EQ(target->len, int32_t(std::strlen(c.target)));
    }
}

TEST_F(StringOps, MidStatementSpecialTargets) {
    rt_str* v = variable("ABCDE");
    // Copying byte by byte from the front would give "AAAAA", because each write feeds the next
    // read. The expected "AABCD" shows the source is read as it was before the write.
    str_mid_statement(v, 2, 0, v, false);
    EXPECT_EQ(text_of(v), "AABCD") << "a source that is the target copies as through a buffer";

    // With error 5 pending, the statement must leave the target unchanged.
    pending_error.store(5);
    str_mid_statement(v, 1, 0, lit("zz"), false);
    EXPECT_EQ(text_of(v), "AABCD") << "nothing happens while an error is pending";
    pending_error.store(0);

    // The shared empty string must keep length 0 even when used as a target.
    str_mid_statement(empty_string, 1, 0, lit("zz"), false);
    EXPECT_EQ(empty_string->len, 0);
    str_free(v);
}

// Each function returns -1 for true and 0 for false. Bytes compare unsigned ("\x80" above "\x7f"),
// and "Yes" sorts before "yes". A proper prefix is smaller ("yes" below "yes "), while "abd" beats
// the longer "abcz" at the first differing byte.
TEST_F(StringOps, Comparisons) {
    struct {
        const char* a;
        const char* b;
        int32_t eq, ne, lt, gt, le, ge;
    } cases[] = {
        {"yes", "Yes", 0, -1, 0, -1, 0, -1},
        {"", "", -1, 0, 0, 0, -1, -1},
        {"Yes", "yes", 0, -1, -1, 0, -1, 0},
        {"yes", "yes ", 0, -1, -1, 0, -1, 0},
        {"", "OK", 0, -1, -1, 0, -1, 0},
        {"OK", "OK", -1, 0, 0, 0, -1, -1},
        {"\x80", "\x7f", 0, -1, 0, -1, 0, -1},
        {"abd", "abcz", 0, -1, 0, -1, 0, -1},
        {"Do you want to take the stupid test?", "Do you want to take the stupid test?", -1, 0, 0,
         0, -1, -1},
    };
    for (const auto& c : cases) {
        rt_str* a = lit(c.a);
        rt_str* b = lit(c.b);
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(str_equal(a, b), c.eq);
        EXPECT_EQ(str_not_equal(a, b), c.ne);
        EXPECT_EQ(str_less(a, b), c.lt);
        EXPECT_EQ(str_greater(a, b), c.gt);
        EXPECT_EQ(str_less_equal(a, b), c.le);
        EXPECT_EQ(str_greater_equal(a, b), c.ge);
        // Comparisons consume neither operand: both are still temporaries afterwards.
        EXPECT_EQ(a->temporary, 1);
        EXPECT_EQ(b->temporary, 1);
    }
}

} // namespace

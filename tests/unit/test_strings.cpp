// Runtime strings: ownership and placement. Steals, in-place growth and relocation, temporaries
// released at the mark, compaction and growth of string_space, the low area and its descriptors
// in emulated memory, list growth, and the critical errors of the string stores.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/process/startup.h"
#include "test_invariant.h"
#include "test_strings_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A text unique to index i, of the given length.
std::string pattern(int i, size_t len) {
    std::string s(len, ' ');
    for (size_t k = 0; k < len; k++)
        s[k] = char('A' + (i * 7 + int(k)) % 26);
    return s;
}

// Every live slot of a list names its own index, and the strings lie in address order without
// overlapping and inside their arena.
void expect_list_consistent(const str_area_list& list, const uint8_t* base, size_t end) {
    const uint8_t* previous_end = base;
    for (int32_t i = 0; i < list.count; i++) {
        const rt_str* s = list.slots[i];
        if (s == freed_slot) continue;
        ASSERT_EQ(s->area_index, i);
        ASSERT_GE(s->data, previous_end) << "slot " << i;
        ASSERT_LE(size_t(s->data - base) + size_t(s->len), end) << "slot " << i;
        previous_end = s->data + s->len;
    }
}

void expect_stores_consistent() {
    expect_list_consistent(string_space_list, string_space, string_space_size);
    expect_list_consistent(low_area_list, low_area, low_area_top);
}

// After every test both stores are still consistent.
class Strings : public StringTest {
  protected:
    void TearDown() override {
        StringTest::TearDown();
        expect_stores_consistent();
    }
};

TEST_F(Strings, AssigningATemporaryStealsItsBytes) {
    rt_str* v = str_new(0, false);
    rt_str* t = str_concat(lit("abc"), lit("def"));
    uint8_t* bytes = t->data;
    int32_t slot = t->temp_index;
    int32_t area_slot = t->area_index;
    int32_t old_slot = v->area_index;

    EXPECT_EQ(str_assign(v, t), v);
    EXPECT_EQ(v->data, bytes);
    EXPECT_EQ(text_of(v), "abcdef");
    EXPECT_EQ(v->area_index, area_slot);
    EXPECT_EQ(string_space_list.slots[area_slot], v);
    EXPECT_EQ(string_space_list.slots[old_slot], freed_slot);
    EXPECT_EQ(temp_list[slot], freed_slot);
    EXPECT_EQ(v->temporary, 0);
    // The temporary's descriptor went back on the free stack and is the next one handed out.
    rt_str* next = str_new(0, false);
    EXPECT_EQ(next, t);
    str_free(next);
    str_free(v);
}

TEST_F(Strings, AssigningALiteralCopiesAndFreesTheWrapper) {
    static const char text[] = "literal";
    rt_str* v = str_new(0, false);
    rt_str* l = str_from_text(text, 7);
    int32_t slot = l->temp_index;
    str_assign(v, l);
    EXPECT_NE(v->data, reinterpret_cast<const uint8_t*>(text));
    EXPECT_EQ(text_of(v), "literal");
    EXPECT_EQ(temp_list[slot], freed_slot);
    EXPECT_EQ(temp_mark_now(), mark);
    str_free(v);
}

TEST_F(Strings, GrowsInPlaceWhenLastAndRelocatesWhenBlocked) {
    rt_str* v = variable("ab");
    uint8_t* first = v->data;
    str_assign(v, lit("abcdefgh"));
    EXPECT_EQ(v->data, first) << "the last string grows into the space after it";
    EXPECT_EQ(string_space_used, size_t(v->data - string_space) + 8);

    rt_str* w = variable("wxyz");
    str_assign(v, lit("0123456789abcdefghij"));
    EXPECT_NE(v->data, first) << "w's bytes follow v, so v must move";
    EXPECT_EQ(text_of(v), "0123456789abcdefghij");
    EXPECT_EQ(text_of(w), "wxyz");
    EXPECT_GT(v->area_index, w->area_index);

    // A shorter value is copied into the existing buffer.
    uint8_t* moved = v->data;
    str_assign(v, lit("xy"));
    EXPECT_EQ(v->data, moved);
    EXPECT_EQ(text_of(v), "xy");
    str_free(w);
    str_free(v);
}

TEST_F(Strings, FixedLengthTargetsPadOrCut) {
    struct {
        const char* value;
        const char* stored;
    } cases[] = {{"ABC", "ABC  "}, {"ABCDEFG", "ABCDE"}, {"", "     "}, {"VWXYZ", "VWXYZ"}};
    for (const auto& c : cases) {
        uint8_t memory[7] = {'[', 0, 0, 0, 0, 0, ']'};
        rt_str* f = str_fixed(memory + 1, 5, false);
        str_assign(f, lit(c.value));
        EXPECT_EQ(f->len, 5);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(memory), 7),
                  std::string("[") + c.stored + "]")
            << c.value;
        str_free(f);
    }
}

TEST_F(Strings, FreeingTheNewestStringReusesItsSpace) {
    rt_str* below = variable("below");
    // A statement that makes and drops a string over and over uses the same bytes every time
    // (from the second round on: the first free leaves the slack behind the string below).
    const uint8_t* second = nullptr;
    const size_t used = string_space_used;
    for (int round = 0; round < 1000; ++round) {
        rt_str* top = str_new(100, false);
        if (round == 1) second = top->data;
        if (round >= 1) {
            EXPECT_EQ(top->data, second) << "round " << round;
        }
        EXPECT_GE(top->data, below->data + below->len) << "round " << round;
        str_free(top);
    }
    EXPECT_LE(string_space_used, used + 100) << "the freed strings' space was not given back";
    EXPECT_EQ(text_of(below), "below");
    str_free(below);
}

TEST_F(Strings, TempReleaseFreesEveryTemporaryAboveTheMarkOnly) {
    rt_str* keep = variable("keep");
    rt_str* a = str_concat(lit("x"), lit("y"));
    rt_str* b = str_ucase(str_from_cstring("mixed"));
    rt_str* c = str_chr(65);
    ASSERT_GT(temp_mark_now(), mark);
    (void)a;
    (void)b;
    (void)c;
    EXPECT_EQ(temp_release(mark, 42), 42);
    EXPECT_EQ(temp_mark_now(), mark);
    EXPECT_EQ(text_of(keep), "keep");
    // The next temporary lands right at the mark again.
    rt_str* t = str_chr(66);
    EXPECT_EQ(t->temp_index, mark);
    temp_release(mark, 0);
    str_free(keep);
}

TEST_F(Strings, ConcatReturnsTheNonEmptyOperandItself) {
    rt_str* b = lit("second");
    rt_str* e = str_from_text("", 0);
    EXPECT_EQ(str_concat(e, b), b);
    rt_str* a = lit("first");
    EXPECT_EQ(str_concat(a, e), a);
    rt_str* v = variable("xy");
    rt_str* twice = str_concat(v, v);
    EXPECT_EQ(text_of(twice), "xyxy");
    EXPECT_EQ(text_of(v), "xy");
    str_free(v);
}

TEST_F(Strings, CompactionKeepsEveryStringsBytes) {
    std::vector<rt_str*> vars;
    for (int i = 0; i < 400; i++)
        vars.push_back(variable(pattern(i, size_t(i % 90))));
    for (int i = 0; i < 400; i += 2)
        str_free(vars[size_t(i)]);
    // Ask for just more than is left: the arena compacts first (a freed string and its slack
    // leave gaps of more than 32 bytes). Offsets, not pointers, survive a growth.
    size_t ask = string_space_size - string_space_used;
    size_t before = size_t(vars[399]->data - string_space);
    rt_str* big = str_new(uint32_t(ask), false);
    EXPECT_LT(size_t(vars[399]->data - string_space), before) << "live strings moved down";
    for (int i = 1; i < 400; i += 2)
        ASSERT_EQ(text_of(vars[size_t(i)]), pattern(i, size_t(i % 90)));
    expect_stores_consistent();
    str_free(big);
    for (int i = 1; i < 400; i += 2)
        str_free(vars[size_t(i)]);
}

TEST_F(Strings, GrowthPastOneMebibyteKeepsEveryString) {
    // Whatever earlier tests made the arena grow to, it starts from its first size again.
    string_space_trim();
    std::vector<rt_str*> vars;
    std::vector<int> ids;
    bool grew = false;
    for (int i = 0; (i < 6000 || !grew) && i < 100000; i++) {
        size_t old_size = string_space_size;
        uint32_t len = uint32_t(200 + i % 700);
        rt_str* s = str_new(len, false);
        grew = grew || string_space_size != old_size;
        std::string p = pattern(i, len);
        std::memcpy(s->data, p.data(), len);
        vars.push_back(s);
        ids.push_back(i);
        // Free every third one so compaction has something to close.
        if (i % 3 == 0) {
            str_free(vars[vars.size() / 2]);
            vars.erase(vars.begin() + long(vars.size() / 2));
            ids.erase(ids.begin() + long(ids.size() / 2));
        }
    }
    EXPECT_TRUE(grew);
    EXPECT_GT(string_space_size, size_t(1048576));
    for (size_t k = 0; k < vars.size(); k++)
        ASSERT_EQ(text_of(vars[k]), pattern(ids[k], size_t(200 + ids[k] % 700))) << k;
    expect_stores_consistent();
    for (rt_str* s : vars)
        str_free(s);
}

// The arena grows in big steps: reaching four times its size takes a few growths (each copies
// every live string), not one for every string that did not fit.
TEST_F(Strings, ArenaGrowsInBigSteps) {
    string_space_trim();
    const size_t start_size = string_space_size;
    std::vector<rt_str*> held;
    int growths = 0;
    while (string_space_size < 4 * start_size && held.size() < 100000) {
        const size_t before = string_space_size;
        held.push_back(str_new(4000, false));
        if (string_space_size != before) ++growths;
    }
    EXPECT_GE(string_space_size, 4 * start_size);
    EXPECT_LE(growths, 3) << "growths from " << start_size << " to " << string_space_size
                          << " bytes";
    for (size_t k = 1; k < held.size(); k++)
        str_free(held[k]);
    // Trimming gives the growth back and keeps the strings that still live.
    std::memset(held[0]->data, 'x', 4000);
    string_space_trim();
    EXPECT_LT(string_space_size, 2 * start_size);
    EXPECT_EQ(text_of(held[0]), std::string(4000, 'x'));
    expect_stores_consistent();
    str_free(held[0]);
}

TEST_F(Strings, StartUpLeavesTheSharedStringsInTheLowArea) {
    EXPECT_EQ(low_area, emulated_memory + 0x500);
    EXPECT_EQ(text_of(empty_string), "");
    EXPECT_EQ(text_of(space_string), " ");
    EXPECT_EQ(empty_string->low_desc_offset, 65524);
    EXPECT_EQ(space_string->low_desc_offset, 65520);
    EXPECT_EQ(space_string->data, low_area + 256);
    for (int k = 65528; k < 65536; k++)
        EXPECT_EQ(low_area[k], 0) << k;
    const uint8_t* d = emulated_memory + 0x500 + 65520;
    EXPECT_EQ(d[0], 1);
    EXPECT_EQ(d[1], 0);
    EXPECT_EQ(d[2], 0x00);
    EXPECT_EQ(d[3], 0x01); // offset 256, little-endian
}

// Reads a low-area descriptor straight from emulated memory.
void expect_low_desc(const rt_str* s) {
    size_t at = 0x500 + s->low_desc_offset;
    EXPECT_EQ(s->low_desc, emulated_memory + at);
    uint16_t len = uint16_t(emulated_memory[at] | emulated_memory[at + 1] << 8);
    uint16_t offset = uint16_t(emulated_memory[at + 2] | emulated_memory[at + 3] << 8);
    EXPECT_EQ(len, uint16_t(s->len));
    EXPECT_EQ(offset, uint16_t(s->data - low_area));
}

TEST_F(Strings, LowAreaDescriptorsFollowEveryChange) {
    uint32_t top = low_area_top;
    rt_str* s = str_new_low(3, false);
    std::memcpy(s->data, "abc", 3);
    EXPECT_EQ(s->low_desc_offset, top - 4);
    EXPECT_EQ(low_area_top, top - 4);
    expect_low_desc(s);

    rt_str* blocker = str_new_low(2, false);
    str_assign(s, lit("a longer value"));
    EXPECT_EQ(text_of(s), "a longer value");
    expect_low_desc(s);

    // A temporary of the same arena is stolen; the descriptor now names the stolen bytes.
    rt_str* t = str_new_low(4, true);
    std::memcpy(t->data, "WXYZ", 4);
    uint8_t* bytes = t->data;
    str_assign(s, t);
    EXPECT_EQ(s->data, bytes);
    expect_low_desc(s);

    // A fixed-length string inside the low area gets a descriptor too.
    rt_str* f = str_fixed(low_area + 0x100, 2, false);
    ASSERT_NE(f->low_desc, nullptr);
    expect_low_desc(f);
    str_free(f);
    str_free(blocker);
    str_free(s);
}

TEST_F(Strings, LowAreaCompactionPacksAndRewritesDescriptors) {
    std::vector<rt_str*> vars;
    for (int i = 0; i < 60; i++) {
        rt_str* s = str_new_low(uint32_t(50 + i), false);
        std::string p = pattern(i, size_t(50 + i));
        std::memcpy(s->data, p.data(), p.size());
        vars.push_back(s);
    }
    for (int i = 0; i < 60; i += 2)
        str_free(vars[size_t(i)]);
    uint32_t live = 0;
    for (int32_t i = 0; i < low_area_list.count; i++)
        if (low_area_list.slots[i] != freed_slot) live += uint32_t(low_area_list.slots[i]->len);
    // Larger than what is left above low_area_used, smaller than what compaction frees.
    uint32_t ask = low_area_top - low_area_used + 100;
    rt_str* big = str_new_low(ask, true);
    EXPECT_EQ(big->data, low_area + 256 + live);
    EXPECT_EQ(low_area_used, 256 + live + ask);
    for (int i = 1; i < 60; i += 2) {
        ASSERT_EQ(text_of(vars[size_t(i)]), pattern(i, size_t(50 + i)));
        expect_low_desc(vars[size_t(i)]);
    }
    expect_stores_consistent();
    temp_release(mark, 0);
    for (int i = 1; i < 60; i += 2)
        str_free(vars[size_t(i)]);
}

TEST_F(Strings, ListsGrowPastTheirFirstBlock) {
    int32_t capacity = string_space_list.capacity;
    int32_t temps = temp_list_capacity;
    std::vector<rt_str*> vars;
    for (int i = 0; i < 1000; i++)
        vars.push_back(variable(pattern(i, 3)));
    for (int i = 0; i < 1000; i += 2)
        str_free(vars[size_t(i)]);
    // More temporaries than either list has slots, whatever size earlier tests grew them to.
    const int32_t slots = std::max(capacity, temps) + 1;
    for (int32_t i = 0; i < slots; i++)
        str_new(0, true);
    EXPECT_GT(string_space_list.capacity, capacity);
    EXPECT_GT(temp_list_capacity, temps);
    for (int i = 1; i < 1000; i += 2)
        ASSERT_EQ(text_of(vars[size_t(i)]), pattern(i, 3));
    expect_stores_consistent();
    temp_release(mark, 0);
    for (int i = 1; i < 1000; i += 2)
        str_free(vars[size_t(i)]);
}

// A string freed twice would free whatever took its list slot and descriptor since; the shared
// strings are never freed at all.
TEST_F(Strings, FreeingTwiceOrFreeingASharedStringIsABrokenInvariant) {
    SKIP_UNLESS_INVARIANTS_CHECKED();
    rt_str* s = variable("twice");
    str_free(s);
    EXPECT_INVARIANT_BROKEN(str_free(s), "str_owns_slot");
    rt_str* low = str_new_low(3, false);
    str_free(low);
    EXPECT_INVARIANT_BROKEN(str_free(low), "str_owns_slot");
    EXPECT_INVARIANT_BROKEN(str_free(empty_string), "empty_string");
    rt_str* t = str_new(2, true);
    const int32_t index = t->temp_index;
    t->temp_index = temp_list_count; // a stale index
    EXPECT_INVARIANT_BROKEN(str_free(t), "s->temp_index > 0");
    t->temp_index = index;
}

// Room for the bytes but not for the descriptor below them: the freed bytes are compacted away
// first instead of the area counting as full.
TEST_F(Strings, APermanentLowStringMakesRoomForItsDescriptorToo) {
    rt_str* gap = str_new_low(100, false);
    rt_str* filler = str_new_low(low_area_top - low_area_used - 6, false);
    ASSERT_EQ(low_area_top - low_area_used, 2u);
    str_free(gap);
    rt_str* s = str_new_low(1, false);
    s->data[0] = 'z';
    EXPECT_LE(low_area_used, low_area_top);
    EXPECT_EQ(text_of(s), "z");
    expect_low_desc(s);
    expect_stores_consistent();
    str_free(filler);
    str_free(s);
}

TEST_F(Strings, OverlongStringsAreOutOfStringSpace) {
    rt_str* s = str_new(0x80000000u, true);
    EXPECT_EQ(pending_error.load(), 14);
    EXPECT_EQ(s->len, 0);
    EXPECT_EQ(s->temporary, 1);
}

// Critical errors end the process with exit code 1 after their box; with no display the box goes
// to stderr.
void without_display() {
    unsetenv("DISPLAY");
}

TEST_F(Strings, LowAreaExhaustedIsCritical513) {
    EXPECT_EXIT(
        {
            without_display();
            str_new_low(70000, true);
        },
        testing::ExitedWithCode(1),
        testing::AllOf(testing::HasSubstr("Critical Error #13"),
                       testing::HasSubstr("Out of memory")));
}

TEST_F(Strings, DescriptorOverlappingBytesIsCritical514) {
    EXPECT_EXIT(
        {
            without_display();
            str_new_low(low_area_top - low_area_used, false);
        },
        testing::ExitedWithCode(1), testing::HasSubstr("Critical Error #14"));
}

TEST_F(Strings, FixedDescriptorOverlappingBytesIsCritical515) {
    EXPECT_EXIT(
        {
            without_display();
            str_new_low(low_area_top - low_area_used, true);
            str_fixed(low_area + 300, 4, false);
        },
        testing::ExitedWithCode(1), testing::HasSubstr("Critical Error #15"));
}

} // namespace

// COMMON values across CHAIN inside one process: every kind given and taken back equal, the
// classic matching by position and kind, and hostile blocks refused by the checked reader.
#include "runtime/core/byte_order.h"
#include "runtime/core/rt_string.h"
#include "runtime/language/arrays.h"
#include "runtime/language/common_values.h"
#include "test_strings_fixture.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A record as a program keeps it: padded in memory, 6 bytes packed.
struct pair_rec {
    // Declared before b, so the compiler may pad after this field, and sizeof(pair_rec) can differ
    // from the 6 packed bytes the common item declares.
    int16_t a;
    int32_t b;
};
// Packs the record field by field, with a in bytes 0–1 and b in bytes 2–5, both little-endian, so
// the block never holds the in-memory padding; it is the pack function of every record item below.
void pack_pair(const void* r, uint8_t* out) {
    const auto* p = static_cast<const pair_rec*>(r);
    store_le(out, uint16_t(p->a), 2);
    store_le(out + 2, uint32_t(p->b), 4);
}
// Reverses pack_pair; the narrowing casts give back the signs, so the stored bytes of -7 come back
// as -7 and not as 65529.
void unpack_pair(void* r, const uint8_t* in) {
    auto* p = static_cast<pair_rec*>(r);
    p->a = int16_t(load_le(in, 2));
    p->b = int32_t(load_le(in + 2, 4));
}

// One program's COMMON variables of every kind.
struct program_vars {
    int16_t i = 0;
    int32_t l = 0;
    float s = 0;
    double d = 0;
    rt_str* text = nullptr;
    // Backing bytes of the fixed string 'fixed'. As a member it outlives the str_free(fixed) in
    // the destructor.
    uint8_t fixed_bytes[5] = {};
    rt_str* fixed = nullptr;
    pair_rec rec = {};
    // Arrays are only described in the constructor and hold no elements until array_dim or a take
    // gives them bounds.
    rt_array numbers{};
    rt_array names{};
    rt_array codes{};
    rt_array pairs{};
    // Matching is by position, so the order of this list is part of the contract between the two
    // programs.
    std::vector<common_item> items;

    // Every string and array starts empty, so a test can tell a taken value from one that was
    // never set.
    program_vars() {
        text = str_new(0, false);
        // The fixed string is laid over fixed_bytes with length 5, the same length its item gives.
        fixed = str_fixed(fixed_bytes, 5, false);
        array_describe(numbers, elem_integer, 2, true);
        array_describe(names, elem_string, 8, true);
        array_describe(codes, elem_fixed_string, 3, true);
        // The element size here is the in-memory sizeof, while the item declares 6, the packed
        // size that pack_pair and unpack_pair handle.
        array_describe(pairs, elem_record, int32_t(sizeof(pair_rec)), true);
        // Fields in order: kind, element kind for arrays, fixed length or record size, address of
        // the variable, pack and unpack functions (records only).
        items = {
            {common_integer, 0, 0, &i, nullptr, nullptr},
            {common_long, 0, 0, &l, nullptr, nullptr},
            {common_single, 0, 0, &s, nullptr, nullptr},
            {common_double, 0, 0, &d, nullptr, nullptr},
            {common_string, 0, 0, &text, nullptr, nullptr},
            {common_fixed, 0, 5, &fixed, nullptr, nullptr},
            {common_record, 0, 6, &rec, pack_pair, unpack_pair},
            {common_array, common_integer, 0, &numbers, nullptr, nullptr},
            {common_array, common_string, 0, &names, nullptr, nullptr},
            {common_array, common_fixed, 3, &codes, nullptr, nullptr},
            {common_array, common_record, 6, &pairs, pack_pair, unpack_pair},
        };
    }
    // Arrays are released before the strings are freed; fixed_bytes is still alive here because
    // members are destroyed after the destructor body.
    ~program_vars() {
        for (rt_array* a : {&numbers, &names, &codes, &pairs})
            array_release(*a);
        str_free(text);
        str_free(fixed);
    }
    // The common calls take an int32_t count, so the vector size is narrowed here.
    int32_t count() const { return int32_t(items.size()); }
};

// Builds the runtime string from an explicit length, so embedded zero bytes survive, and assigns
// it, which fits a fixed string to its own length.
void set_text(rt_str* s, const std::string& value) {
    str_assign(s, str_from_text(value.data(), int32_t(value.size())));
}

// The block give makes, handed over as the next program's incoming block.
std::vector<uint8_t> hand_over() {
    // Two copies are made: the vector returned for inspection, and a malloc copy set as the
    // incoming block that the next take reads.
    size_t count = 0;
    const uint8_t* bytes = common_outgoing(&count);
    std::vector<uint8_t> block(bytes, bytes + count);
    auto* copy = static_cast<uint8_t*>(std::malloc(count));
    std::memcpy(copy, bytes, count);
    common_set_incoming(copy, count);
    return block;
}

// Adds the clearing of both common blocks to the string fixture's teardown.
class common_values : public StringTest {
  protected:
    // Clearing both blocks keeps a block left by one test from feeding a take in the next.
    void TearDown() override {
        common_set_outgoing(nullptr, 0);
        common_set_incoming(nullptr, 0);
        StringTest::TearDown();
    }
};

TEST_F(common_values, every_kind_comes_back_equal_in_the_next_program) {
    program_vars from;
    // The extremes of INTEGER and LONG, so a narrowing or sign slip on the way would show.
    from.i = -32768;
    from.l = 2147483647;
    from.s = -1.5e-7f;
    // One third has no exact binary form, so equality checks that all 64 bits travel.
    from.d = 1.0 / 3.0;
    // A zero byte and a 0xFF byte inside the text show that strings go by length and not by a
    // terminator.
    set_text(from.text, std::string("a\0b\xff", 4));
    // Two bytes in a 5-byte fixed string; they come back as "ab" and three blanks.
    set_text(from.fixed, "ab");
    from.rec = {-7, 123456789};
    // Bounds -2..1 by 5..6 make 4 × 2 = 8 elements, and the negative lower bound must travel too.
    const int32_t lower[] = {-2, 5};
    const int32_t upper[] = {1, 6};
    array_dim(from.numbers, 2, lower, upper);
    *arr_int(from.numbers, -2, 5) = 11;
    *arr_int(from.numbers, 1, 6) = -9;
    const int32_t one_low[] = {1};
    const int32_t three[] = {3};
    array_dim(from.names, 1, one_low, three);
    set_text(arr_str(from.names, 2), "middle");
    array_dim(from.codes, 1, one_low, three);
    // Fixed-string elements are written raw, 3 bytes each, with no terminator.
    std::memcpy(array_element(from.codes, 3), "XYZ", 3);
    array_dim(from.pairs, 1, one_low, three);
    *arr_rec<pair_rec>(from.pairs, 2) = {3, -4};
    chain_common_give(from.items.data(), from.count());
    // ASSERT stops here, because a failed give leaves no block to hand over.
    ASSERT_EQ(take_error(), 0);
    const std::vector<uint8_t> block = hand_over();
    // What give made must also pass the checked reader that guards incoming blocks.
    EXPECT_TRUE(common_block_valid(block.data(), block.size()));

    // A fresh set of variables, so every value checked below came through the block.
    program_vars to;
    chain_common_take(to.items.data(), to.count());
    EXPECT_EQ(take_error(), 0);
    EXPECT_EQ(to.i, -32768);
    EXPECT_EQ(to.l, 2147483647);
    EXPECT_EQ(to.s, -1.5e-7f);
    EXPECT_EQ(to.d, 1.0 / 3.0);
    EXPECT_EQ(text_of(to.text), std::string("a\0b\xff", 4));
    EXPECT_EQ(text_of(to.fixed), "ab   ");
    EXPECT_EQ(to.rec.a, -7);
    EXPECT_EQ(to.rec.b, 123456789);
    EXPECT_EQ(array_lbound(to.numbers, 1), -2);
    EXPECT_EQ(array_ubound(to.numbers, 2), 6);
    // Element (-2, 5) is the first element and (1, 6) the last; both corners of the bounds must
    // come across.
    EXPECT_EQ(*arr_int(to.numbers, -2, 5), 11);
    EXPECT_EQ(*arr_int(to.numbers, 1, 6), -9);
    // An element never set reads 0, so the whole array came across, not only its set elements.
    EXPECT_EQ(*arr_int(to.numbers, 0, 5), 0);
    EXPECT_EQ(text_of(arr_str(to.names, 1)), "");
    EXPECT_EQ(text_of(arr_str(to.names, 2)), "middle");
    EXPECT_EQ(std::memcmp(array_element(to.codes, 3), "XYZ", 3), 0);
    EXPECT_EQ(arr_rec<pair_rec>(to.pairs, 2)->a, 3);
    EXPECT_EQ(arr_rec<pair_rec>(to.pairs, 2)->b, -4);
    // Taken once: a second take finds nothing and changes nothing.
    to.i = 1;
    chain_common_take(to.items.data(), to.count());
    EXPECT_EQ(to.i, 1);
}

// Three items are given (integer, string, double); the taker puts a LONG where the string was.
TEST_F(common_values, a_kind_that_differs_ends_the_matching_there) {
    int16_t i = 5;
    rt_str* name = str_new(0, false);
    set_text(name, "given");
    double d = 2.5;
    const common_item given[] = {{common_integer, 0, 0, &i, nullptr, nullptr},
                                 {common_string, 0, 0, &name, nullptr, nullptr},
                                 {common_double, 0, 0, &d, nullptr, nullptr}};
    chain_common_give(given, 3);
    hand_over();
    int16_t ti = 0;
    int32_t tl = 77; // a LONG where a string was given
    double td = -1;
    const common_item taken[] = {{common_integer, 0, 0, &ti, nullptr, nullptr},
                                 {common_long, 0, 0, &tl, nullptr, nullptr},
                                 {common_double, 0, 0, &td, nullptr, nullptr}};
    // Position 1 matches and is taken; position 2 differs in kind, so matching stops and the
    // double at position 3 is not taken, even though its kind agrees.
    chain_common_take(taken, 3);
    EXPECT_EQ(ti, 5);
    EXPECT_EQ(tl, 77);
    EXPECT_EQ(td, -1);

    // Fewer given than taken: the rest keep their values; more given: the rest are dropped.
    chain_common_give(given, 1);
    // Only the integer is given now, so positions 2 and 3 of the take find nothing.
    hand_over();
    ti = 0;
    chain_common_take(taken, 3);
    EXPECT_EQ(ti, 5);
    EXPECT_EQ(td, -1);
    chain_common_give(given, 3);
    hand_over();
    ti = 0;
    // Three given, one taken: only the first is read and the rest of the block is ignored.
    chain_common_take(taken, 1);
    EXPECT_EQ(ti, 5);

    // A fixed string of another length and a record of another size do not match either.
    uint8_t bytes[4] = {};
    // Fixed strings of length 4 and 6, so the kinds agree and only the lengths differ.
    rt_str* fixed = str_fixed(bytes, 4, false);
    uint8_t other_bytes[6] = {};
    rt_str* other = str_fixed(other_bytes, 6, false);
    const common_item four[] = {{common_fixed, 0, 4, &fixed, nullptr, nullptr}};
    const common_item six[] = {{common_fixed, 0, 6, &other, nullptr, nullptr}};
    set_text(fixed, "abcd");
    chain_common_give(four, 1);
    hand_over();
    // The lengths differ, so nothing is taken and the six bytes stay zero.
    chain_common_take(six, 1);
    EXPECT_EQ(text_of(other), std::string(6, '\0'));
    // A mismatch ends matching quietly and raises no error.
    EXPECT_EQ(take_error(), 0);
    str_free(name);
    str_free(fixed);
    str_free(other);
}

// A give that goes over common_block_limit must fail with error 7 and leave no outgoing block at
// all.
TEST_F(common_values, values_over_the_limit_are_out_of_memory_and_give_nothing) {
    int16_t small = 1;
    const common_item one[] = {{common_integer, 0, 0, &small, nullptr, nullptr}};
    // A good give first, so an outgoing block exists for the failed give to remove.
    chain_common_give(one, 1);
    rt_array big{};
    array_describe(big, elem_long, 4, true);
    const int32_t lower[] = {1};
    // limit/4 LONG elements of 4 bytes each come to about the limit in element data alone; the
    // block count and item headers take the block over it.
    const int32_t upper[] = {int32_t(common_block_limit / 4)};
    array_dim(big, 1, lower, upper);
    ASSERT_EQ(take_error(), 0);
    const common_item too_much[] = {{common_array, common_long, 0, &big, nullptr, nullptr}};
    chain_common_give(too_much, 1);
    // Error 7 is the out-of-memory error named in the test's title.
    EXPECT_EQ(take_error(), 7);
    size_t count = 0;
    // Even the earlier, valid block is gone after the failed give.
    EXPECT_EQ(common_outgoing(&count), nullptr);
    array_release(big);
}

// A valid block of one item of each shape, built by hand.
std::vector<uint8_t> sample_block() {
    // The writer appends bytes; common_begin starts the block and common_item_done closes each
    // item.
    common_writer w;
    common_begin(w);
    common_put_byte(w, common_integer);
    // The INTEGER value goes in as 2 bytes, so the string item starts at offset 4 + 1 + 2 = 7.
    common_put_bits(w, 0xFFFF, 2);
    common_item_done(w);
    common_put_byte(w, common_string);
    // A 4-byte length comes before the string bytes.
    common_put_word(w, 2);
    common_put_bytes(w, "hi", 2);
    common_item_done(w);
    common_put_byte(w, common_array);
    // The array header: element kind string, element size 0 (strings carry their own lengths), 1
    // dimension, bounds 0..1.
    common_put_byte(w, common_string);
    common_put_word(w, 0);
    common_put_byte(w, 1);
    common_put_word(w, 0);
    common_put_word(w, 1);
    // Two elements, each a length word and its bytes: one empty, then "z".
    common_put_word(w, 0);
    common_put_word(w, 1);
    common_put_bytes(w, "z", 1);
    common_item_done(w);
    // common_finish reports whether the block was completed; the writer's bytes are malloc'd and
    // are freed just below.
    EXPECT_TRUE(common_finish(w));
    std::vector<uint8_t> block(w.bytes, w.bytes + w.count);
    std::free(w.bytes);
    return block;
}

// Every damaged or cut block must be refused as a whole by common_block_valid.
TEST(common_block, hostile_blocks_are_refused_whole) {
    const std::vector<uint8_t> good = sample_block();
    ASSERT_TRUE(common_block_valid(good.data(), good.size()));
    // Every proper prefix is refused, from the empty block (n = 0) to the block short of its last
    // byte.
    for (size_t n = 0; n < good.size(); n++)
        EXPECT_FALSE(common_block_valid(good.data(), n)) << "cut at " << n;
    // A trailing byte is refused as well, so a valid block must end exactly with its last item.
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    EXPECT_FALSE(common_block_valid(longer.data(), longer.size()));

    // Describes one change: value written little-endian over `bytes` bytes at offset `at`.
    struct damage {
        const char* what;
        size_t at;
        uint32_t value;
        size_t bytes;
    };
    // Offsets: count 0, integer item 4, string item 7 (length 8), array item 14 (element kind
    // 15, size 16, dims 20, bounds 21 and 25, first element's length 29).
    const damage cases[] = {
        {"more items than there are", 0, 4, 4},
        {"item count over the limit", 0, 70000, 4},
        {"unknown kind", 4, 9, 1},
        {"kind 0", 4, 0, 1},
        {"string longer than the block", 8, 0xFFFFFFFF, 4},
        {"array element kind unknown", 15, 8, 1},
        {"string array with an element size", 16, 4, 4},
        {"nine dimensions", 20, 9, 1},
        {"lower bound over upper", 21, 5, 4},
        {"extent past the block", 25, 0x7FFFFFFF, 4},
        {"element length past the block", 29, 1000, 4},
    };
    // Each case damages a fresh copy of the good block, so each refusal comes from that one field.
    for (const damage& c : cases) {
        std::vector<uint8_t> bad = good;
        store_le(bad.data() + c.at, c.value, c.bytes);
        EXPECT_FALSE(common_block_valid(bad.data(), bad.size())) << c.what;
    }
    // A full-range extent in every dimension: the count check holds before any product grows.
    std::vector<uint8_t> huge = {1, 0, 0, 0, common_array, common_integer, 0, 0, 0, 0, 8};
    // Each dimension runs from 0x80000000 (the lowest int32) to 0x7FFFFFFF, an extent of 2^32;
    // eight of them multiply to 2^256, and the block holds no element data.
    for (int k = 0; k < 8; k++)
        for (uint32_t bound : {0x80000000u, 0x7FFFFFFFu})
            for (int b = 0; b < 4; b++)
                huge.push_back(uint8_t(bound >> (8 * b)));
    EXPECT_FALSE(common_block_valid(huge.data(), huge.size()));
}

// A hand-made block in which a fixed-string array has element size 0, with no items of a fixed
// length.
TEST_F(common_values, a_fixed_array_bound_fails_without_a_fixed_length_item) {
    // A fixed-string array given with element size 0 is malformed, so take changes nothing.
    std::vector<uint8_t> bad = {1, 0, 0, 0, common_array, common_fixed, 0, 0, 0, 0, 0};
    // Handed over like hand_over does it, as a malloc copy.
    auto* copy = static_cast<uint8_t*>(std::malloc(bad.size()));
    std::memcpy(copy, bad.data(), bad.size());
    common_set_incoming(copy, bad.size());
    program_vars to;
    chain_common_take(to.items.data(), to.count());
    // count 0 shows the codes array was never dimensioned by the take.
    EXPECT_EQ(to.codes.count, 0);
    // A refused incoming block raises no error for the taking program.
    EXPECT_EQ(take_error(), 0);
}

} // namespace

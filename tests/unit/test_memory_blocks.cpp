// Memory blocks and lock records: blocks over fresh allocations, address ranges and images, the
// checks every access makes, fills and copies, and the errors in their order of precedence.
#include "runtime/core/lock_pool.h"
#include "runtime/core/memory_blocks.h"
#include "runtime/screen/image_memory.h"
#include "test_invariant.h"
#include "test_screen_fixture.h"

#include <cstring>
#include <vector>

namespace {

// The screen fixture supplies the pages and images that mem_image reaches.
class memory_blocks : public ScreenTest {};

// The block functions take addresses as uint64_t, so pointers are passed in that form.
uint64_t address_of(const void* p) {
    return uint64_t(reinterpret_cast<uintptr_t>(p));
}
// Meaningful only for blocks whose offset is a real address, as from mem_new or mem_region.
uint8_t* bytes_of(const mem_block& b) {
    return reinterpret_cast<uint8_t*>(uintptr_t(b.offset));
}

TEST_F(memory_blocks, lock_identifiers_only_grow_and_released_records_come_back_under_new_ones) {
    lock_record* a = new_lock();
    const uint64_t a_id = a->id;
    EXPECT_GE(a_id, first_lock_id);
    EXPECT_EQ(a_id, lock_id_counter);
    release_lock(a);
    // Releasing a record sets its id to 0, so any block still holding the old id no longer matches
    // it.
    EXPECT_EQ(a->id, 0u);
    lock_record* b = new_lock(); // the released record, last in first out
    EXPECT_EQ(b, a);
    // lock_id_counter only grows, so the reused record gets the next identifier, never its old
    // one.
    EXPECT_EQ(b->id, a_id + 1);
    release_lock(b);
}

// Released twice, a record would sit on the free stack twice and go to two owners.
TEST_F(memory_blocks, a_lock_released_twice_is_a_broken_invariant) {
    SKIP_UNLESS_INVARIANTS_CHECKED();
    lock_record* record = new_lock();
    release_lock(record);
    EXPECT_INVARIANT_BROKEN(release_lock(record), "record->id != 0");
}

TEST_F(memory_blocks, the_ten_thousand_and_first_lock_opens_a_pool_block_and_keeps_the_first) {
    const int32_t blocks = lock_pool_blocks();
    std::vector<lock_record*> taken;
    std::vector<uint64_t> ids;
    // Empties the free stack and then carves past the end of the current pool block.
    for (int i = 0; lock_pool_blocks() == blocks; ++i) {
        taken.push_back(new_lock());
        ids.push_back(taken.back()->id);
        ASSERT_LT(i, 3 * lock_block_size);
    }
    EXPECT_EQ(lock_pool_blocks(), blocks + 1);
    // Every record taken before the new pool block opened still has its id, so opening a block
    // moves or reissues none of them.
    int changed = 0;
    for (size_t i = 0; i < taken.size(); ++i)
        changed += taken[i]->id != ids[i];
    EXPECT_EQ(changed, 0);
    for (lock_record* r : taken)
        release_lock(r);
}

TEST_F(memory_blocks, new_blocks_by_size) {
    struct new_case {
        int64_t size;
        bool error_first;
        int32_t error;
        bool null_offset, offset_one;
        int64_t block_size;
        int32_t type;
    };
    // error_first raises error 7 before mem_new. The failure block then has type 0 and a null
    // offset, and 7 stays the pending error.
    const new_case cases[] = {
        {16, false, 0, false, false, 16, mem_type_plain},
        {0, false, 0, false, true, 0, mem_type_plain},
        {-1, false, 5, true, false, 0, mem_type_plain},
        {16, true, 7, true, false, 0, 0},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // An allocation that fails gives a valid empty block and no error (the sanitizers'
        // allocators end the process on such a request instead of failing it).
        {int64_t(1) << 60, false, 0, true, false, 0, mem_type_plain},
#endif
    };
    for (const new_case& c : cases) {
        if (c.error_first) raise_error(7);
        const uint64_t before = lock_id_counter;
        mem_block b = mem_new(c.size);
        EXPECT_EQ(take_error(), c.error) << c.size;
        // Every case, the failed ones too, takes a fresh lock record, so the counter always moves
        // on by one.
        EXPECT_EQ(b.lock_id, before + 1);
        EXPECT_EQ(mem_exists(b), -1) << c.size;
        EXPECT_EQ(b.size, c.block_size);
        EXPECT_EQ(b.type, c.type);
        EXPECT_EQ(b.element_size, 1);
        EXPECT_EQ(b.image, -1);
        // A size of 0 gives offset 1, not null, so a size-0 block is told apart from a failed one
        // by its offset.
        if (c.null_offset || c.offset_one) {
            EXPECT_EQ(b.offset, c.offset_one ? 1u : 0u);
        }
        // Only a block with bytes owns an allocation lock. Blocks of size 0, including the failed
        // ones, get a range lock.
        EXPECT_EQ(b.lock->kind, c.block_size > 0 ? lock_kind_allocation : lock_kind_range);
        // No access of a byte or more reaches a block of size 0.
        if (c.block_size == 0) {
            // A refused check returns a scratch address, not the block's own, and the byte there
            // reads 0.
            const uint64_t scratch = mem_check(b, b.offset, 1);
            EXPECT_EQ(take_error(), 300);
            EXPECT_NE(scratch, b.offset);
            EXPECT_EQ(*reinterpret_cast<uint8_t*>(uintptr_t(scratch)), 0);
        }
        // Freeing a failure block raises no error.
        mem_free(&b);
        EXPECT_EQ(take_error(), 0);
    }
}

TEST_F(memory_blocks, a_freed_block_and_every_copy_of_it_stay_freed_after_its_record_is_reused) {
    mem_block b = mem_new(8);
    const mem_block copy = b;
    mem_free(&b);
    EXPECT_EQ(take_error(), 0);
    // mem_free clears the lock_id in the block it is given. The copy keeps the old id, which no
    // longer matches the released record.
    EXPECT_EQ(b.lock_id, invalid_lock_id);
    EXPECT_EQ(mem_exists(b), 0);
    EXPECT_EQ(mem_exists(copy), 0);
    mem_free(&b);
    // Freeing an already freed block is error 307, while any access through a freed block is error
    // 308.
    EXPECT_EQ(take_error(), 307);
    mem_check(copy, copy.offset, 1);
    EXPECT_EQ(take_error(), 308);
    mem_block reuse = mem_new(8); // takes the same record under a new identifier
    // After the record is reused under a new id, neither stale block matches it, so both stay
    // freed.
    EXPECT_EQ(reuse.lock, copy.lock);
    EXPECT_EQ(mem_exists(copy), 0);
    EXPECT_EQ(mem_exists(b), 0);
    mem_check(copy, copy.offset, 1);
    EXPECT_EQ(take_error(), 308);
    mem_block never = {};
    EXPECT_EQ(mem_exists(never), 0);
    mem_free(&never);
    // A zero-initialised block was never made: freeing it is error 309, not 307.
    EXPECT_EQ(take_error(), 309);
    mem_free(&reuse);
}

TEST_F(memory_blocks, regions_and_blocks_over_existing_locks) {
    uint8_t bytes[32] = {};
    mem_block r = mem_region(address_of(bytes), 32);
    EXPECT_EQ(r.offset, address_of(bytes));
    EXPECT_EQ(r.size, 32);
    EXPECT_EQ(r.type, mem_type_plain);
    EXPECT_EQ(mem_exists(r), -1);
    // A negative size is error 301 and gives an empty block of type 0, which can still be freed
    // without error.
    mem_block negative = mem_region(address_of(bytes), -4);
    EXPECT_EQ(take_error(), 301);
    EXPECT_EQ(negative.offset, 0u);
    EXPECT_EQ(negative.size, 0);
    EXPECT_EQ(negative.type, 0);
    // A block over an existing lock shares its lock id and keeps the type and element size it is
    // given.
    mem_block over = mem_over_lock(address_of(bytes) + 8, 8, 77, 4, r.lock);
    EXPECT_EQ(over.lock_id, r.lock_id);
    EXPECT_EQ(over.type, 77);
    EXPECT_EQ(over.element_size, 4);
    EXPECT_EQ(mem_check(over, address_of(bytes) + 12, 4), address_of(bytes) + 12);
    // The range check uses the block's own bounds: the first bytes lie inside the region but
    // before this block's offset, so error 300.
    mem_check(over, address_of(bytes), 4);
    EXPECT_EQ(take_error(), 300);
    mem_free(&r); // the region's lock goes, and with it the block over it
    EXPECT_EQ(mem_exists(over), 0);
    mem_free(&negative);
    EXPECT_EQ(take_error(), 0);
}

TEST_F(memory_blocks, checks_test_both_ends_in_64_bits_and_refuse_negative_counts) {
    uint8_t bytes[16] = {};
    const uint64_t a = address_of(bytes);
    mem_block b = mem_region(a, 16);
    struct check_case {
        uint64_t address;
        int64_t size;
        int32_t error;
    };
    // A count of 0 is allowed at either end. UINT64_MAX with 2 bytes would wrap past zero in
    // 64-bit addition, so the check must not let it through. Any negative count is error 301.
    const check_case cases[] = {
        {a, 16, 0},           {a + 15, 1, 0},
        {a + 16, 0, 0},       {a, 0, 0},
        {a + 16, 1, 300},     {a - 1, 1, 300},
        {a + 1, 16, 300},     {a, 17, 300},
        {a, -1, 301},         {a + 8, int64_t(1) << 20, 300},
        {UINT64_MAX, 2, 300}, {a + 8, INT64_MIN, 301},
        {0, 1, 300},
    };
    for (const check_case& c : cases) {
        const uint64_t got = mem_check(b, c.address, c.size);
        EXPECT_EQ(take_error(), c.error) << c.address - a << " " << c.size;
        // The address comes back unchanged only when the check passes. On an error it is some
        // other address.
        EXPECT_EQ(got == c.address, c.error == 0) << c.address - a << " " << c.size;
    }
    mem_free(&b);
}

TEST_F(memory_blocks, fills_repeat_their_pattern_and_stop_at_the_first_failed_check) {
    mem_block b = mem_new(8);
    uint8_t* p = bytes_of(b);
    const uint8_t pattern[3] = {1, 2, 3};
    mem_fill(b, b.offset, 8, pattern, 3);
    // Eight bytes from a three-byte pattern: 1,2,3,1,2,3, then the pattern is cut off after 1,2.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2}));
    mem_fill(b, b.offset + 6, 2, pattern, 3); // the pattern starts again on every call
    EXPECT_EQ(p[6], 1);
    EXPECT_EQ(p[7], 2);

    mem_block freed = mem_new(8);
    const mem_block freed_copy = freed;
    mem_free(&freed);
    struct fill_case {
        const char* name;
        const mem_block* block;
        int64_t offset, length;
        int32_t pattern_length;
        int32_t error;
    };
    const mem_block never = {};
    // The cases list the precedence: a block never made (309), then a freed one (308), then a bad
    // length or pattern length (301), then the range (300).
    const fill_case cases[] = {
        {"not initialized", &never, 0, 8, 3, 309},
        {"freed before a bad size", &freed_copy, 0, -1, 0, 308},
        {"negative length", &b, 0, -1, 3, 301},
        {"pattern length 0", &b, 0, 8, 0, 301},
        {"pattern length below 0", &b, 0, 8, -2, 301},
        {"bad size before range", &b, 4, 100, 0, 301},
        {"past the end", &b, 4, 5, 3, 300},
        {"before the start", &b, -1, 2, 3, 300},
    };
    // Each case fails before it writes anything, so the 0xEE filler must survive all of them.
    memset(p, 0xEE, 8);
    for (const fill_case& c : cases) {
        mem_fill(*c.block, c.block->offset + uint64_t(c.offset), c.length, pattern,
                 c.pattern_length);
        EXPECT_EQ(take_error(), c.error) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(p, p + 8), std::vector<uint8_t>(8, 0xEE)) << c.name;
    }
    // The unchecked fill skips the range check but still refuses a pattern length of 0 or a
    // negative length.
    mem_fill_unchecked(b.offset, 4, pattern, 0);
    EXPECT_EQ(take_error(), 301);
    mem_fill_unchecked(b.offset, -4, pattern, 3);
    EXPECT_EQ(take_error(), 301);
    // A one-byte pattern starting at pattern[2] writes 3 into bytes 2 to 5 and leaves the rest
    // alone.
    mem_fill_unchecked(b.offset + 2, 4, pattern + 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8),
              (std::vector<uint8_t>{0xEE, 0xEE, 3, 3, 3, 3, 0xEE, 0xEE}));
    mem_free(&b);
}

TEST_F(memory_blocks, typed_fills_write_each_type_in_memory_order) {
    mem_block b = mem_new(64);
    uint8_t* p = bytes_of(b);
    struct typed_case {
        const char* name;
        void (*checked)(const mem_block&, uint64_t, int64_t);
        void (*unchecked)(uint64_t, int64_t);
        std::vector<uint8_t> element;
    };
    const float single = 1.5f;
    const double real = -2.25;
    std::vector<uint8_t> single_bytes(4), real_bytes(8);
    memcpy(single_bytes.data(), &single, 4);
    memcpy(real_bytes.data(), &real, 8);
    // 1.0 as an 80-bit extended real: mantissa 0x8000000000000000, exponent 0x3FFF.
    std::vector<uint8_t> extended = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F};
    // The expected bytes make each extended element 32 bytes: its 10 value bytes, then zeros the
    // fill writes itself, because the buffer holds 0x5A beforehand.
    extended.resize(32, 0);
    const typed_case cases[] = {
        {"byte",
         [](const mem_block& m, uint64_t a, int64_t n) { mem_fill_byte(m, a, n, 0xAB); },
         [](uint64_t a, int64_t n) { mem_fill_byte_unchecked(a, n, 0xAB); },
         {0xAB}},
        {"integer",
         [](const mem_block& m, uint64_t a, int64_t n) { mem_fill_integer(m, a, n, -2); },
         [](uint64_t a, int64_t n) { mem_fill_integer_unchecked(a, n, -2); },
         {0xFE, 0xFF}},
        {"long",
         [](const mem_block& m, uint64_t a, int64_t n) { mem_fill_long(m, a, n, 0x01020304); },
         [](uint64_t a, int64_t n) { mem_fill_long_unchecked(a, n, 0x01020304); },
         {4, 3, 2, 1}},
        {"single",
         [](const mem_block& m, uint64_t a, int64_t n) { mem_fill_single(m, a, n, 1.5f); },
         [](uint64_t a, int64_t n) { mem_fill_single_unchecked(a, n, 1.5f); }, single_bytes},
        {"integer64",
         [](const mem_block& m, uint64_t a, int64_t n) {
             mem_fill_integer64(m, a, n, 0x0102030405060708);
         },
         [](uint64_t a, int64_t n) { mem_fill_integer64_unchecked(a, n, 0x0102030405060708); },
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {"double",
         [](const mem_block& m, uint64_t a, int64_t n) { mem_fill_double(m, a, n, -2.25); },
         [](uint64_t a, int64_t n) { mem_fill_double_unchecked(a, n, -2.25); }, real_bytes},
        {"extended",
         [](const mem_block& m, uint64_t a, int64_t n) { mem_fill_extended(m, a, n, 1.0L); },
         [](uint64_t a, int64_t n) { mem_fill_extended_unchecked(a, n, 1.0L); }, extended},
    };
    for (const typed_case& c : cases) {
        std::vector<uint8_t> expected(64);
        for (size_t i = 0; i < 64; ++i)
            expected[i] = c.element[i % c.element.size()];
        memset(p, 0x5A, 64);
        c.checked(b, b.offset, 64);
        EXPECT_EQ(std::vector<uint8_t>(p, p + 64), expected) << c.name;
        memset(p, 0x5A, 64);
        c.unchecked(b.offset, 64);
        EXPECT_EQ(std::vector<uint8_t>(p, p + 64), expected) << c.name;
        // Starting one byte late, a 64-byte fill runs one byte past the block, so the checked form
        // refuses it with 300.
        c.checked(b, b.offset + 1, 64);
        EXPECT_EQ(take_error(), 300) << c.name;
    }
    mem_free(&b);
}

TEST_F(memory_blocks, copies_move_bytes_between_and_within_blocks_as_through_a_buffer) {
    mem_block a = mem_new(16);
    mem_block b = mem_new(16);
    uint8_t* pa = bytes_of(a);
    uint8_t* pb = bytes_of(b);
    for (int i = 0; i < 16; ++i)
        pa[i] = uint8_t(i);
    memset(pb, 0, 16);
    mem_copy(a, a.offset + 2, 8, b, b.offset + 8);
    EXPECT_EQ(std::vector<uint8_t>(pb + 8, pb + 16),
              (std::vector<uint8_t>{2, 3, 4, 5, 6, 7, 8, 9}));
    // Bytes 0 to 9 copied onto bytes 4 to 13 arrive as they were before the copy, 0 to 9, not
    // their own copied values: the overlap behaves like memmove.
    mem_copy(a, a.offset, 10, a, a.offset + 4); // forwards over itself
    EXPECT_EQ(std::vector<uint8_t>(pa, pa + 16),
              (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15}));
    // The backwards copy restores bytes 0 to 9, since bytes 4 to 13 hold 0 to 9 after the previous
    // copy.
    mem_copy(a, a.offset + 4, 10, a, a.offset); // and backwards
    EXPECT_EQ(std::vector<uint8_t>(pa, pa + 10),
              (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(take_error(), 0);
    mem_free(&a);
    mem_free(&b);
}

TEST_F(memory_blocks, copy_errors_come_in_their_order_of_precedence) {
    mem_block s = mem_new(16);
    mem_block t = mem_new(16);
    mem_block gone1 = mem_new(16);
    mem_block gone2 = mem_new(16);
    const mem_block freed_s = gone1, freed_t = gone2;
    mem_free(&gone1);
    mem_free(&gone2);
    const mem_block never = {};
    struct copy_case {
        const char* name;
        const mem_block* source;
        int64_t source_at;
        int64_t length;
        const mem_block* target;
        int64_t target_at;
        int32_t error;
    };
    // Precedence: a block never made (312 both, 310 source, 311 target), then a freed block (313,
    // 305, 306), then the length (301), then the range (303 target, 302 source, 304 both). Offsets
    // of 99 in the earlier cases show that the range is checked last.
    const copy_case cases[] = {
        {"both not initialized", &never, 0, -1, &never, 0, 312},
        {"source not initialized", &never, 0, 4, &freed_t, 0, 310},
        {"target not initialized", &freed_s, 0, 4, &never, 0, 311},
        {"both freed", &freed_s, 0, -1, &freed_t, 99, 313},
        {"source freed", &freed_s, 0, -1, &t, 99, 305},
        {"target freed", &s, 99, -1, &freed_t, 0, 306},
        {"negative length", &s, 99, -1, &t, 99, 301},
        {"target out of range", &s, 0, 8, &t, 12, 303},
        {"source out of range", &s, 12, 8, &t, 0, 302},
        {"both out of range", &s, 12, 8, &t, 12, 304},
        {"source before its block", &s, -1, 4, &t, 0, 302},
    };
    uint8_t* pt = bytes_of(t);
    memset(pt, 0x77, 16);
    for (const copy_case& c : cases) {
        mem_copy(*c.source, c.source->offset + uint64_t(c.source_at), c.length, *c.target,
                 c.target->offset + uint64_t(c.target_at));
        EXPECT_EQ(take_error(), c.error) << c.name;
    }
    // No refused copy writes to the target, whatever its error.
    EXPECT_EQ(std::vector<uint8_t>(pt, pt + 16), std::vector<uint8_t>(16, 0x77));
    mem_free(&s);
    mem_free(&t);
}

TEST_F(memory_blocks, image_blocks_share_the_image_lock_and_die_with_the_image) {
    mem_block page = mem_image(0, false);
    EXPECT_EQ(take_error(), 0);
    // Page 0 gives 4000 bytes of two-byte cells, and its offset is the write image's data.
    EXPECT_EQ(page.size, 4000);
    EXPECT_EQ(page.element_size, 2);
    EXPECT_EQ(page.type, 0xC82);
    EXPECT_EQ(page.image, write_page_handle());
    EXPECT_EQ(page.offset, address_of(write_image()->data));
    // Asking again for the same image gives the same lock, whichever way the page is named.
    EXPECT_EQ(mem_image(0, false).lock_id, page.lock_id);
    EXPECT_EQ(mem_image(0, true).lock_id, page.lock_id); // page 0 is the write page

    const int32_t handle = create_image(10, 4, 13, 1);
    mem_block one = mem_image(handle, true);
    mem_block two = mem_image(handle, true);
    EXPECT_EQ(one.lock_id, two.lock_id);
    EXPECT_EQ(one.image, handle);
    EXPECT_EQ(one.size, 40);
    EXPECT_EQ(one.type, 0xC81);
    mem_fill_byte(one, one.offset, 40, 9);
    EXPECT_EQ(take_error(), 0);
    // Freeing a block leaves an image lock in place; freeing the image takes it away.
    mem_free(&one);
    // Freeing one image block leaves the image's lock, so the other block over it still exists.
    EXPECT_EQ(mem_exists(two), -1);
    // Freeing the image releases that lock, and from then on each block over it is error 308.
    free_image(handle, 1);
    EXPECT_EQ(mem_exists(two), 0);
    mem_check(two, two.offset, 1);
    EXPECT_EQ(take_error(), 308);

    // A freed or unknown handle is error 258, and its failure block carries invalid_lock_id.
    mem_block bad = mem_image(handle, true);
    EXPECT_EQ(take_error(), 258);
    EXPECT_EQ(bad.lock_id, invalid_lock_id);
    EXPECT_EQ(bad.size, 0);
    EXPECT_EQ(mem_exists(bad), 0);
    mem_check(bad, 0, 1);
    EXPECT_EQ(take_error(), 308);
    mem_image(-70000, true);
    EXPECT_EQ(take_error(), 258);
    // Page 3 is made on demand; its block names its slot.
    mem_block page3 = mem_image(3, true);
    EXPECT_EQ(take_error(), 0);
    // A page made on demand gets a page_table slot, and its block's image field is that slot's
    // value negated.
    EXPECT_EQ(page3.image, -page_table[3]);
    // While an error is pending the failure block comes back and nothing is made.
    raise_error(5);
    // With an error pending, only the failure block comes back, and error 5 stays pending.
    EXPECT_EQ(mem_image(0, false).lock_id, invalid_lock_id);
    EXPECT_EQ(take_error(), 5);
}

TEST_F(memory_blocks, routine_locks_last_while_the_routine_runs) {
    lock_record* r = routine_lock_enter();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, lock_kind_routine);
    // A routine lock is released only by routine_lock_leave. Freeing a block over it leaves the id
    // nonzero.
    mem_block over = mem_over_lock(0, 0, 1, 1, r);
    mem_free(&over); // a routine's lock is the routine's: freeing the block leaves it
    EXPECT_NE(r->id, 0u);
    mem_block again = mem_over_lock(0, 0, 1, 1, r);
    routine_lock_leave(r);
    // Leaving the routine releases its lock, so blocks made over it during the routine are freed.
    EXPECT_EQ(mem_exists(again), 0);
    raise_error(5);
    // With an error pending, routine_lock_enter returns nullptr and takes no record.
    EXPECT_EQ(routine_lock_enter(), nullptr);
    take_error();
}

} // namespace

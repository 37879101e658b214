// The block of COMMON values a CHAIN carries to the next program: the values of the giving
// program's COMMON statements in their order, each tagged with its kind, in a fixed little-endian
// layout. This file owns only the bytes: how they are written and how they are read back and
// checked; which variable a value lands in is the language layer's business.
//
// Layout: a 32-bit item count, then each item as one kind byte and its value:
//   integer 2 bytes, long 4, single 4 and double 8 (their bits); string: 32-bit length and the
//   bytes; fixed string and record: 32-bit length (at least 1) and the bytes; array: element kind
//   byte (integer .. record), 32-bit element size (the length of a fixed string, the packed size
//   of a record, 0 otherwise), dimension count byte (0 for an array without storage, up to 8),
//   the bounds as 32-bit lower/upper pairs (lower <= upper), then every element in storage order
//   as its value would be written alone.
//
// Invariants: a block is never longer than common_block_limit; common_next accepts an item only
// when every byte of it lies inside the block, so a reader that walks a block with it never
// reads outside the bytes; a block is valid when its items end exactly at its last byte.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t common_integer = 1;
constexpr uint8_t common_long = 2;
constexpr uint8_t common_single = 3;
constexpr uint8_t common_double = 4;
constexpr uint8_t common_string = 5;
constexpr uint8_t common_fixed = 6;
constexpr uint8_t common_record = 7;
constexpr uint8_t common_array = 8;

constexpr size_t common_block_limit = size_t(16) << 20;
constexpr uint32_t common_item_limit = 65535;
constexpr int common_max_dims = 8;

// ---- Writing ------------------------------------------------------------------------------------

struct common_writer {
    uint8_t* bytes; // malloc'ed; the caller frees it
    size_t count;
    size_t capacity;
    uint32_t items;
    bool failed; // out of memory or over the limit; nothing more is written
};

// Starts a block (its count word is filled in by common_finish).
void common_begin(common_writer& w);
void common_put_byte(common_writer& w, uint8_t value);
void common_put_word(common_writer& w, uint32_t value);
void common_put_bits(common_writer& w, uint64_t bits, size_t bytes);
void common_put_bytes(common_writer& w, const void* bytes, size_t count);
// Counts one item written; call after each top-level item.
void common_item_done(common_writer& w);
// Fills in the item count; false (and the bytes freed) when writing failed.
bool common_finish(common_writer& w);

// ---- Reading ------------------------------------------------------------------------------------

struct common_value {
    uint8_t kind;
    uint64_t bits;        // numbers
    const uint8_t* bytes; // strings, fixed strings, records: the text; arrays: the elements
    size_t length;        // its length in bytes
    // Arrays.
    uint8_t element_kind;
    uint32_t element_size;
    int dims;
    int32_t lower[common_max_dims];
    int32_t upper[common_max_dims];
    uint64_t element_count; // 0 when dims is 0
};

struct common_reader {
    const uint8_t* bytes;
    size_t count;
    size_t at;
    uint32_t items_left;
};

// Opens a block; false when it is shorter than its count word or its count is over the limit.
bool common_open(const uint8_t* bytes, size_t count, common_reader& r);
// The next item, fully checked; false at the end or on anything malformed.
bool common_next(common_reader& r, common_value& v);
// One string element of an array at *at inside v.bytes (advances *at). Only for a value that
// common_next accepted, whose elements are known to be whole.
void common_array_string(const common_value& v, size_t* at, const uint8_t** text, uint32_t* length);
// True when the block is well formed from its count word to its last byte.
bool common_block_valid(const uint8_t* bytes, size_t count);

// ---- The blocks in flight
// ------------------------------------------------------------------------- Program thread only.
// Each holder owns its bytes (malloc'ed); setting one frees what it held.

// The block the next CHAIN writes into its hand-over file (none until a program gives one).
void common_set_outgoing(uint8_t* bytes, size_t count);
const uint8_t* common_outgoing(size_t* count);
// The block this program was started with: kept by the hand-over's reader, handed once to the
// program (ownership passes; null when there is none).
void common_set_incoming(uint8_t* bytes, size_t count);
uint8_t* common_take_incoming(size_t* count);

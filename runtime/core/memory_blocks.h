// Memory blocks: descriptors of memory regions that a program holds by value, and every read,
// write, fill and copy through them checked against the block's bounds and its lock.
//
// A block is valid while its lock record carries the block's lock_id. Addresses and sizes are
// real 64-bit values; an access of n bytes at a is inside when a >= offset and
// a - offset <= size - n, computed so that nothing wraps. Every check comes before any byte is
// written, and nothing is written or copied after an error. Errors are 300-313 (critical band),
// 5 and 518. Program thread only.
#pragma once

#include "runtime/core/lock_pool.h"

#include <cstdint>

struct mem_block {
    uint64_t offset; // address of the first byte
    int64_t size;    // bytes; never negative once made by mem_new, mem_region or mem_image
    uint64_t lock_id;
    lock_record* lock; // null: never set up
    int32_t type;
    int32_t element_size;
    int32_t image; // the image's handle for an image block, else -1
};

constexpr int32_t mem_type_plain = 0x4000;
constexpr int32_t mem_type_image_base = 0xC80;

constexpr int32_t error_region_out_of_range = 300;
constexpr int32_t error_invalid_size = 301;
constexpr int32_t error_source_out_of_range = 302;
constexpr int32_t error_target_out_of_range = 303;
constexpr int32_t error_both_out_of_range = 304;
constexpr int32_t error_source_freed = 305;
constexpr int32_t error_target_freed = 306;
constexpr int32_t error_already_freed = 307;
constexpr int32_t error_memory_freed = 308;
constexpr int32_t error_not_initialized = 309;
constexpr int32_t error_source_not_initialized = 310;
constexpr int32_t error_target_not_initialized = 311;
constexpr int32_t error_both_not_initialized = 312;
constexpr int32_t error_both_freed = 313;
constexpr int32_t critical_scratch_area = 518;

mem_block mem_new(int64_t size);
mem_block mem_region(uint64_t address, int64_t size);
mem_block mem_over_lock(uint64_t address, int64_t size, int32_t type, int32_t element_size,
                        lock_record* lock);
// The block mem_image returns when it cannot make one.
mem_block mem_failure_block();

void mem_free(mem_block* block);
// -1 when the block is valid, else 0; never an error.
int32_t mem_exists(const mem_block& block);
// The address to access: the given one when the access is inside a valid block, else (after the
// error) a zero-filled scratch area of the access's size.
uint64_t mem_check(const mem_block& block, uint64_t address, int64_t size);
// True when an access of size bytes at address lies inside the block's range.
bool mem_inside(const mem_block& block, uint64_t address, int64_t size);

void mem_fill(const mem_block& block, uint64_t address, int64_t length, const uint8_t* pattern,
              int32_t pattern_length);
void mem_fill_unchecked(uint64_t address, int64_t length, const uint8_t* pattern,
                        int32_t pattern_length);

// Typed fills: the value's bytes in memory order are the pattern (extended reals: 10 value bytes
// and 22 zero bytes, a 32-byte element). Unsigned types of a width share the signed form.
void mem_fill_byte(const mem_block& block, uint64_t address, int64_t length, uint8_t value);
void mem_fill_integer(const mem_block& block, uint64_t address, int64_t length, int16_t value);
void mem_fill_long(const mem_block& block, uint64_t address, int64_t length, int32_t value);
void mem_fill_single(const mem_block& block, uint64_t address, int64_t length, float value);
void mem_fill_integer64(const mem_block& block, uint64_t address, int64_t length, int64_t value);
void mem_fill_double(const mem_block& block, uint64_t address, int64_t length, double value);
void mem_fill_extended(const mem_block& block, uint64_t address, int64_t length, long double value);
void mem_fill_byte_unchecked(uint64_t address, int64_t length, uint8_t value);
void mem_fill_integer_unchecked(uint64_t address, int64_t length, int16_t value);
void mem_fill_long_unchecked(uint64_t address, int64_t length, int32_t value);
void mem_fill_single_unchecked(uint64_t address, int64_t length, float value);
void mem_fill_integer64_unchecked(uint64_t address, int64_t length, int64_t value);
void mem_fill_double_unchecked(uint64_t address, int64_t length, double value);
void mem_fill_extended_unchecked(uint64_t address, int64_t length, long double value);

void mem_copy(const mem_block& source, uint64_t source_address, int64_t length,
              const mem_block& target, uint64_t target_address);

// Bytes of a block's memory, relaxed-atomic so that a block over a shown page may be written
// while the frame builder reads it.
uint8_t mem_load8(uint64_t address);
void mem_store8(uint64_t address, uint8_t value);

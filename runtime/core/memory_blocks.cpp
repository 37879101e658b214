// Making, freeing and checking memory blocks, and the fills and copies through them.
//
// The order of the checks is part of the interface: programs and their error handlers see the
// first failing condition of a fixed list, and nothing is written once any of them failed.
// Bounds are tested in 64 bits without sums that could wrap (mem_inside). Bytes are moved one
// relaxed atomic byte at a time: a block may lie over a shown page that the frame builder reads
// from the timer thread.
#include "runtime/core/memory_blocks.h"
#include "runtime/core/errors.h"

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

uint8_t* bytes_at(uint64_t address) {
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address));
}

// Scratch areas handed out after a failed check, kept on a list: the statement that got one
// ends with its critical error, so they are never freed, but they stay reachable.
struct scratch_header {
    scratch_header* next;
    uint64_t padding; // keeps the bytes 16-byte aligned
};
scratch_header* scratch_areas = nullptr;

uint64_t scratch_area(int64_t size) {
    const size_t bytes = size_t(size > 0 ? size : 1);
    void* memory = bytes > SIZE_MAX - sizeof(scratch_header)
                       ? nullptr
                       : calloc(sizeof(scratch_header) + bytes, 1);
    if (!memory) {
        raise_error(critical_scratch_area);
        return 0;
    }
    auto* header = static_cast<scratch_header*>(memory);
    header->next = scratch_areas;
    scratch_areas = header;
    return uint64_t(reinterpret_cast<uintptr_t>(header + 1));
}

bool error_pending() {
    return pending_error.load() != 0;
}

bool is_valid(const mem_block& block) {
    return block.lock != nullptr && block.lock->id == block.lock_id;
}

mem_block plain_block(lock_record* lock) {
    mem_block block = {};
    block.lock = lock;
    block.lock_id = lock->id;
    block.type = mem_type_plain;
    block.element_size = 1;
    block.image = -1;
    return block;
}

void fill_bytes(uint64_t address, int64_t length, const uint8_t* pattern, int32_t pattern_length) {
    uint8_t* target = bytes_at(address);
    int32_t at = 0;
    for (int64_t i = 0; i < length; ++i) {
        std::atomic_ref<uint8_t>(target[i]).store(pattern[at], std::memory_order_relaxed);
        if (++at == pattern_length) at = 0;
    }
}

// As memmove: overlapping ranges come out as if the source had been copied to a buffer first.
void move_bytes(uint64_t target_address, uint64_t source_address, int64_t length) {
    uint8_t* target = bytes_at(target_address);
    uint8_t* source = bytes_at(source_address);
    auto move_one = [&](int64_t i) {
        const uint8_t byte = std::atomic_ref<uint8_t>(source[i]).load(std::memory_order_relaxed);
        std::atomic_ref<uint8_t>(target[i]).store(byte, std::memory_order_relaxed);
    };
    if (target_address <= source_address) {
        for (int64_t i = 0; i < length; ++i)
            move_one(i);
    } else {
        for (int64_t i = length - 1; i >= 0; --i)
            move_one(i);
    }
}

// The checks of a checked fill; true when the fill may go ahead.
bool fill_allowed(const mem_block& block, uint64_t address, int64_t length,
                  int32_t pattern_length) {
    if (error_pending()) return false;
    if (!block.lock) {
        raise_error(error_not_initialized);
        return false;
    }
    if (block.lock->id != block.lock_id) {
        raise_error(error_memory_freed);
        return false;
    }
    if (length < 0 || pattern_length <= 0) {
        raise_error(error_invalid_size);
        return false;
    }
    if (!mem_inside(block, address, length)) {
        raise_error(error_region_out_of_range);
        return false;
    }
    return true;
}

bool unchecked_fill_allowed(int64_t length, int32_t pattern_length) {
    if (error_pending()) return false;
    if (length < 0 || pattern_length <= 0) {
        raise_error(error_invalid_size);
        return false;
    }
    return true;
}

// The 32-byte element of an extended-real fill: the 80-bit value's 10 bytes, then zeros (the
// padding bytes of a long double in memory are not part of the value and are never copied).
static_assert(LDBL_MANT_DIG == 64, "long double must be the 80-bit extended real");
constexpr int32_t extended_element = 32;
constexpr int32_t extended_value_bytes = 10;
void extended_element_of(long double value, uint8_t* element) {
    memset(element, 0, extended_element);
    memcpy(element, &value, extended_value_bytes);
}

template <class T> void typed_fill(const mem_block& block, uint64_t address, int64_t length, T v) {
    uint8_t pattern[sizeof(T)];
    memcpy(pattern, &v, sizeof(T));
    mem_fill(block, address, length, pattern, int32_t(sizeof(T)));
}
template <class T> void typed_fill_unchecked(uint64_t address, int64_t length, T v) {
    uint8_t pattern[sizeof(T)];
    memcpy(pattern, &v, sizeof(T));
    mem_fill_unchecked(address, length, pattern, int32_t(sizeof(T)));
}

} // namespace

bool mem_inside(const mem_block& block, uint64_t address, int64_t size) {
    if (size < 0 || block.size < 0 || size > block.size) return false;
    return address >= block.offset && address - block.offset <= uint64_t(block.size - size);
}

mem_block mem_new(int64_t size) {
    lock_record* lock = new_lock();
    mem_block block = plain_block(lock);
    if (error_pending()) {
        block.type = 0;
        return block;
    }
    if (size < 0) {
        raise_error(error_illegal_function_call);
        return block;
    }
    if (size == 0) {
        // A non-null address that no access can reach.
        block.offset = 1;
        return block;
    }
    void* memory = malloc(size_t(size));
    if (!memory) return block; // a valid block of size 0: every access is out of range
    lock->kind = lock_kind_allocation;
    lock->data = memory;
    block.offset = uint64_t(reinterpret_cast<uintptr_t>(memory));
    block.size = size;
    return block;
}

mem_block mem_region(uint64_t address, int64_t size) {
    mem_block block = plain_block(new_lock());
    block.offset = address;
    block.size = size;
    if (size < 0 || error_pending()) {
        if (size < 0) raise_error(error_invalid_size);
        block.type = 0;
        block.size = 0;
        block.offset = 0;
    }
    return block;
}

mem_block mem_over_lock(uint64_t address, int64_t size, int32_t type, int32_t element_size,
                        lock_record* lock) {
    mem_block block = {};
    block.offset = address;
    block.size = size;
    block.type = type;
    block.element_size = element_size;
    block.lock = lock;
    block.lock_id = lock ? lock->id : 0;
    block.image = -1;
    return block;
}

mem_block mem_failure_block() {
    mem_block block = {};
    block.lock_id = invalid_lock_id;
    // A record that exists but never carries invalid_lock_id: later uses report "freed".
    block.lock = current_lock_block_first();
    block.image = -1;
    return block;
}

void mem_free(mem_block* block) {
    if (!block->lock) {
        raise_error(error_not_initialized);
        return;
    }
    if (block->lock->id != block->lock_id) {
        raise_error(error_already_freed);
        return;
    }
    // Image and routine locks belong to the image and the routine.
    const uint32_t kind = block->lock->kind;
    if (kind == lock_kind_range || kind == lock_kind_allocation) release_lock(block->lock);
    block->lock_id = invalid_lock_id;
}

int32_t mem_exists(const mem_block& block) {
    return is_valid(block) ? -1 : 0;
}

uint64_t mem_check(const mem_block& block, uint64_t address, int64_t size) {
    if (!block.lock) {
        raise_error(error_not_initialized);
    } else if (is_valid(block) && mem_inside(block, address, size)) {
        return address;
    } else if (block.lock->id != block.lock_id) {
        raise_error(error_memory_freed);
    } else {
        raise_error(size < 0 ? error_invalid_size : error_region_out_of_range);
    }
    return scratch_area(size);
}

void mem_fill(const mem_block& block, uint64_t address, int64_t length, const uint8_t* pattern,
              int32_t pattern_length) {
    if (!fill_allowed(block, address, length, pattern_length)) return;
    fill_bytes(address, length, pattern, pattern_length);
}

void mem_fill_unchecked(uint64_t address, int64_t length, const uint8_t* pattern,
                        int32_t pattern_length) {
    if (!unchecked_fill_allowed(length, pattern_length)) return;
    fill_bytes(address, length, pattern, pattern_length);
}

void mem_fill_byte(const mem_block& block, uint64_t address, int64_t length, uint8_t value) {
    typed_fill(block, address, length, value);
}
void mem_fill_integer(const mem_block& block, uint64_t address, int64_t length, int16_t value) {
    typed_fill(block, address, length, value);
}
void mem_fill_long(const mem_block& block, uint64_t address, int64_t length, int32_t value) {
    typed_fill(block, address, length, value);
}
void mem_fill_single(const mem_block& block, uint64_t address, int64_t length, float value) {
    typed_fill(block, address, length, value);
}
void mem_fill_integer64(const mem_block& block, uint64_t address, int64_t length, int64_t value) {
    typed_fill(block, address, length, value);
}
void mem_fill_double(const mem_block& block, uint64_t address, int64_t length, double value) {
    typed_fill(block, address, length, value);
}
void mem_fill_extended(const mem_block& block, uint64_t address, int64_t length,
                       long double value) {
    uint8_t element[extended_element];
    extended_element_of(value, element);
    mem_fill(block, address, length, element, extended_element);
}

void mem_fill_byte_unchecked(uint64_t address, int64_t length, uint8_t value) {
    typed_fill_unchecked(address, length, value);
}
void mem_fill_integer_unchecked(uint64_t address, int64_t length, int16_t value) {
    typed_fill_unchecked(address, length, value);
}
void mem_fill_long_unchecked(uint64_t address, int64_t length, int32_t value) {
    typed_fill_unchecked(address, length, value);
}
void mem_fill_single_unchecked(uint64_t address, int64_t length, float value) {
    typed_fill_unchecked(address, length, value);
}
void mem_fill_integer64_unchecked(uint64_t address, int64_t length, int64_t value) {
    typed_fill_unchecked(address, length, value);
}
void mem_fill_double_unchecked(uint64_t address, int64_t length, double value) {
    typed_fill_unchecked(address, length, value);
}
void mem_fill_extended_unchecked(uint64_t address, int64_t length, long double value) {
    uint8_t element[extended_element];
    extended_element_of(value, element);
    mem_fill_unchecked(address, length, element, extended_element);
}

void mem_copy(const mem_block& source, uint64_t source_address, int64_t length,
              const mem_block& target, uint64_t target_address) {
    if (error_pending()) return;
    if (!source.lock || !target.lock) {
        if (!source.lock && !target.lock)
            raise_error(error_both_not_initialized);
        else
            raise_error(source.lock ? error_target_not_initialized : error_source_not_initialized);
        return;
    }
    const bool source_valid = is_valid(source);
    const bool target_valid = is_valid(target);
    const bool source_inside = mem_inside(source, source_address, length);
    const bool target_inside = mem_inside(target, target_address, length);
    if (length >= 0 && source_inside && target_inside && source_valid && target_valid) {
        move_bytes(target_address, source_address, length);
        return;
    }
    if (!source_valid && !target_valid)
        raise_error(error_both_freed);
    else if (!source_valid)
        raise_error(error_source_freed);
    else if (!target_valid)
        raise_error(error_target_freed);
    else if (length < 0)
        raise_error(error_invalid_size);
    else if (source_inside)
        raise_error(error_target_out_of_range);
    else if (target_inside)
        raise_error(error_source_out_of_range);
    else
        raise_error(error_both_out_of_range);
}

uint8_t mem_load8(uint64_t address) {
    return std::atomic_ref<uint8_t>(*bytes_at(address)).load(std::memory_order_relaxed);
}

void mem_store8(uint64_t address, uint8_t value) {
    std::atomic_ref<uint8_t>(*bytes_at(address)).store(value, std::memory_order_relaxed);
}

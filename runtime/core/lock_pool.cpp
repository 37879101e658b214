// The lock pool: records carved from pool blocks of lock_block_size, released records reused
// last-in first-out from lock_free_stack, identifiers from a counter that only grows.
//
// The first pool block is static storage, so it exists before start-up and the failure block of
// an image block always has a record to point at. Later pool blocks are allocated when the current
// one is used up and are never given back. The free stack doubles when a push finds it full.
#include "runtime/core/lock_pool.h"
#include "runtime/core/errors.h"
#include "runtime/core/invariant.h"

#include <cstdlib>

uint64_t lock_id_counter = first_lock_id - 1;
lock_record* main_routine_lock = nullptr;

namespace {

lock_record first_pool_block[lock_block_size] = {};
lock_record* current_block = first_pool_block;
int32_t lock_block_used = 0;
int32_t pool_blocks = 1;

constexpr int32_t free_stack_first_capacity = 1000;
lock_record** lock_free_stack = nullptr;
int32_t free_count = 0;
int32_t free_capacity = 0;

bool grow_free_stack() {
    const int32_t capacity = free_capacity == 0 ? free_stack_first_capacity : free_capacity * 2;
    void* grown = realloc(lock_free_stack, sizeof(lock_record*) * size_t(capacity));
    if (!grown) return false;
    lock_free_stack = static_cast<lock_record**>(grown);
    free_capacity = capacity;
    return true;
}

lock_record* carve_record() {
    rt_invariant(lock_block_used >= 0 && lock_block_used <= lock_block_size);
    if (lock_block_used == lock_block_size) {
        // calloc: a record that was never handed out reads as released (id 0).
        auto* block = static_cast<lock_record*>(calloc(lock_block_size, sizeof(lock_record)));
        if (!block) {
            raise_error(critical_out_of_memory_2);
            return nullptr;
        }
        current_block = block;
        lock_block_used = 0;
        ++pool_blocks;
    }
    return &current_block[lock_block_used++];
}

} // namespace

lock_record* new_lock() {
    rt_invariant(free_count >= 0 && free_count <= free_capacity);
    lock_record* record = free_count > 0 ? lock_free_stack[--free_count] : carve_record();
    // A record on the free stack was released; one still carrying an identifier would now have
    // two owners.
    rt_invariant(record->id == 0);
    record->id = ++lock_id_counter;
    record->kind = lock_kind_range;
    record->data = nullptr;
    return record;
}

void release_lock(lock_record* record) {
    if (!record) return;
    // Released twice, a record would sit on the free stack twice and be handed to two owners.
    rt_invariant(record->id != 0);
    record->id = 0;
    if (record->kind == lock_kind_allocation) {
        free(record->data);
        record->data = nullptr;
    }
    if (free_count == free_capacity && !grow_free_stack()) {
        // The record stays released; it is only not reused.
        raise_error(critical_out_of_memory_2);
        return;
    }
    rt_invariant(free_count < free_capacity);
    lock_free_stack[free_count++] = record;
}

lock_record* current_lock_block_first() {
    return current_block;
}

int32_t lock_pool_blocks() {
    return pool_blocks;
}

void take_main_routine_lock() {
    if (main_routine_lock) return;
    main_routine_lock = new_lock();
    main_routine_lock->kind = lock_kind_routine;
}

lock_record* routine_lock_enter() {
    if (pending_error.load() != 0) return nullptr;
    lock_record* record = new_lock();
    record->kind = lock_kind_routine;
    return record;
}

void routine_lock_leave(lock_record* record) {
    release_lock(record);
}

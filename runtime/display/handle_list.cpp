// Handle lists: growth of blocks, the address table and the free stack; lock-free lookups.
//
// Invariants: blocks are never moved or freed; a table array replaced by growth is kept for good
// (lookups hold tables without a lock); a free-stack array, read only under the free lock, is
// kept one generation as the retired array before it is freed; a record's trailer is written
// with release after its bytes, and table entries and the count are published with release, so a
// lookup that sees a handle sees its record ready.
#include "runtime/display/handle_list.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "runtime/core/errors.h"

namespace {

// Memory for the list's own tables; running out of it is the critical out-of-memory error.

int32_t round_up(int32_t value, int32_t unit) {
    return (value + unit - 1) / unit * unit;
}

void* checked_calloc(size_t count, size_t size) {
    void* p = std::calloc(count, size);
    if (!p) raise_error(critical_out_of_memory);
    return p;
}

std::atomic<uint8_t*>* new_table(int32_t entries) {
    auto* table = new (std::nothrow) std::atomic<uint8_t*>[size_t(entries)]();
    if (!table) raise_error(critical_out_of_memory);
    return table;
}

std::atomic_ref<int32_t> trailer_of(const handle_list* list, uint8_t* record) {
    return std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(record + list->trailer_offset));
}

// Takes a list's lock when it has one.
struct list_guard {
    std::mutex* lock;
    explicit list_guard(std::mutex* m) : lock(m) {
        if (lock) lock->lock();
    }
    ~list_guard() {
        if (lock) lock->unlock();
    }
    list_guard(const list_guard&) = delete;
    list_guard& operator=(const list_guard&) = delete;
};

// A fresh block for new records: each growth more than doubles the records a block holds.
bool grow_block(handle_list* list) {
    if (list->block_count + 1 >= list_max_blocks) {
        alert("list_add: failed to allocate new buffer, structure size:");
        alert_number(list->stride);
        return false;
    }
    const int32_t capacity = list->block_capacity * 2 + 1;
    auto* block = static_cast<uint8_t*>(std::calloc(size_t(capacity) + 1, size_t(list->stride)));
    if (!block) {
        alert("list_add: failed to allocate new buffer, structure size:");
        alert_number(list->stride);
        // Nothing can be handed out without a record; the list cannot go on.
        raise_error(critical_out_of_memory);
        return false;
    }
    list->current_block = block;
    list->block_capacity = capacity;
    list->block_used = 0;
    list->block_count++;
    list->blocks[list->block_count] = block;
    return true;
}

void grow_table(handle_list* list) {
    const int32_t old_capacity = list->table_capacity;
    std::atomic<uint8_t*>* old_table = list->table.load(std::memory_order_relaxed);
    std::atomic<uint8_t*>* table = new_table(old_capacity * 2 + 2);
    for (int32_t i = 0; i <= old_capacity; i++)
        table[i].store(old_table[i].load(std::memory_order_relaxed), std::memory_order_relaxed);
    list->retired_tables[list->retired_table_count++] = old_table;
    list->table.store(table, std::memory_order_release);
    list->table_capacity = old_capacity * 2 + 1;
}

void grow_free_stack(handle_list* list) {
    const int32_t old_capacity = list->free_capacity;
    auto* stack =
        static_cast<int32_t*>(checked_calloc(size_t(old_capacity) * 2 + 2, sizeof(int32_t)));
    std::memcpy(stack, list->free_stack, (size_t(list->free_count) + 1) * sizeof(int32_t));
    std::free(list->retired_free_stack);
    list->retired_free_stack = list->free_stack;
    list->free_stack = stack;
    list->free_capacity = old_capacity * 2 + 1;
}

handle_list* make_list(int32_t item_size, bool locked) {
    auto* list = new (std::nothrow) handle_list();
    if (!list) {
        raise_error(critical_out_of_memory);
        return nullptr;
    }
    list->item_size = item_size;
    list->trailer_offset = round_up(item_size, 4);
    list->stride = round_up(list->trailer_offset + 4, 8);
    list->current_block = static_cast<uint8_t*>(checked_calloc(1, 4));
    list->free_stack = static_cast<int32_t*>(checked_calloc(1, sizeof(int32_t)));
    list->blocks[1] = list->current_block;
    list->block_count = 1;
    list->table.store(new_table(1), std::memory_order_relaxed);
    if (locked) {
        list->add_lock = new (std::nothrow) std::mutex();
        list->free_lock = new (std::nothrow) std::mutex();
        if (!list->add_lock || !list->free_lock) raise_error(critical_out_of_memory);
    }
    return list;
}

} // namespace

handle_list* new_list(int32_t item_size) {
    return make_list(item_size, false);
}

handle_list* new_locked_list(int32_t item_size) {
    return make_list(item_size, true);
}

int32_t list_add(handle_list* list) {
    list_guard add(list->add_lock);
    {
        list_guard hold(list->free_lock);
        if (list->free_count != 0) {
            const int32_t h = list->free_stack[list->free_count];
            list->free_count--;
            uint8_t* record =
                list->table.load(std::memory_order_relaxed)[h].load(std::memory_order_relaxed);
            std::memset(record, 0, size_t(list->item_size));
            trailer_of(list, record).store(h, std::memory_order_release);
            return h;
        }
    }
    if (list->block_used + 1 > list->block_capacity && !grow_block(list)) return 0;
    const int32_t h = list->count.load(std::memory_order_relaxed) + 1;
    list->block_used++;
    uint8_t* record = list->current_block + size_t(list->stride) * size_t(list->block_used);
    trailer_of(list, record).store(h, std::memory_order_release);
    if (h > list->table_capacity) grow_table(list);
    list->table.load(std::memory_order_relaxed)[h].store(record, std::memory_order_release);
    list->count.store(h, std::memory_order_release);
    return h;
}

void* list_get(const handle_list* list, int32_t handle) {
    if (handle <= 0 || handle > list->count.load(std::memory_order_acquire)) return nullptr;
    uint8_t* record =
        list->table.load(std::memory_order_acquire)[handle].load(std::memory_order_acquire);
    if (trailer_of(list, record).load(std::memory_order_acquire) == 0) return nullptr;
    return record;
}

int32_t list_remove(handle_list* list, int32_t handle) {
    list_guard hold(list->free_lock);
    if (handle < 1 || handle > list->count.load(std::memory_order_acquire)) return 0;
    uint8_t* record =
        list->table.load(std::memory_order_acquire)[handle].load(std::memory_order_acquire);
    std::atomic_ref<int32_t> trailer = trailer_of(list, record);
    if (trailer.load(std::memory_order_relaxed) == 0) return 0;
    if (list->free_count + 1 > list->free_capacity) grow_free_stack(list);
    list->free_stack[list->free_count + 1] = handle;
    trailer.store(0, std::memory_order_release);
    list->free_count++;
    return -1;
}

int32_t list_index_of(const handle_list* list, const void* record) {
    auto* bytes = static_cast<uint8_t*>(const_cast<void*>(record));
    return trailer_of(list, bytes).load(std::memory_order_acquire);
}

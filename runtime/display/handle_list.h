// Handle lists: fixed-size records under small reusable handles 1, 2, 3, ...
//
// Records are cut from blocks that are only ever added (blocks hold 1, 3, 7, 15, ... records), so
// a record never moves while the process runs. Each record slot keeps its handle in a 4-byte
// trailer (0 once removed); the trailer sits after the record, and the slot stride is rounded up
// to 8 bytes so records keep their 8-byte fields aligned. Removed handles are reused last in,
// first out, and a reused record is handed out zero-filled.
//
// Lookups (list_get, list_index_of) take no lock: the table of record addresses, the count and
// the trailers are atomics, and a table array replaced by growth is kept for the life of the
// list, so a reader still holding an old one, however long it was held up, reads valid memory
// (tables double, so all the old ones together are smaller than the current one). A locked list
// serialises list_add with its add lock and the free stack with its free lock, so any thread may
// add and remove; an unlocked list has one thread adding and removing while others only look up.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

constexpr int32_t list_max_blocks = 64;

struct handle_list {
    int32_t item_size;
    int32_t stride;         // bytes from one record slot to the next (record + trailer, 8-aligned)
    int32_t trailer_offset; // bytes from a record to its trailer
    uint8_t* current_block;
    int32_t block_used;     // records cut from the current block
    int32_t block_capacity; // records the current block can hold
    int32_t* free_stack;    // released handles at positions 1 ... free_count
    int32_t* retired_free_stack;
    int32_t free_count;
    int32_t free_capacity;
    uint8_t* blocks[list_max_blocks]; // positions 1 ... block_count; 1 is the list's first block
    int32_t block_count;
    std::atomic<std::atomic<uint8_t*>*> table; // record address by handle, positions 1 ... count
    std::atomic<uint8_t*>* retired_tables[list_max_blocks]; // every earlier table, oldest first
    int32_t retired_table_count;
    std::atomic<int32_t> count; // highest handle ever issued
    int32_t table_capacity;
    std::mutex* add_lock; // null for unlocked lists
    std::mutex* free_lock;
};

handle_list* new_list(int32_t item_size);
handle_list* new_locked_list(int32_t item_size);
// A handle >= 1 whose record is zero-filled.
int32_t list_add(handle_list* list);
// The record of a handle in use, else null.
void* list_get(const handle_list* list, int32_t handle);
// -1 when the handle was in use and is now released, 0 otherwise.
int32_t list_remove(handle_list* list, int32_t handle);
// The handle of a record obtained from the list, 0 once it was removed.
int32_t list_index_of(const handle_list* list, const void* record);

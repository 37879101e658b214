// Lock records: small records that say whether a piece of memory (an allocation, an image's
// pixels, a routine's lifetime) still exists. Memory blocks keep the identifier of the lock they
// were made with; a block is valid while its lock record still carries that identifier.
//
// Invariants: identifiers only grow (every new lock takes lock_id_counter + 1), so no identifier
// is ever handed out twice and a released record that comes back under a new identifier never
// makes an old descriptor valid again. Records live in pool blocks of lock_block_size that are
// never freed or moved, so a record pointer held in a descriptor always points at a record.
// Program thread only.
#pragma once

#include <cstdint>

struct lock_record {
    uint64_t id; // 0 once released
    uint32_t kind;
    void* data; // kind 1: the allocation that releasing the lock frees
};

constexpr uint32_t lock_kind_range = 0;      // an address range, or a block that owns nothing
constexpr uint32_t lock_kind_allocation = 1; // an allocation the lock owns
constexpr uint32_t lock_kind_image = 2;      // an image's pixels
constexpr uint32_t lock_kind_routine = 3;    // a routine's lifetime

constexpr int32_t lock_block_size = 10000;
constexpr uint64_t first_lock_id = 0x40000000;
// Lower than every identifier handed out: written into descriptors that must never be valid again.
constexpr uint64_t invalid_lock_id = 0x3FFFFFFD;

extern uint64_t lock_id_counter;

// A record with a fresh identifier (kind and data are the caller's to set).
lock_record* new_lock();
// Marks the record released (id 0), frees data for kind 1, and keeps the record for reuse.
void release_lock(lock_record* record);
// The first record of the pool block records are being carved from now.
lock_record* current_lock_block_first();
// Pool blocks opened so far (1 until 10000 records have been handed out).
int32_t lock_pool_blocks();

// The lock of the program's main routine, taken at its first entry and never released.
extern lock_record* main_routine_lock;
void take_main_routine_lock();
// Every other routine: a lock for the routine's lifetime, null when an error is pending at its
// entry; routine_lock_leave releases what routine_lock_enter took.
lock_record* routine_lock_enter();
void routine_lock_leave(lock_record* record);

// The program's event traps: ON TIMER rows, ON KEY rows and device event rows, the handlers they
// name, and the dispatch that runs due handlers at a statement check.
//
// Rows are plain records (their sizes and field order are fixed); the fields that the on-timer
// thread and the program thread both touch are accessed through the trap_* accessors, which use
// relaxed atomic access. The on-timer table is only reallocated by the program thread after the
// on-timer thread has acknowledged on_timer_guard, so that thread never reads a moved table.
#pragma once

#include <atomic>
#include <cstdint>

struct rt_str;

constexpr uint8_t trap_off = 0;
constexpr uint8_t trap_on = 1;
constexpr uint8_t trap_stopped = 2;

struct on_timer_row {
    uint8_t in_use;
    int32_t handler;
    int32_t value1;
    int32_t value2;
    uint8_t state;
    uint8_t pending; // 0 none, 1 due, 2 being dispatched
    double interval; // seconds between events
    double last;     // seconds at the last event; 0 = not armed yet
};
static_assert(sizeof(on_timer_row) == 40);

struct on_key_row {
    int32_t handler;
    int32_t value1;
    int32_t value2;
    uint8_t state;
    uint8_t pending;
    int32_t trap_code;
    int32_t alt_trap_code;
    uint8_t user_scan_code;
    uint8_t user_flags;
    // A row's soft-key text is kept by the key subsystem (soft_key_set in input/key_events.h).
};

struct device_event_row {
    int32_t handler;
    int32_t value1;
    int32_t value2;
    uint8_t state;
    uint8_t pending;
};

// The PLAY event: fires when the background music queue falls below threshold notes. The sound
// thread marks it pending; the program thread sets it up and runs its handler. Every field is an
// atomic word with one writer at a time (the program thread, or the sound thread for pending).
struct on_play_trap_record {
    std::atomic<int32_t> handler;
    std::atomic<int32_t> threshold; // 1 to 32
    std::atomic<uint8_t> state;
    std::atomic<uint8_t> pending;
};
extern on_play_trap_record on_play_trap;
// The sound thread: the background queue fell from `from` notes to one fewer. Marks the PLAY
// event pending when from is its threshold and the trap is on or stopped (raising event_pending
// only when it is on).
void play_trap_queue_fell(int32_t from);

constexpr int on_key_rows = 32;
constexpr int device_event_rows_per_device = 256;
constexpr int device_event_rows = 65536;

extern std::atomic<on_timer_row*> on_timer_table;
extern std::atomic<int32_t> on_timer_count;
extern std::atomic<int32_t> on_timer_guard;
// Set before the on-timer thread starts; without it the guard handshake has no partner.
extern std::atomic<bool> on_timer_thread_started;
extern int32_t* on_timer_free_rows;
extern int32_t on_timer_free_capacity;
extern int32_t on_timer_free_count;
extern on_key_row on_key_table[on_key_rows];
extern device_event_row* device_event_table;
// Devices whose event rows the statement check dispatches (the device table marks the devices of
// the kind that has event traps); index 0 is never used.
constexpr int trap_devices = device_event_rows / device_event_rows_per_device;
extern std::atomic<uint8_t> device_traps_on[trap_devices + 1];
// Set when an ON TIMER handler ran; SLEEP wakes on it.
extern std::atomic<uint32_t> sleep_wake;

// The translated program's event handlers, numbered from 1; this program declares none.
using event_handler = void (*)();
extern const event_handler* program_handlers;
extern int32_t program_handler_count;
// When set, a due trap's handler number is handed to this runner instead (programs with a module
// function: the number is the statement id of the GOSUB target, see language/gosub.h).
extern void (*event_gosub_runner)(int32_t handler);

uint8_t trap_load(const uint8_t& field);
void trap_store(uint8_t& field, uint8_t value);

// Allocations made before start-up: the device event rows and the on-timer table with row 0.
void event_traps_static_init();
// Start-up: the default ON KEY rows and on-timer row 0 reserved.
void event_traps_startup();
// Grows the on-timer table to at least rows rows, with the guard handshake (program thread).
void on_timer_table_reserve(int32_t rows);
// One pass of the on-timer thread over the table (now in seconds). Returns whether any row is
// armed (in use, with a handler, not off); the table being moved counts as armed.
bool on_timer_scan(double now_s);
// Wakes the on-timer thread from its rest. Whoever arms a row (TIMER ON, TIMER STOP) or stops the
// program calls it, so an armed row is looked at, and a stop seen, within a millisecond.
void on_timer_wake();
// The on-timer thread's loop; returns when the program is stopped.
void on_timer_thread_main();
// Longest rest of the on-timer thread without a wake. Only a safety net: every arming and every
// stop wakes the thread (tests lengthen it, so a wake that went missing shows).
extern std::atomic<int64_t> on_timer_rest_ms;
// Rests in which the on-timer thread went to sleep with no wake waiting. Counted under the
// rest's lock, so once the count has moved the thread sleeps until a wake or the rest's end.
extern std::atomic<uint32_t> on_timer_rests;

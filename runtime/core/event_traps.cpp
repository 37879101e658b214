// Event trap tables, their dispatch at statement checks, and the on-timer thread.
#include "runtime/core/event_traps.h"
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/platform/threads.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

std::atomic<on_timer_row*> on_timer_table{nullptr};
std::atomic<int32_t> on_timer_count{0};
std::atomic<int32_t> on_timer_guard{0};
std::atomic<bool> on_timer_thread_started{false};
int32_t* on_timer_free_rows = nullptr;
int32_t on_timer_free_capacity = 0;
int32_t on_timer_free_count = 0;
on_key_row on_key_table[on_key_rows] = {};
device_event_row* device_event_table = nullptr;
std::atomic<uint8_t> device_traps_on[trap_devices + 1] = {};
std::atomic<uint32_t> sleep_wake{0};
on_play_trap_record on_play_trap{};
std::atomic<int64_t> on_timer_rest_ms{250};
std::atomic<uint32_t> on_timer_rests{0};
const event_handler* program_handlers = nullptr;
int32_t program_handler_count = 0;
void (*event_gosub_runner)(int32_t handler) = nullptr;

namespace {

bool device_handler_running = false;
bool key_handler_running = false;
bool play_handler_running = false;

void run_handler(int32_t handler) {
    if (event_gosub_runner) {
        if (handler > 0) event_gosub_runner(handler);
        return;
    }
    if (handler >= 1 && handler <= program_handler_count && program_handlers[handler - 1])
        program_handlers[handler - 1]();
}

double atomic_load_double(const double& field) {
    return std::atomic_ref<const double>(field).load(std::memory_order_relaxed);
}
void atomic_store_double(double& field, double value) {
    std::atomic_ref<double>(field).store(value, std::memory_order_relaxed);
}
int32_t atomic_load_i32(const int32_t& field) {
    return std::atomic_ref<const int32_t>(field).load(std::memory_order_relaxed);
}

// Runs the first due trap of a table with a handler, state on and a pending count; returns false
// when there is none. Each call rescans from the start, so the table drains in row order.
template <typename row> bool run_first_due(row* rows, int first, int count, bool& running) {
    if (running) return false;
    for (int i = first; i < count; ++i) {
        row& r = rows[i];
        if (r.handler == 0 || trap_load(r.state) != trap_on || trap_load(r.pending) == 0) continue;
        running = true;
        trap_store(r.pending, uint8_t(trap_load(r.pending) - 1));
        run_handler(r.handler);
        running = false;
        return true;
    }
    return false;
}

} // namespace

uint8_t trap_load(const uint8_t& field) {
    return std::atomic_ref<const uint8_t>(field).load(std::memory_order_relaxed);
}
void trap_store(uint8_t& field, uint8_t value) {
    std::atomic_ref<uint8_t>(field).store(value, std::memory_order_relaxed);
}

void event_traps_static_init() {
    device_event_table =
        static_cast<device_event_row*>(calloc(device_event_rows, sizeof(device_event_row)));
    auto* table = static_cast<on_timer_row*>(calloc(1, sizeof(on_timer_row)));
    on_timer_free_capacity = 8;
    on_timer_free_rows = static_cast<int32_t*>(calloc(size_t(on_timer_free_capacity), 4));
    if (!device_event_table || !table || !on_timer_free_rows) raise_error(critical_out_of_memory);
    on_timer_table.store(table);
    on_timer_count.store(1);
}

void event_traps_startup() {
    // F1 to F10, the four cursor keys (with their keypad codes), F11 and F12.
    for (int row = 1; row <= 10; ++row)
        on_key_table[row].trap_code = (0x3B + row - 1) << 8;
    const int32_t cursor_codes[4][2] = {
        {0x4800, 100264}, {0x4B00, 100260}, {0x4D00, 100262}, {0x5000, 100258}};
    for (int i = 0; i < 4; ++i) {
        on_key_table[11 + i].trap_code = cursor_codes[i][0];
        on_key_table[11 + i].alt_trap_code = cursor_codes[i][1];
    }
    on_key_table[30].trap_code = 0x8500;
    on_key_table[31].trap_code = 0x8600;
    on_timer_table.load()[0].in_use = 1;
}

namespace {

// The on-timer thread rests here while no row is armed. on_timer_wake_flag is set under the mutex
// so a wake given between the thread's scan and its wait is not lost.
std::mutex on_timer_rest_mutex;
std::condition_variable on_timer_rest;
bool on_timer_wake_flag = false;

void on_timer_wait_for_work() {
    std::unique_lock<std::mutex> lock(on_timer_rest_mutex);
    if (!on_timer_wake_flag) {
        on_timer_rests.fetch_add(1);
        on_timer_rest.wait_for(lock, std::chrono::milliseconds(on_timer_rest_ms.load()),
                               [] { return on_timer_wake_flag; });
    }
    on_timer_wake_flag = false;
}

} // namespace

void on_timer_wake() {
    {
        std::lock_guard<std::mutex> lock(on_timer_rest_mutex);
        on_timer_wake_flag = true;
    }
    on_timer_rest.notify_one();
}

void on_timer_table_reserve(int32_t rows) {
    const int32_t count = on_timer_count.load();
    if (rows <= count) return;
    // The on-timer thread must not be inside the table while it moves.
    on_timer_guard.store(1);
    on_timer_wake();
    while (on_timer_thread_started.load() && on_timer_guard.load() != 2 &&
           (parked_threads.load() & parked_on_timer_thread) == 0)
        sleep_ms(0);
    on_timer_row* old_table = on_timer_table.load();
    auto* table =
        static_cast<on_timer_row*>(realloc(old_table, size_t(rows) * sizeof(on_timer_row)));
    if (!table) raise_error(critical_out_of_memory_2);
    memset(table + count, 0, size_t(rows - count) * sizeof(on_timer_row));
    on_timer_table.store(table);
    on_timer_count.store(rows);
    on_timer_guard.store(0);
}

bool on_timer_scan(double now_s) {
    on_timer_row* table = on_timer_table.load();
    const int32_t count = on_timer_count.load();
    bool armed = false;
    for (int32_t i = 0; i < count; ++i) {
        if (on_timer_guard.load() == 1) return true;
        on_timer_row& row = table[i];
        if (!trap_load(row.in_use) || atomic_load_i32(row.handler) == 0) continue;
        if (trap_load(row.state) == trap_off) continue;
        armed = true;
        if (trap_load(row.pending) != 0) continue;
        const double interval = atomic_load_double(row.interval);
        double last = atomic_load_double(row.last);
        if (!(now_s - last > interval)) continue;
        if (last == 0) {
            atomic_store_double(row.last, now_s);
            continue;
        }
        last += interval;
        // Missed periods are dropped, not caught up.
        if (std::fabs(now_s - last) >= interval) last = now_s;
        atomic_store_double(row.last, last);
        trap_store(row.pending, 1);
        event_pending.store(1);
    }
    return armed;
}

void on_timer_thread_main() {
    for (;;) {
        if (on_timer_guard.load() == 1) on_timer_guard.store(2);
        bool armed = true;
        if (on_timer_guard.load() == 0) armed = on_timer_scan(double(clock_ms()) * 0.001);
        // With nothing armed there is nothing to look at every millisecond: rest until a row is
        // armed, the table moves or the program stops (each of them wakes this thread).
        if (armed)
            sleep_ms(1);
        else
            on_timer_wait_for_work();
        if (stop_program.load() != 0) {
            parked_threads.fetch_or(parked_on_timer_thread);
            return;
        }
    }
}

void play_trap_queue_fell(int32_t from) {
    if (on_play_trap.handler.load() == 0 || from != on_play_trap.threshold.load()) return;
    const uint8_t state = on_play_trap.state.load();
    if (state == trap_off) return;
    on_play_trap.pending.store(1);
    if (state == trap_on) event_pending.store(1);
}

void dispatch_events() {
    for (;;) {
        bool ran = false;
        for (int device = 1; device <= trap_devices && !ran; ++device) {
            if (device_traps_on[device].load(std::memory_order_relaxed) == 0) continue;
            device_event_row* rows =
                device_event_table + (device - 1) * device_event_rows_per_device;
            ran = run_first_due(rows, 0, device_event_rows_per_device, device_handler_running);
        }
        if (!ran) break;
    }
    while (run_first_due(on_key_table, 1, on_key_rows, key_handler_running)) {
    }
    on_timer_row* table = on_timer_table.load();
    const int32_t count = on_timer_count.load();
    for (int32_t i = 0; i < count; ++i) {
        on_timer_row& row = table[i];
        if (!row.in_use || row.handler == 0 || trap_load(row.state) != trap_on) continue;
        if (trap_load(row.pending) != 1) continue;
        trap_store(row.pending, 2);
        run_handler(row.handler);
        trap_store(row.pending, 0);
        sleep_wake.store(1);
    }
    // The PLAY event, once per pending mark; a handler that plays more music may mark it again,
    // which the next statement check runs.
    // The sound thread may mark it again at any moment: take the mark with one exchange.
    if (!play_handler_running && on_play_trap.state.load() == trap_on &&
        on_play_trap.handler.load() != 0 && on_play_trap.pending.exchange(0) != 0) {
        play_handler_running = true;
        run_handler(on_play_trap.handler.load());
        play_handler_running = false;
    }
}

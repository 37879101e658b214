// ON TIMER, ON KEY and device event traps as statements, their ON / OFF / STOP switches, and
// SLEEP.
//
// The rows live in core/event_traps; the on-timer thread and the key thread read the fields this
// file writes, so every write goes through relaxed atomic access (this thread is their only
// writer). Switching a row ON with an event waiting raises event_pending, so the waiting event
// runs at the next statement check.
#include "runtime/language/event_statements.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/platform/threads.h"

#include <atomic>
#include <cmath>

namespace {

// Stores through atomic_ref, so a thread reading these plain table fields never sees a
// half-written value.
void store_i32(int32_t& field, int32_t value) {
    std::atomic_ref<int32_t>(field).store(value, std::memory_order_relaxed);
}
void store_double(double& field, double value) {
    std::atomic_ref<double>(field).store(value, std::memory_order_relaxed);
}

// Milliseconds to seconds, e.g. 2500 ms gives 2.5.
double now_seconds() {
    const double now = double(clock_ms()) * 0.001;
    // 0 means "not armed yet" to the on-timer thread.
    return now > 0 ? now : 1e-9;
}

// OFF drops a waiting event first; ON with an event waiting raises event_pending so the next
// statement check runs it; STOP leaves the pending flag as it is.
template <typename row> void switch_row(row& r, uint8_t state) {
    if (state == trap_off) trap_store(r.pending, 0);
    trap_store(r.state, state);
    if (state == trap_on && trap_load(r.pending) != 0) event_pending.store(1);
}

// Key numbers run from 1 to on_key_rows - 1; 0 passes only where it means every key, and anything
// else raises error_illegal_function_call.
bool key_number_ok(int32_t n, bool zero_allowed) {
    if ((n >= 1 && n < on_key_rows) || (zero_allowed && n == 0)) return true;
    raise_error(error_illegal_function_call);
    return false;
}

void switch_keys(int32_t n, uint8_t state) {
    if (pending_error.load() != 0 || !key_number_ok(n, true)) return;
    if (n != 0) {
        switch_row(on_key_table[n], state);
        return;
    }
    for (int32_t k = 1; k < on_key_rows; ++k)
        switch_row(on_key_table[k], state);
}

// Devices count from 1 and rows from 0, so device 2 row 3 is entry (2 - 1) *
// device_event_rows_per_device + 3 of the flat table; out-of-range values raise the error and give
// null.
device_event_row* device_row(int32_t device, int32_t row) {
    if (device < 1 || device > trap_devices || row < 0 || row >= device_event_rows_per_device) {
        raise_error(error_illegal_function_call);
        return nullptr;
    }
    return device_event_table + (device - 1) * device_event_rows_per_device + row;
}

void switch_device(int32_t device, int32_t row, uint8_t state) {
    if (pending_error.load() != 0) return;
    if (device_event_row* r = device_row(device, row)) switch_row(*r, state);
}

} // namespace

void on_timer_gosub(double seconds, int32_t handler_id) {
    if (pending_error.load() != 0) return;
    // Written as a negated test so that NaN is rejected too.
    if (!(seconds >= 1 && seconds <= 86400)) {
        raise_error(error_illegal_function_call);
        return;
    }
    on_timer_row& row = on_timer_table.load()[0];
    store_double(row.interval, seconds);
    // A handler id of 0 or less is stored as 0, which means no handler.
    store_i32(row.handler, handler_id > 0 ? handler_id : 0);
    on_timer_wake();
}

void timer_on() {
    if (pending_error.load() != 0) return;
    on_timer_row& row = on_timer_table.load()[0];
    // The first period counts from now.
    if (trap_load(row.state) == trap_off) store_double(row.last, now_seconds());
    switch_row(row, trap_on);
    on_timer_wake();
}

void timer_off() {
    if (pending_error.load() != 0) return;
    on_timer_row& row = on_timer_table.load()[0];
    switch_row(row, trap_off);
}

void timer_stop() {
    if (pending_error.load() != 0) return;
    on_timer_row& row = on_timer_table.load()[0];
    // As in timer_on: only a switch from OFF sets a new start time.
    if (trap_load(row.state) == trap_off) store_double(row.last, now_seconds());
    switch_row(row, trap_stopped);
    on_timer_wake();
}

void on_key_gosub(int32_t n, int32_t handler_id) {
    if (pending_error.load() != 0 || !key_number_ok(n, false)) return;
    store_i32(on_key_table[n].handler, handler_id > 0 ? handler_id : 0);
}

void key_trap_on(int32_t n) {
    switch_keys(n, trap_on);
}
void key_trap_off(int32_t n) {
    switch_keys(n, trap_off);
}
void key_trap_stop(int32_t n) {
    switch_keys(n, trap_stopped);
}

void on_device_gosub(int32_t device, int32_t row, int32_t handler_id) {
    if (pending_error.load() != 0) return;
    if (device_event_row* r = device_row(device, row))
        store_i32(r->handler, handler_id > 0 ? handler_id : 0);
}

void device_trap_on(int32_t device, int32_t row) {
    switch_device(device, row, trap_on);
}
void device_trap_off(int32_t device, int32_t row) {
    switch_device(device, row, trap_off);
}
void device_trap_stop(int32_t device, int32_t row) {
    switch_device(device, row, trap_stopped);
}

// Timer rows are cleared only when the table exists, and device rows only for devices whose
// device_traps_on flag is set; ON PLAY is cleared directly through its own atomics.
void event_traps_all_off() {
    on_timer_row* table = on_timer_table.load();
    const int32_t count = table ? on_timer_count.load() : 0;
    for (int32_t i = 0; i < count; ++i) {
        switch_row(table[i], trap_off);
        store_i32(table[i].handler, 0);
    }
    for (on_key_row& row : on_key_table) {
        switch_row(row, trap_off);
        store_i32(row.handler, 0);
    }
    for (int device = 1; device <= trap_devices && device_event_table; ++device) {
        if (device_traps_on[device].load(std::memory_order_relaxed) == 0) continue;
        device_event_row* rows = device_event_table + (device - 1) * device_event_rows_per_device;
        for (int32_t r = 0; r < device_event_rows_per_device; ++r) {
            switch_row(rows[r], trap_off);
            store_i32(rows[r].handler, 0);
        }
    }
    on_play_trap.state.store(trap_off);
    on_play_trap.pending.store(0);
    on_play_trap.handler.store(0);
}

void sleep_statement(double seconds, bool given) {
    if (pending_error.load() != 0) return;
    // Without seconds, or with 0 or less, the wait has no limit.
    const bool limited = given && seconds > 0;
    // At most about 24 days: beyond that the wait is as good as endless.
    const int64_t span = limited ? int64_t(std::fmin(seconds, 2147483.0) * 1000.0 + 0.5) : 0;
    const int64_t until = clock_ms() + span;
    sleep_wake.store(0);
    // Polls every 5 ms: serves pending events (returning if one left an error), ends on a wake
    // signal, parks while a stop is requested, and ends once the limit has passed.
    for (;;) {
        if (event_pending.load() != 0) {
            statement_event_check(0);
            if (pending_error.load() != 0) return;
        }
        if (sleep_wake.exchange(0) != 0) return;
        if (stop_program.load() != 0) park_program_thread();
        if (limited && clock_ms() >= until) return;
        sleep_ms(5);
    }
}

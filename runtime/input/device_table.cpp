// Device table storage, the two devices every program has, and their state histories.
//
// Histories grow by doubling up to their limit and then slide. A history whose larger array
// cannot be had slides at once instead of writing past its end.
#include "runtime/input/device_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/rt_string.h"

#include <cstdlib>
#include <cstring>

// Rows are addressed by device number from 1 up to device_count; device_usable rejects 0 and
// anything above the count, so row 0 is never read through the functions here.
device_record* device_table = nullptr;
std::atomic<int32_t> device_count{0};
std::mutex device_mutex;
// Stamped into the last 8 bytes of every appended state and then incremented, so pending states of
// all devices can be ordered by age; device_states_reset puts it back to 0.
std::atomic<uint64_t> device_event_serial{0};
// Set only by device_input; -1 means no device is selected, and then every query that reads the
// selected device raises error 5 through query_device.
int32_t selected_device = -1;

namespace {

void register_device(int index, int32_t kind, const char* type_text, int32_t buttons, int32_t axes,
                     int32_t wheels, const char* name) {
    device_record& d = device_table[index];
    d.present = 1;
    d.kind = kind;
    d.type_text = type_text;
    d.buttons = buttons;
    d.axes = axes;
    d.wheels = wheels;
    // A state is the button bytes, then 4-byte floats for the axes, then for the wheels, then the
    // 8-byte serial: the mouse gives 3 + 8 + 12 + 8 = 31 bytes and the keyboard 512 + 8 = 520.
    d.state_size = buttons + 4 * axes + 4 * wheels + 8;
    // Every history starts with two zeroed states: index 0 is the previous state and index 1 the
    // current one that queries read; events waiting to be taken follow from index 2.
    d.state_capacity = 2;
    d.state_count = 2;
    d.states = static_cast<uint8_t*>(calloc(2, size_t(d.state_size)));
    if (!d.states) raise_error(critical_out_of_memory);
    d.name = name;
    // Devices of kind 1 have event traps; the statement check dispatches only their rows.
    if (kind == 1 && index <= trap_devices) device_traps_on[index].store(1);
}

uint8_t* state_at(const device_record& d, int32_t i) {
    return d.states + size_t(i) * size_t(d.state_size);
}

int32_t history_limit(const device_record& d) {
    return d.kind == 2 ? keyboard_history_limit : mouse_history_limit;
}

// Drops state 0: every later state moves down one place.
void drop_oldest_state(device_record& d) {
    // memmove because source and destination overlap; the capacity is unchanged, only the count
    // drops.
    memmove(d.states, state_at(d, 1), size_t(d.state_count - 1) * size_t(d.state_size));
    --d.state_count;
}

// Makes room for one more state: doubles the array below the limit, slides at the limit.
void make_room(device_record& d) {
    if (d.state_count < d.state_capacity) return;
    // Below the limit the array doubles; when calloc fails, or the limit is reached, control falls
    // through and the oldest state is dropped, so the append always has a free slot.
    if (d.state_capacity < history_limit(d)) {
        const int32_t capacity = d.state_capacity * 2;
        auto* grown = static_cast<uint8_t*>(calloc(size_t(capacity), size_t(d.state_size)));
        if (grown) {
            memcpy(grown, d.states, size_t(d.state_count) * size_t(d.state_size));
            free(d.states);
            d.states = grown;
            d.state_capacity = capacity;
            return;
        }
    }
    drop_oldest_state(d);
}

void apply_change(const device_record& d, uint8_t* state, const device_change& change) {
    if (change.button >= 1 && change.button <= d.buttons)
        state[change.button - 1] = change.button_value;
    float* axes = reinterpret_cast<float*>(state + d.buttons);
    // At most two axis values are taken from a change, and never more than the device has.
    for (int32_t i = 0; i < change.axis_count && i < d.axes && i < 2; ++i)
        memcpy(axes + i, &change.axis_values[i], sizeof(float));
    if (change.wheel >= 1 && change.wheel <= d.wheels)
        memcpy(state + d.buttons + 4 * d.axes + 4 * (change.wheel - 1), &change.wheel_value,
               sizeof(float));
}

bool device_usable(int32_t device) {
    return device >= 1 && device <= device_count.load() && device_table[device].states != nullptr;
}

// The device a query reads, or 0 after raising error 5.
int32_t query_device(int32_t device, bool given) {
    // Without a device argument the query reads selected_device, so it depends on an earlier
    // device_input.
    const int32_t d = given ? device : selected_device;
    if (device_usable(d)) return d;
    raise_error(error_illegal_function_call);
    return 0;
}

// Byte offset of item n (1-based) of a kind within a state, or -1 after raising error 5.
int32_t item_offset(int32_t n, int32_t count, int32_t first, int32_t width) {
    // For wheel 2 of the mouse: first is 3 + 4 * 2 = 11, width 4, giving offset 15.
    if (n >= 1 && n <= count) return first + (n - 1) * width;
    raise_error(error_illegal_function_call);
    return -1;
}

float current_float(int32_t offset) {
    const device_record& d = device_table[selected_device];
    float value = 0.0f;
    const std::lock_guard<std::mutex> hold(device_mutex);
    // Index 1 is the current state; the offset was checked against the device's counts before the
    // lock was taken.
    memcpy(&value, state_at(d, 1) + offset, sizeof value);
    return value;
}

} // namespace

void device_table_static_init() {
    device_table = static_cast<device_record*>(calloc(device_table_rows, sizeof(device_record)));
    if (!device_table) raise_error(critical_out_of_memory);
}

void register_default_devices() {
    // Two or more devices means registration already ran; returning keeps the histories that
    // exist.
    if (device_count.load() >= 2) return;
    register_device(device_keyboard, 2, "[KEYBOARD][BUTTON]", 512, 0, 0, "Keyboard");
    register_device(device_mouse, 3, "[MOUSE][BUTTON][AXIS][WHEEL]", 3, 2, 3, "Mouse");
    device_count.store(2);
}

void device_states_reset() {
    const std::lock_guard<std::mutex> hold(device_mutex);
    for (int32_t i = 1; i <= device_count.load(); ++i) {
        device_record& d = device_table[i];
        if (!d.states) continue;
        // Zeroing the whole capacity also clears the stored serials, and a count of 2 leaves only
        // the previous and current states with nothing pending.
        memset(d.states, 0, size_t(d.state_capacity) * size_t(d.state_size));
        d.state_count = 2;
    }
    device_event_serial.store(0);
    selected_device = -1;
}

void append_device_state_locked(int32_t device, const device_change& change) {
    if (!device_usable(device)) return;
    device_record& d = device_table[device];
    make_room(d);
    // The new state starts as a copy of the newest one, so every button, axis and wheel the change
    // does not touch keeps its last value.
    uint8_t* fresh = state_at(d, d.state_count);
    memcpy(fresh, state_at(d, d.state_count - 1), size_t(d.state_size));
    const uint64_t serial = device_event_serial.load();
    memcpy(fresh + d.state_size - 8, &serial, sizeof serial);
    device_event_serial.store(serial + 1);
    apply_change(d, fresh, change);
    ++d.state_count;
}

void append_device_state(int32_t device, const device_change& change) {
    const std::lock_guard<std::mutex> hold(device_mutex);
    append_device_state_locked(device, change);
}

void keyboard_device_hook(bool key_down, int32_t scan_code) {
    if (device_count.load() == 0) return;
    // The mask keeps the button index in 0..511, inside the keyboard's 512 button bytes.
    const int32_t b = scan_code & 0x1FF;
    const std::lock_guard<std::mutex> hold(device_mutex);
    if (!device_usable(device_keyboard)) return;
    const device_record& d = device_table[device_keyboard];
    const uint8_t now = state_at(d, d.state_count - 1)[b];
    // Compared with the newest state, not the current one: a key held down with repeated key-down
    // events adds no state, and only a real press or release does.
    if (key_down == (now == 1)) return;
    device_change change{};
    change.button = b + 1;
    change.button_value = key_down ? 1 : 0;
    append_device_state_locked(device_keyboard, change);
}

int32_t device_input(int32_t device, bool given) {
    if (pending_error.load() != 0) return 0;
    selected_device = -1;
    int32_t result = -1;
    const std::lock_guard<std::mutex> hold(device_mutex);
    // Without a device, the one chosen is the device whose oldest pending state (index 2) has the
    // smallest serial, so events from different devices are taken in the order they arrived.
    if (!given) {
        int32_t chosen = 0;
        uint64_t oldest = 0;
        for (int32_t i = 1; i <= device_count.load(); ++i) {
            const device_record& d = device_table[i];
            // A count of 2 means only the previous and current states exist, so there is nothing
            // pending.
            if (!d.states || d.state_count <= 2) continue;
            uint64_t serial = 0;
            memcpy(&serial, state_at(d, 2) + d.state_size - 8, sizeof serial);
            if (chosen == 0 || serial < oldest) {
                chosen = i;
                oldest = serial;
            }
        }
        if (chosen == 0) return 0;
        device = chosen;
        result = chosen;
    } else if (!device_usable(device)) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    selected_device = device;
    device_record& d = device_table[device];
    // With a device given, the result is -1 when an event was taken and 0 when none was pending;
    // without one it is the chosen device number.
    if (d.state_count < 3) return 0;
    // Dropping state 0 makes the old current state the previous one and the first pending event
    // the current one.
    drop_oldest_state(d);
    return result;
}

int32_t device_button(int32_t n) {
    if (pending_error.load() != 0 || query_device(0, false) == 0) return 0;
    const device_record& d = device_table[selected_device];
    const int32_t at = item_offset(n, d.buttons, 0, 1);
    if (at < 0) return 0;
    const std::lock_guard<std::mutex> hold(device_mutex);
    // A pressed button reads as -1, the BASIC true value.
    return state_at(d, 1)[at] == 1 ? -1 : 0;
}

int32_t device_button_change(int32_t n) {
    if (pending_error.load() != 0 || query_device(0, false) == 0) return 0;
    const device_record& d = device_table[selected_device];
    const int32_t at = item_offset(n, d.buttons, 0, 1);
    if (at < 0) return 0;
    const std::lock_guard<std::mutex> hold(device_mutex);
    const uint8_t current = state_at(d, 1)[at];
    const uint8_t previous = state_at(d, 0)[at];
    // -1 when the button went from released to pressed between the previous and current states, 1
    // when it was released, 0 when it did not change.
    return current > previous ? -1 : current < previous ? 1 : 0;
}

float device_axis(int32_t n) {
    if (pending_error.load() != 0 || query_device(0, false) == 0) return 0.0f;
    const device_record& d = device_table[selected_device];
    const int32_t at = item_offset(n, d.axes, d.buttons, 4);
    return at < 0 ? 0.0f : current_float(at);
}

float device_wheel(int32_t n) {
    if (pending_error.load() != 0 || query_device(0, false) == 0) return 0.0f;
    const device_record& d = device_table[selected_device];
    const int32_t at = item_offset(n, d.wheels, d.buttons + 4 * d.axes, 4);
    return at < 0 ? 0.0f : current_float(at);
}

int32_t device_buttons(int32_t device, bool given) {
    if (pending_error.load() != 0) return 0;
    const int32_t d = query_device(device, given);
    return d == 0 ? 0 : device_table[d].buttons;
}

int32_t device_axes(int32_t device, bool given) {
    if (pending_error.load() != 0) return 0;
    const int32_t d = query_device(device, given);
    return d == 0 ? 0 : device_table[d].axes;
}

int32_t device_wheels(int32_t device, bool given) {
    if (pending_error.load() != 0) return 0;
    const int32_t d = query_device(device, given);
    return d == 0 ? 0 : device_table[d].wheels;
}

rt_str* device_type(int32_t device, bool given) {
    if (pending_error.load() != 0) return str_new(0, true);
    const int32_t d = query_device(device, given);
    if (d == 0) return str_new(0, true);
    return str_from_cstring(device_table[d].type_text);
}

bool device_state_copy(int32_t device, int32_t state, uint8_t* out) {
    const std::lock_guard<std::mutex> hold(device_mutex);
    if (!device_usable(device)) return false;
    const device_record& d = device_table[device];
    // Any index below state_count can be copied, pending states included; out must hold state_size
    // bytes.
    if (state < 0 || state >= d.state_count) return false;
    memcpy(out, state_at(d, state), size_t(d.state_size));
    return true;
}

int32_t device_state_count(int32_t device) {
    const std::lock_guard<std::mutex> hold(device_mutex);
    return device_usable(device) ? device_table[device].state_count : 0;
}

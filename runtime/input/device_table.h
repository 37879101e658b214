// The table of input devices: the keyboard and the mouse, each with a history of states that the
// program's device queries read. Index 0 is never used; devices are numbered from 1.
//
// A device state is one byte per button, a 32-bit float per axis and per wheel, then the 64-bit
// serial of the event that made it. In a history, state 0 is the previous state, state 1 the
// current one (what the queries read) and states 2 and up are new states the program has not
// taken yet. A history never holds fewer than two states. The producers (main thread) append and
// the program thread takes states with device_input, so every history and the serial change only
// under device_mutex; the records' fixed fields are written once, at start-up.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

struct rt_str;

struct device_record {
    int32_t present;
    int32_t kind; // 1 devices with event traps, 2 keyboard, 3 mouse
    const char* type_text;
    int32_t buttons;
    int32_t axes;
    int32_t wheels;
    int32_t state_capacity;
    int32_t state_count;
    uint8_t* states;
    int32_t state_size;
    const char* name;
};

constexpr int device_table_rows = 1001;
constexpr int32_t device_keyboard = 1;
constexpr int32_t device_mouse = 2;
// How many states a history grows to before it slides, dropping its oldest state.
constexpr int32_t keyboard_history_limit = 256;
constexpr int32_t mouse_history_limit = 1024;

extern device_record* device_table;
extern std::atomic<int32_t> device_count;
extern std::mutex device_mutex;
// Stamped on every new state of any device, then counted up.
extern std::atomic<uint64_t> device_event_serial;
// The device the queries read; -1 for none (program thread).
extern int32_t selected_device;

// Allocated zero-filled before start-up.
void device_table_static_init();
// Start-up: registers the keyboard (device 1) and the mouse (device 2).
void register_default_devices();
// Puts every history back to two zero states, the serial to 0 and the selection to none (tests).
void device_states_reset();

// One change made to a new state: the new state starts as a copy of the newest one.
struct device_change {
    int32_t button; // 1-based button whose byte is set to button_value; 0 for none
    uint8_t button_value;
    int32_t axis_count; // axes 1 .. axis_count are set from axis_values
    float axis_values[2];
    int32_t wheel; // 1-based wheel set to wheel_value; 0 for none
    float wheel_value;
};
// Appends a state to the device's history (device_mutex held by the caller).
void append_device_state_locked(int32_t device, const device_change& change);
void append_device_state(int32_t device, const device_change& change);

// The key went down or up; scan_code is the set-1 scan code with 0x100 for the extended keys.
// Repeated downs of a held key and ups of a key not down add nothing.
void keyboard_device_hook(bool key_down, int32_t scan_code);

// ---- The program's device statements (program thread) ----

// Takes the next new state: of the given device (given true), or of whichever device has the
// oldest untaken state. Returns -1 for a given device with a new state, the device number when
// chosen, else 0.
int32_t device_input(int32_t device, bool given);
// -1 when button n of the selected device is down in its current state, else 0.
int32_t device_button(int32_t n);
// -1 pressed since the previous state, 1 released, 0 unchanged.
int32_t device_button_change(int32_t n);
float device_axis(int32_t n);
float device_wheel(int32_t n);
// The counts and the type text of the given device, or of the selected one.
int32_t device_buttons(int32_t device, bool given);
int32_t device_axes(int32_t device, bool given);
int32_t device_wheels(int32_t device, bool given);
rt_str* device_type(int32_t device, bool given);

// Copies state i of a device's history into out (state_size bytes); false when there is none
// (tests).
bool device_state_copy(int32_t device, int32_t state, uint8_t* out);
int32_t device_state_count(int32_t device);

// The table of input devices: the keyboard and the mouse, each with a history of states that the
// program's device queries read. Index 0 is never used; devices are numbered from 1.
#pragma once

#include <cstdint>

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
extern device_record* device_table;
extern int32_t device_count;

// Allocated zero-filled before start-up.
void device_table_static_init();
// Start-up: registers the keyboard (device 1) and the mouse (device 2).
void register_default_devices();

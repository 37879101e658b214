// Device table storage and the two devices every program has.
//
// A device state is one byte per button, a 32-bit float per axis and per wheel, then the 64-bit
// serial of the event that made it; states[0] is the previous state and states[1] the current one.
#include "runtime/input/device_table.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"

#include <cstdlib>

device_record* device_table = nullptr;
int32_t device_count = 0;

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
    d.state_size = buttons + 4 * axes + 4 * wheels + 8;
    d.state_capacity = 2;
    d.state_count = 2;
    d.states = static_cast<uint8_t*>(calloc(2, size_t(d.state_size)));
    if (!d.states) raise_error(critical_out_of_memory);
    d.name = name;
    // Devices of kind 1 have event traps; the statement check dispatches only their rows.
    if (kind == 1 && index <= trap_devices) device_traps_on[index].store(1);
}

} // namespace

void device_table_static_init() {
    device_table = static_cast<device_record*>(calloc(device_table_rows, sizeof(device_record)));
    if (!device_table) raise_error(critical_out_of_memory);
}

void register_default_devices() {
    if (device_count >= 2) return;
    register_device(1, 2, "[KEYBOARD][BUTTON]", 512, 0, 0, "Keyboard");
    register_device(2, 3, "[MOUSE][BUTTON][AXIS][WHEEL]", 3, 2, 3, "Mouse");
    device_count = 2;
}

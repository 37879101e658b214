// Fuzz target for the mouse and the device table: the input is a stream of 9-byte events (an
// operation byte and two 32-bit values) fed to the producers the window callbacks call and to
// the statements that read them, with any positions, buttons, scan codes, device numbers and
// item numbers. What must hold: no crash, no access outside the ring or a state history, every
// history keeps between 2 and its limit of states, and the ring's indices stay inside it.
#include "fuzz_runtime.h"
#include "runtime/display/mouse_callbacks.h"
#include "runtime/display/mouse_position.h"
#include "runtime/input/device_table.h"
#include "runtime/input/mouse_ring.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int32_t frame_width = 640;
int32_t frame_height = 400;

void fuzz_frame_size(int32_t* width, int32_t* height) {
    *width = frame_width;
    *height = frame_height;
}

int32_t word_at(const uint8_t* p) {
    int32_t v = 0;
    memcpy(&v, p, sizeof v);
    return v;
}

void check_invariants() {
    for (const int32_t device : {device_keyboard, device_mouse}) {
        const int32_t count = device_state_count(device);
        const int32_t limit =
            device == device_keyboard ? keyboard_history_limit : mouse_history_limit;
        if (count < 2 || count > limit) abort();
    }
    const int32_t write = mouse_write_index.load();
    const int32_t read = mouse_read_index.load();
    if (write < 0 || write >= mouse_ring_size || read < 0 || read >= mouse_ring_size) abort();
}

void run_event(uint8_t op, int32_t a, int32_t b) {
    switch (op % 16) {
    case 0:
        mouse_button_down(a, b, a ^ b);
        break;
    case 1:
        mouse_button_up(a, b, a ^ b);
        break;
    case 2:
        mouse_moved(a, b);
        break;
    case 3:
        mouse_movement_hook(a, b);
        break;
    case 4:
        keyboard_device_hook((b & 1) != 0, a);
        break;
    case 5:
        mouse_button_callback(a, b & 3, a, b);
        break;
    case 6:
        mouse_wheel_callback(a, b, a, b);
        break;
    case 7:
        mouse_input();
        break;
    case 8:
        mouse_button(a);
        break;
    case 9:
        mouse_wheel();
        break;
    case 10:
        device_input(a, (b & 1) != 0);
        break;
    case 11:
        device_button(a);
        device_button_change(b);
        break;
    case 12:
        device_axis(a);
        device_wheel(b);
        break;
    case 13:
        device_buttons(a, (b & 1) != 0);
        device_axes(a, (b & 2) != 0);
        device_wheels(a, (b & 4) != 0);
        break;
    case 14:
        frame_width = a % 5000;
        frame_height = b % 5000;
        break;
    default:
        mouse_axis_position(a, b, float(a & 0xFF) / 16.0f, b % 3000, a % 3000, (a >> 8) % 20);
        mouse_x();
        mouse_y();
        break;
    }
    fuzz_take_error();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_ready();
    mouse_set_frame_size_source(fuzz_frame_size);
    mouse_ring_reset();
    device_states_reset();
    frame_width = 640;
    frame_height = 400;
    for (size_t at = 0; at + 9 <= size && at < 9 * 4096; at += 9) {
        run_event(data[at], word_at(data + at + 1), word_at(data + at + 5));
        check_invariants();
    }
    return 0;
}

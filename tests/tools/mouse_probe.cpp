// Shows what the mouse and the keyboard leave in the mouse ring and the device table, for tests
// that move, click and type in the real window.
//
// Usage: mouse_probe [--resizable] [--screen MODE] [--pointer STYLE]
// --resizable  the user may resize the window and the frame is stretched over it.
// --screen     the shown page's mode (SCREEN MODE) instead of the start-up text screen.
// --pointer    sets the pointer to STYLE, hides it and shows it again before "ready", and prints
//              "pointer N" with the shape it took (error 5 leaves "pointer error").
// The program thread prints "ready", then, as they arrive:
//   rec X Y BUTTONS MOVEX MOVEY MOUSEX MOUSEY WHEEL LEFT RIGHT MIDDLE
//       one line per ring record, with mouse_x and mouse_y (three decimals), mouse_wheel and
//       mouse_button 1, 2 and 3;
//   mouse SERIAL B1 B2 B3 AXIS1 AXIS2 WHEEL3   one line per new mouse-device state;
//   key SERIAL BUTTON down|up                 one line per new keyboard-device state.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/display/mouse_callbacks.h"
#include "runtime/display/mouse_position.h"
#include "runtime/display/window_statements.h"
#include "runtime/input/device_table.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/platform/threads.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool resizable = false;
int32_t screen_mode = -1;
const char* pointer_style = nullptr;

uint64_t current_serial(int32_t device) {
    uint8_t state[600] = {};
    if (!device_state_copy(device, 1, state)) return 0;
    uint64_t serial = 0;
    memcpy(&serial, state + device_table[device].state_size - 8, sizeof serial);
    return serial;
}

void print_record() {
    const mouse_record r = mouse_current_record();
    printf("rec %d %d %u %d %d %.3f %.3f %d %d %d %d\n", r.x, r.y, r.buttons, r.movement_x,
           r.movement_y, double(mouse_x()), double(mouse_y()), mouse_wheel(), mouse_button(1),
           mouse_button(2), mouse_button(3));
}

void print_device_state(int32_t device) {
    const unsigned long long serial = current_serial(device);
    if (device == device_mouse) {
        printf("mouse %llu %d %d %d %.4f %.4f %.1f\n", serial, -device_button(1), -device_button(2),
               -device_button(3), double(device_axis(1)), double(device_axis(2)),
               double(device_wheel(3)));
        return;
    }
    for (int32_t n = 1; n <= 512; ++n) {
        const int32_t change = device_button_change(n);
        if (change != 0) printf("key %llu %d %s\n", serial, n, change < 0 ? "down" : "up");
    }
}

void probe_program() {
    if (resizable) set_resize(1, 1);
    if (screen_mode >= 0) screen_statement(screen_mode, 0, 0, 0, 0, 1);
    if (pointer_style) {
        set_mouse_cursor(str_from_cstring(pointer_style), true);
        const bool refused = pending_error.exchange(0) != 0;
        hide_mouse_cursor();
        set_mouse_cursor(nullptr, false);
        if (refused)
            printf("pointer error\n");
        else
            printf("pointer %d\n", current_mouse_cursor_shape());
    }
    printf("ready\n");
    fflush(stdout);
    while (stop_program.load() == 0) {
        bool any = false;
        while (mouse_input() != 0) {
            print_record();
            any = true;
        }
        for (int32_t device = device_input(0, false); device != 0;
             device = device_input(0, false)) {
            print_device_state(device);
            any = true;
        }
        if (any)
            fflush(stdout);
        else
            sleep_ms(2);
    }
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--resizable") == 0) resizable = true;
        if (strcmp(argv[i], "--screen") == 0 && i + 1 < argc) screen_mode = atoi(argv[++i]);
        if (strcmp(argv[i], "--pointer") == 0 && i + 1 < argc) pointer_style = argv[++i];
    }
    return runtime_main(1, argv, probe_program);
}

// Software interrupts reached by INT n and CALL INTERRUPT: only 33h, the mouse driver, does
// anything, answered from the runtime's own mouse state: the pointer is shown and hidden through
// the mouse statements (so freeglut is reached on the main thread only), and the position and
// buttons come from the newest record of the mouse ring, in the driver's pixel units.
#include "runtime/display/mouse_callbacks.h"
#include "runtime/display/mouse_position.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/machine/x86_interpreter.h"
#include "runtime/screen/image.h"

#include <algorithm>

namespace {

constexpr int32_t mouse_interrupt = 0x33;
// The driver counts eight units per text cell.
constexpr float driver_units_per_cell = 8.0f;

void set_word(x86_registers* cpu, int32_t n, uint16_t value) {
    cpu->gpr[n] = (cpu->gpr[n] & 0xFFFF0000u) | value;
}

// Truncated toward zero and kept inside 0 .. limit.
int32_t driver_units(float v, int32_t limit) {
    return std::clamp(int32_t(v), 0, std::max(limit, 0));
}

void mouse_state(x86_registers* cpu) {
    const mouse_record record = mouse_newest_record();
    uint16_t buttons = 0;
    if (record.buttons & mouse_bit_left) buttons |= 1;
    if (record.buttons & mouse_bit_right) buttons |= 2;
    const float x = mouse_x_of(record);
    const float y = mouse_y_of(record);
    const img_rec* page = display_image();
    int32_t cx = int32_t(x);
    int32_t dx = int32_t(y);
    if (page && page->text) {
        cx = driver_units((x - 0.5f) * driver_units_per_cell, page->width * 8 - 1);
        dx = driver_units((y - 0.5f) * driver_units_per_cell, page->height * 8 - 1);
    } else if (page) {
        const int32_t mode = page->compatible_mode;
        if (mode == 1 || mode == 7 || mode == 13) cx *= 2;
    }
    set_word(cpu, reg_bx, buttons);
    set_word(cpu, reg_cx, uint16_t(cx));
    set_word(cpu, reg_dx, uint16_t(dx));
}

void mouse_services(x86_registers* cpu) {
    switch (cpu->gpr[reg_ax] & 0xFFFF) {
    case 0: // reset: driver present, two buttons
        set_word(cpu, reg_ax, 0xFFFF);
        set_word(cpu, reg_bx, 2);
        break;
    case 1:
        set_mouse_cursor(nullptr, false);
        break;
    case 2:
        hide_mouse_cursor();
        break;
    case 3:
        mouse_state(cpu);
        break;
    default:
        break;
    }
}

} // namespace

void x86_interrupt(x86_registers* cpu, int32_t n) {
    if (n == mouse_interrupt) mouse_services(cpu);
}

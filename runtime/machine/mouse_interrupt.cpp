// Software interrupts reached by INT n and CALL INTERRUPT: only 33h, the mouse driver, does
// anything, answered from the runtime's own mouse state.
#include "runtime/machine/x86_interpreter.h"

namespace {

constexpr int32_t mouse_interrupt = 0x33;

void set_word(x86_registers* cpu, int32_t n, uint16_t value) {
    cpu->gpr[n] = (cpu->gpr[n] & 0xFFFF0000u) | value;
}

void mouse_services(x86_registers* cpu) {
    switch (cpu->gpr[reg_ax] & 0xFFFF) {
    case 0: // reset: driver present, two buttons
        set_word(cpu, reg_ax, 0xFFFF);
        set_word(cpu, reg_bx, 2);
        break;
    default:
        break;
    }
}

} // namespace

void x86_interrupt(x86_registers* cpu, int32_t n) {
    if (n == mouse_interrupt) mouse_services(cpu);
}

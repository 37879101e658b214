// The emulated I/O ports.
//
// The conversions between 6-bit register values and 8-bit palette bytes are the classic ones,
// computed in double and rounded to the nearest integer (ties to even): 63 is 255 and back, and
// every 6-bit value survives a write followed by a read.
#include "runtime/machine/io_ports.h"
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/input/key_events.h"
#include "runtime/platform/threads.h"
#include "runtime/screen/image.h"

#include <cmath>

// An OUT to an index port picks the palette entry and restarts at phase 0; each data access then
// moves the phase on.
uint8_t dac_read_index = 0;
uint8_t dac_write_index = 0;
uint8_t dac_read_phase = 0;
uint8_t dac_write_phase = 0;
// Cleared at the start of every port_in and port_out, and set again only for a port no case
// handles; port_wait reads it to stop polling a port that would read 0 forever.
uint8_t port_unhandled = 0;

namespace {

constexpr int32_t error_overflow = 6;
constexpr int32_t port_display_retrace_bit = 8;

// Shift of the palette byte each phase reaches (0xAARRGGBB: red, green, blue).
constexpr int component_shift[3] = {16, 8, 0};

// Accepts the signed and unsigned 16-bit forms alike; callers then mask with 0xFFFF, so -1
// addresses port 0xFFFF.
bool port_in_range(int32_t port) {
    return port >= -65536 && port <= 65535;
}

uint8_t register_to_byte(int32_t v) {
    // Only the low 6 bits count, and the result is clamped to 0-255: 63 gives 255.99998, which
    // less just under 0.5 is 255.49998 and rounds to 255, while 0 gives 0.
    const double component = std::nearbyint((v & 63) * 4.0634918212890625 - 0.49999991059303284);
    return uint8_t(std::fmin(std::fmax(component, 0.0), 255.0));
}

int32_t byte_to_register(uint8_t c) {
    // The reverse, clamped to 0-63: 255 / 3.984376 is 63.99998, which less just under 0.5 rounds
    // to 63.
    const double v = std::nearbyint(c / 3.984376 - 0.49999991059303284);
    return int32_t(std::fmin(std::fmax(v, 0.0), 63.0));
}

// Three data accesses make one entry: after blue the phase returns to red and the index moves on,
// wrapping from 255 to 0.
void advance(uint8_t* phase, uint8_t* index) {
    if (++*phase < 3) return;
    *phase = 0;
    *index = uint8_t(*index + 1);
}

void dac_write(uint8_t v) {
    uint32_t* palette = write_image()->palette;
    // With no palette on the write page the byte is dropped, but the phase still advances, so the
    // next byte goes to the next component.
    if (palette) {
        const int shift = component_shift[dac_write_phase];
        const uint32_t old = palette_load(palette, dac_write_index);
        const uint32_t color =
            (old & ~(uint32_t(0xFF) << shift)) | (uint32_t(register_to_byte(v)) << shift);
        palette_store(palette, dac_write_index, color);
    }
    advance(&dac_write_phase, &dac_write_index);
}

int32_t dac_read() {
    const uint32_t* palette = write_image()->palette;
    // An absent palette leaves phase and index where they are.
    if (!palette) return 0;
    const uint32_t color = palette_load(palette, dac_read_index);
    const int32_t v = byte_to_register(uint8_t(color >> component_shift[dac_read_phase]));
    advance(&dac_read_phase, &dac_read_index);
    return v;
}

int32_t display_status() {
    // Taking the pulse with exchange reports a retrace that began and ended between two reads
    // once, then clears it.
    const bool pulse = retrace_pulse.exchange(0) != 0;
    return pulse || retrace_active.load() != 0 ? port_display_retrace_bit : 0;
}

} // namespace

void port_out(int32_t port, int32_t value) {
    port_unhandled = 0;
    if (pending_error.load() != 0) return;
    const uint8_t v = uint8_t(value & 0xFF);
    switch (port & 0xFFFF) {
    case port_dac_read_index:
        dac_read_index = v;
        dac_read_phase = 0;
        break;
    case port_dac_write_index:
        dac_write_index = v;
        dac_write_phase = 0;
        break;
    case port_dac_data:
        dac_write(v);
        break;
    default:
        port_unhandled = 1;
        break;
    }
}

int32_t port_in(int32_t port) {
    port_unhandled = 0;
    if (!port_in_range(port)) {
        raise_error(error_overflow);
        return 0;
    }
    switch (port & 0xFFFF) {
    case port_dac_data:
        return dac_read();
    case port_display_status:
        return display_status();
    case port_keyboard_data:
        return read_keyboard_data_port();
    default:
        port_unhandled = 1;
        return 0;
    }
}

void port_wait(int32_t port, int32_t and_mask, int32_t xor_mask, bool xor_given) {
    if (pending_error.load() != 0) return;
    const bool masks_in_range = and_mask >= -32768 && and_mask <= 65535 &&
                                (!xor_given || (xor_mask >= -32768 && xor_mask <= 65535));
    if (!port_in_range(port) || !masks_in_range) {
        raise_error(error_overflow);
        return;
    }
    for (;;) {
        int32_t d = port_in(port & 0xFFFF);
        // The XOR is applied before the AND test, so an XOR mask of 8 with an AND mask of 8 waits
        // for bit 3 to be clear rather than set.
        if (xor_given) d ^= xor_mask & 0xFF;
        if ((d & and_mask & 0xFF) != 0 || port_unhandled || stop_program.load() != 0) return;
        sleep_ms(1);
    }
}

void io_ports_startup() {
    dac_read_index = dac_write_index = 0;
    dac_read_phase = dac_write_phase = 0;
    port_unhandled = 0;
}

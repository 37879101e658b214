// INP, OUT and WAIT on the emulated ports: the VGA colour registers (0x3C7 read index, 0x3C8
// write index, 0x3C9 data) over the write page's palette, the display-status register 0x3DA with
// the timer thread's retrace flags, and the keyboard data port 0x60. Every other port reads 0,
// ignores writes and sets port_unhandled.
//
// The DAC indices are 8-bit and the phases 0-2 (red, green, blue) at every moment; the registers
// hold 6-bit components, converted to and from the palette's 8-bit bytes. Program thread only.
#pragma once

#include <cstdint>

constexpr int32_t port_dac_read_index = 0x3C7;
constexpr int32_t port_dac_write_index = 0x3C8;
constexpr int32_t port_dac_data = 0x3C9;
constexpr int32_t port_display_status = 0x3DA;
constexpr int32_t port_keyboard_data = 0x60;

extern uint8_t dac_read_index;
extern uint8_t dac_write_index;
extern uint8_t dac_read_phase;
extern uint8_t dac_write_phase;
extern uint8_t port_unhandled;

int32_t port_in(int32_t port);
void port_out(int32_t port, int32_t value);
void port_wait(int32_t port, int32_t and_mask, int32_t xor_mask, bool xor_given);

// Start-up: indices and phases 0.
void io_ports_startup();

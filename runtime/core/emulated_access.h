// Checked access to emulated_memory by real-mode segment and offset.
//
// Every reach into the block by address (PEEK, POKE, the x86 interpreter) goes through these:
// the address is tested against the block's size before any byte moves, so no segment or offset
// a program supplies can leave the block. Segment:offset pairs are 16-bit each, so their sum is
// at most 0x10FFEF and always inside; the test stays as the one guard for every caller.
#pragma once

#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"

#include <cstddef>
#include <cstdint>

inline size_t emu_address(uint16_t segment, uint16_t offset) {
    return size_t(segment) * 16 + offset;
}
inline bool emu_inside(size_t address) {
    return emulated_memory != nullptr && address < emulated_memory_size;
}
// A byte by address: 0 outside the block. A read of the tick count brings it up to the clock.
inline uint8_t emu_read8(size_t address) {
    if (!emu_inside(address)) return 0;
    if (address - bios_tick_count < 4) update_bios_tick_count();
    return emu_load8(address);
}
// Stores a byte by address; nothing outside the block.
inline void emu_write8(size_t address, uint8_t value) {
    if (emu_inside(address)) emu_store8(address, value);
}
// Bytes at segment:offset, the offset wrapping within its 64 KiB segment.
inline uint8_t emu_segment_read8(uint16_t segment, uint16_t offset) {
    return emu_read8(emu_address(segment, offset));
}
inline void emu_segment_write8(uint16_t segment, uint16_t offset, uint8_t value) {
    emu_write8(emu_address(segment, offset), value);
}

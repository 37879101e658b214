// DEF SEG, PEEK and POKE over emulated memory.
#include "runtime/machine/memory_access.h"
#include "runtime/core/emulated_access.h"
#include "runtime/core/errors.h"

// Before any DEF SEG runs, offset 0 of PEEK and POKE reaches the start of low_area;
// memory_access_startup restores this same value.
uint16_t peek_segment = low_area_segment;

namespace {

constexpr int32_t error_overflow = 6;

// -65536 .. 65535: the 16-bit values in both their signed and unsigned spellings.
bool in_16_bit_range(int32_t value) {
    // Both spellings of a 16-bit value pass and are then cut to 16 bits, so -1 and 65535 both
    // become 0xFFFF, while 65536 is error 6.
    return value >= -65536 && value <= 65535;
}

} // namespace

void def_seg_statement(int32_t segment, bool given) {
    // With an error already pending the statement changes nothing, not even a reset to
    // low_area_segment.
    if (pending_error.load() != 0) return;
    if (!given) {
        peek_segment = low_area_segment;
        return;
    }
    if (!in_16_bit_range(segment)) {
        raise_error(error_overflow);
        return;
    }
    peek_segment = uint16_t(segment & 0xFFFF);
}

int32_t peek_function(int32_t offset) {
    if (!in_16_bit_range(offset)) {
        raise_error(error_overflow);
        return 0;
    }
    // The result is the single byte read, 0 to 255.
    return emu_segment_read8(peek_segment, uint16_t(offset & 0xFFFF));
}

void poke_statement(int32_t offset, int32_t value) {
    if (pending_error.load() != 0) return;
    if (!in_16_bit_range(offset)) {
        raise_error(error_overflow);
        return;
    }
    // Only the low 8 bits of the value are stored, without a range check: POKE 0, 300 stores 44.
    emu_segment_write8(peek_segment, uint16_t(offset & 0xFFFF), uint8_t(value & 0xFF));
}

void memory_access_startup() {
    peek_segment = low_area_segment;
}

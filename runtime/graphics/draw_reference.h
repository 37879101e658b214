// Variable references inside DRAW command strings.
//
// A reference is three bytes: a type byte, then a 16-bit offset into low_area (low byte first).
// A number after "=" names a numeric variable by its type; X names a string through its 4-byte
// low-area descriptor (16-bit length, 16-bit data offset). Every read is range-checked against
// the low area in 32-bit arithmetic before a byte is touched, so a variable, descriptor or string
// that would run past the end of the area is refused instead of read. Program thread only.
#pragma once

#include <cstdint>

// Type bytes of the numeric variables and of a string.
constexpr uint8_t ref_int8 = 1;
constexpr uint8_t ref_uint8 = 129;
constexpr uint8_t ref_int16 = 2;
constexpr uint8_t ref_uint16 = 130;
constexpr uint8_t ref_int32 = 20;
constexpr uint8_t ref_uint32 = 148;
constexpr uint8_t ref_int64 = 5;
constexpr uint8_t ref_uint64 = 133;
constexpr uint8_t ref_single = 4;
constexpr uint8_t ref_double = 8;
constexpr uint8_t ref_extended = 6;
constexpr uint8_t ref_string = 3;

// The numeric variable of a type at a low-area offset, as a double; false for a type that is not
// numeric or a variable that does not lie wholly inside the low area.
bool low_area_number(uint8_t type, uint32_t offset, double& value);

// The string whose descriptor lies at a low-area offset: its bytes and length. False when the
// descriptor or the bytes it names do not lie wholly inside the low area.
bool low_area_string(uint32_t offset, const uint8_t*& bytes, int32_t& length);

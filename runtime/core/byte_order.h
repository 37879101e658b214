// Little-endian bytes of unsigned values, for everything that lies in a file, a string or an
// array in a fixed byte order (packed numbers, record headers, graphics blocks, the hand-over
// file), whatever the host's own order.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the low `bytes` bytes of value at out, lowest first (bytes <= 8).
inline void store_le(uint8_t* out, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; i++)
        out[i] = uint8_t(value >> (8 * i));
}

// Reads `bytes` bytes at in, lowest first (bytes <= 8).
inline uint64_t load_le(const uint8_t* in, size_t bytes) {
    uint64_t value = 0;
    for (size_t i = 0; i < bytes; i++)
        value |= uint64_t(in[i]) << (8 * i);
    return value;
}

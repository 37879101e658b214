// The packed block format of graphics GET and PUT (see the header).
#include "runtime/graphics/block_format.h"
#include "runtime/core/byte_order.h"

#include <bit>
#include <cstring>

// 32-bit pixels are copied as they lie in memory: the format is little-endian, as the host is.
static_assert(std::endian::native == std::endian::little);

// Any depth other than 1, 2, 4 or 8 takes the default of 4 bytes a pixel. For example, w = 10 at 2
// bits gives (20 + 7) / 8 = 3 bytes.
int64_t block_row_bytes(int32_t depth, int64_t w) {
    switch (depth) {
    case 1:
        return (w + 7) / 8;
    case 2:
        return (2 * w + 7) / 8;
    case 4:
        // Each of the four planes is rounded up to whole bytes, so w = 10 gives 4 * 2 = 8 bytes
        // rather than 5.
        return 4 * ((w + 7) / 8);
    case 8:
        return w;
    default:
        return 4 * w;
    }
}

int64_t block_plane_bytes(int32_t depth, int64_t w) {
    // Pixel reads and writes use this as the distance between planes; a 4-bit row of w = 10 gives
    // 2.
    return depth == 4 ? (w + 7) / 8 : block_row_bytes(depth, w);
}

int64_t block_width_field(int32_t depth, int64_t w) {
    const int64_t field = depth == 2 ? w * 2 : depth == 8 ? w * 8 : w;
    // An 8-bit width of 8192 makes 65536 and is refused, so 8191 is the widest 8-bit block.
    return field <= 0xFFFF ? field : -1;
}

int64_t block_width_from_field(int32_t depth, uint32_t field) {
    if (depth == 2) return field % 2 == 0 ? field / 2 : -1;
    if (depth == 8) return field % 8 == 0 ? field / 8 : -1;
    return field;
}

uint32_t depth_mask(int32_t depth) {
    // The guard keeps 32 from becoming a shift of 1u by its full width.
    return depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
}

uint32_t block_pixel(const uint8_t* row, int32_t depth, int64_t plane_bytes, int64_t i) {
    switch (depth) {
    case 1:
        // Pixel i = 10 reads bit 5 of byte 1.
        return (row[i >> 3] >> (7 - (i & 7))) & 1;
    case 2:
        return (row[i >> 2] >> (6 - 2 * (i & 3))) & 3;
    case 4: {
        uint32_t value = 0;
        for (int32_t plane = 0; plane < 4; plane++)
            value |= ((row[plane * plane_bytes + (i >> 3)] >> (7 - (i & 7))) & 1u) << plane;
        return value;
    }
    case 8:
        return row[i];
    default: {
        uint32_t value = 0;
        std::memcpy(&value, row + 4 * i, 4);
        return value;
    }
    }
}

void block_set_pixel(uint8_t* row, int32_t depth, int64_t plane_bytes, int64_t i, uint32_t value) {
    switch (depth) {
    case 1:
        // Bits are only ever set, never cleared, which is why the row must start zeroed.
        if (value) row[i >> 3] |= uint8_t(0x80 >> (i & 7));
        return;
    case 2:
        // Masking to 2 bits keeps a larger value out of the neighbouring pixels.
        row[i >> 2] |= uint8_t((value & 3) << (6 - 2 * (i & 3)));
        return;
    case 4:
        for (int32_t plane = 0; plane < 4; plane++)
            if (value & (1u << plane))
                row[plane * plane_bytes + (i >> 3)] |= uint8_t(0x80 >> (i & 7));
        return;
    case 8:
        row[i] = uint8_t(value);
        return;
    default:
        std::memcpy(row + 4 * i, &value, 4);
        return;
    }
}

uint16_t block_load16(const uint8_t* at) {
    return uint16_t(load_le(at, 2));
}

void block_store16(uint8_t* at, uint16_t value) {
    store_le(at, value, 2);
}

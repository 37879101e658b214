// Low-area reads for DRAW's "=" and X references.
//
// Values are assembled from little-endian bytes (as the variables lie in emulated memory), so no
// read depends on the alignment of the offset; the extended type is the x87 80-bit format, which
// long double holds on this platform.
#include "runtime/graphics/draw_reference.h"

#include "runtime/core/rt_string.h"

#include <cstring>
#include <limits>

namespace {

// Whether bytes [offset, offset + size) lie inside the low area; computed before any narrowing.
bool inside_low_area(uint32_t offset, uint32_t size) {
    return low_area && uint64_t(offset) + size <= low_area_size;
}

uint64_t little_endian(uint32_t offset, uint32_t size) {
    uint64_t v = 0;
    for (uint32_t i = size; i-- > 0;)
        v = (v << 8) | low_area[offset + i];
    return v;
}

uint32_t variable_size(uint8_t type) {
    switch (type) {
    case ref_int8:
    case ref_uint8:
        return 1;
    case ref_int16:
    case ref_uint16:
        return 2;
    case ref_int32:
    case ref_uint32:
    case ref_single:
        return 4;
    case ref_int64:
    case ref_uint64:
    case ref_double:
        return 8;
    case ref_extended:
        return 10;
    default:
        return 0;
    }
}

} // namespace

bool low_area_number(uint8_t type, uint32_t offset, double& value) {
    const uint32_t size = variable_size(type);
    if (size == 0 || !inside_low_area(offset, size)) return false;
    switch (type) {
    case ref_int8:
        value = int8_t(low_area[offset]);
        break;
    case ref_uint8:
        value = low_area[offset];
        break;
    case ref_int16:
        value = int16_t(little_endian(offset, 2));
        break;
    case ref_uint16:
        value = uint16_t(little_endian(offset, 2));
        break;
    case ref_int32:
        value = int32_t(little_endian(offset, 4));
        break;
    case ref_uint32:
        value = uint32_t(little_endian(offset, 4));
        break;
    case ref_int64:
        value = double(int64_t(little_endian(offset, 8)));
        break;
    case ref_uint64:
        value = double(little_endian(offset, 8));
        break;
    case ref_single: {
        const uint32_t bits = uint32_t(little_endian(offset, 4));
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        value = f;
        break;
    }
    case ref_double: {
        const uint64_t bits = little_endian(offset, 8);
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        value = d;
        break;
    }
    default: {
        static_assert(sizeof(long double) >= 10, "the extended type needs the x87 80-bit format");
        long double e = 0;
        std::memset(&e, 0, sizeof e);
        std::memcpy(&e, low_area + offset, 10);
        // Beyond the double range the value becomes an infinity of its sign, said explicitly
        // rather than left to the narrowing conversion.
        if (e > std::numeric_limits<double>::max())
            value = std::numeric_limits<double>::infinity();
        else if (e < -std::numeric_limits<double>::max())
            value = -std::numeric_limits<double>::infinity();
        else
            value = double(e);
        break;
    }
    }
    return true;
}

bool low_area_string(uint32_t offset, const uint8_t*& bytes, int32_t& length) {
    if (!inside_low_area(offset, 4)) return false;
    const uint32_t len = uint32_t(little_endian(offset, 2));
    const uint32_t data = uint32_t(little_endian(offset + 2, 2));
    if (!inside_low_area(data, len)) return false;
    bytes = low_area + data;
    length = int32_t(len);
    return true;
}

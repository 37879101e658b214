// MKx$ and CVx for every integer width, single, double, extended and bit fields. Every value
// goes in and out by byte copies in little-endian order, so no reinterpretation depends on the
// host beyond its IEEE and x87 formats.
#include "runtime/numbers/packing.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/numbers_internal.h"
#include "runtime/core/byte_order.h"

#include <cstring>

namespace {

// Each public operation checks this first, so a pending error is never raised a second time.
bool error_pending() {
    return pending_error.load() != 0;
}

rt_str* packed(const void* bytes, int len) {
    return number_text_string(static_cast<const char*>(bytes), len);
}

// Little-endian bytes of the low n bytes of v.
rt_str* pack_low_bytes(uint64_t v, int n) {
    // All eight bytes are stored, and the low n are the first n: 0x1234 with n 2 gives bytes 34
    // 12.
    uint8_t b[8];
    store_le(b, v, 8);
    return packed(b, n);
}

// The first n bytes of s as a little-endian number; false (after error 5) when s is shorter.
bool read_low_bytes(const rt_str* s, int n, uint64_t* v) {
    *v = 0;
    if (error_pending()) return false;
    // A string longer than n is accepted and its extra bytes are ignored; a shorter one is error 5
    // with the value 0.
    if (!s || !s->data || s->len < n) {
        raise_error(error_illegal_function_call);
        return false;
    }
    *v = load_le(s->data, size_t(n));
    return true;
}

bool width_ok(int32_t width) {
    if (width >= 1 && width <= 64) return true;
    raise_error(error_illegal_function_call);
    return false;
}

// Width 64 is handled apart because shifting 1 by 64 bits is undefined; width 12 gives 0xFFF.
uint64_t width_mask(int32_t width) {
    return width >= 64 ? ~uint64_t(0) : (uint64_t(1) << width) - 1;
}

} // namespace

rt_str* pack_byte(uint32_t value) {
    return pack_low_bytes(value, 1);
}
rt_str* pack_word(uint32_t value) {
    return pack_low_bytes(value, 2);
}
// The cast keeps the two's complement bits, so -1 packs as FF FF FF FF.
rt_str* pack_int32(int32_t value) {
    return pack_low_bytes(uint32_t(value), 4);
}
rt_str* pack_uint32(uint32_t value) {
    return pack_low_bytes(value, 4);
}
rt_str* pack_int64(int64_t value) {
    return pack_low_bytes(uint64_t(value), 8);
}
rt_str* pack_uint64(uint64_t value) {
    return pack_low_bytes(value, 8);
}

rt_str* pack_single(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return pack_low_bytes(bits, 4);
}

rt_str* pack_double(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return pack_low_bytes(bits, 8);
}

rt_str* pack_extended(long double value) {
    // Only the 10 value bytes are copied, since the rest of a long double is padding. Bytes 10 to
    // 31 stay zero.
    uint8_t b[packed_extended_bytes] = {};
    static_assert(sizeof(long double) >= 10, "extended needs the x87 80-bit format");
    std::memcpy(b, &value, 10);
    return packed(b, packed_extended_bytes);
}

rt_str* pack_bits(uint64_t value, int32_t width) {
    if (error_pending()) return str_new(0, true);
    if (!width_ok(width)) return str_new(0, true);
    // Width 12 masks to 0xFFF and packs 2 bytes; width 1 packs 1.
    return pack_low_bytes(value & width_mask(width), (width + 7) / 8);
}

uint8_t unpack_byte(const rt_str* s) {
    uint64_t v;
    return read_low_bytes(s, 1, &v) ? uint8_t(v) : 0;
}
uint16_t unpack_word(const rt_str* s) {
    uint64_t v;
    return read_low_bytes(s, 2, &v) ? uint16_t(v) : 0;
}
int32_t unpack_int32(const rt_str* s) {
    uint64_t v;
    if (!read_low_bytes(s, 4, &v)) return 0;
    const uint32_t u = uint32_t(v);
    // The byte copy reads the bits as two's complement: FF FF FF FF gives -1.
    int32_t r;
    std::memcpy(&r, &u, 4);
    return r;
}
uint32_t unpack_uint32(const rt_str* s) {
    uint64_t v;
    return read_low_bytes(s, 4, &v) ? uint32_t(v) : 0;
}
int64_t unpack_int64(const rt_str* s) {
    uint64_t v;
    if (!read_low_bytes(s, 8, &v)) return 0;
    int64_t r;
    std::memcpy(&r, &v, 8);
    return r;
}
uint64_t unpack_uint64(const rt_str* s) {
    uint64_t v;
    return read_low_bytes(s, 8, &v) ? v : 0;
}

float unpack_single(const rt_str* s) {
    uint64_t v;
    if (!read_low_bytes(s, 4, &v)) return 0;
    const uint32_t bits = uint32_t(v);
    float r;
    std::memcpy(&r, &bits, 4);
    return r;
}

double unpack_double(const rt_str* s) {
    uint64_t v;
    if (!read_low_bytes(s, 8, &v)) return 0;
    double r;
    std::memcpy(&r, &v, 8);
    return r;
}

long double unpack_extended(const rt_str* s) {
    if (error_pending()) return 0;
    // The full 32-byte packed form is required, not just the 10 bytes read.
    if (!s || !s->data || s->len < packed_extended_bytes) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    long double r = 0;
    // Zeroing first leaves the padding past byte 10 defined before the value bytes are copied in.
    std::memset(&r, 0, sizeof r);
    std::memcpy(&r, s->data, 10);
    return r;
}

uint64_t unpack_ubits(const rt_str* s, int32_t width) {
    if (error_pending()) return 0;
    if (!width_ok(width)) return 0;
    uint64_t v;
    // Width 12 reads 2 bytes and keeps the low 12 bits.
    if (!read_low_bytes(s, (width + 7) / 8, &v)) return 0;
    return v & width_mask(width);
}

int64_t unpack_bits(const rt_str* s, int32_t width) {
    uint64_t v = unpack_ubits(s, width);
    // Bit width - 1 is copied upward: width 12 with 0x800 becomes 0xFFFFFFFFFFFFF800, which is
    // -2048. Width 64 needs no extension, and an error leaves v at 0.
    if (width >= 1 && width < 64 && (v >> (width - 1)) & 1) v |= ~width_mask(width);
    int64_t r;
    std::memcpy(&r, &v, 8);
    return r;
}

// MBF, the old BASIC binary floating-point format, both ways, correct over the whole MBF range.
//
// MBF single: byte 3 the exponent (bias 129, 0 means 0), byte 2 the sign in bit 7 and the top 7
// mantissa bits, bytes 1 and 0 the rest; the leading 1 is implied. MBF double: the same with byte
// 7 the exponent and a 55-bit mantissa in bytes 6 (low 7 bits) to 0. An MBF value with exponent
// byte e is 1.m x 2^(e - 129): IEEE single exponent x = e - 2, IEEE double exponent E = e + 894.
// All work is on unsigned words built from and written to bytes.
#include "runtime/numbers/packing.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/numbers_internal.h"

#include <cstring>

namespace {

constexpr uint32_t double_bias_offset = 894; // IEEE double exponent of MBF exponent byte e: e + 894
constexpr uint64_t mantissa52 = (uint64_t(1) << 52) - 1;

rt_str* bytes_string(const uint8_t* b, int n) {
    return number_text_string(reinterpret_cast<const char*>(b), n);
}

// False (after error 5) when s has fewer than n bytes or an error is pending.
bool has_bytes(const rt_str* s, int n) {
    if (pending_error.load() != 0) return false;
    if (s && s->data && s->len >= n) return true;
    raise_error(error_illegal_function_call);
    return false;
}

} // namespace

rt_str* pack_mbf_single(float value) {
    if (pending_error.load() != 0) return str_new(0, true);
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t x = (bits >> 23) & 0xFF;
    if (x >= 254) {
        raise_error(error_illegal_function_call);
        return str_new(0, true);
    }
    uint8_t m[4] = {0, 0, 0, 0};
    if (x != 0) {
        m[0] = uint8_t(bits);
        m[1] = uint8_t(bits >> 8);
        m[2] = uint8_t(((bits >> 31) << 7) | ((bits >> 16) & 0x7F));
        m[3] = uint8_t(x + 2);
    }
    return bytes_string(m, 4);
}

float unpack_mbf_single(const rt_str* s) {
    if (!has_bytes(s, 4)) return 0;
    const uint8_t* m = s->data;
    if (m[3] <= 2) return 0;
    const uint32_t x = uint32_t(m[3]) - 2;
    const uint32_t bits = (uint32_t(m[2] & 0x80) << 24) | (x << 23) |
                          (uint32_t(m[2] & 0x7F) << 16) | (uint32_t(m[1]) << 8) | m[0];
    float r;
    std::memcpy(&r, &bits, 4);
    return r;
}

rt_str* pack_mbf_double(double value) {
    if (pending_error.load() != 0) return str_new(0, true);
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    const uint32_t e_ieee = uint32_t(bits >> 52) & 0x7FF;
    if (e_ieee > 255 + double_bias_offset) { // 2^127 and above, infinities, NaN
        raise_error(error_illegal_function_call);
        return str_new(0, true);
    }
    uint8_t m[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (e_ieee > double_bias_offset) { // below 2^-128 (zero included) packs to zero
        const uint64_t mantissa = (bits & mantissa52) << 3; // 55 bits
        for (int i = 0; i < 6; i++)
            m[i] = uint8_t(mantissa >> (8 * i));
        m[6] = uint8_t(((bits >> 63) << 7) | ((mantissa >> 48) & 0x7F));
        m[7] = uint8_t(e_ieee - double_bias_offset);
    }
    return bytes_string(m, 8);
}

double unpack_mbf_double(const rt_str* s) {
    if (!has_bytes(s, 8)) return 0;
    const uint8_t* m = s->data;
    if (m[7] == 0) return 0;
    uint64_t mantissa55 = uint64_t(m[6] & 0x7F) << 48;
    for (int i = 0; i < 6; i++)
        mantissa55 |= uint64_t(m[i]) << (8 * i);
    uint64_t mantissa = mantissa55 >> 3;
    const uint64_t dropped = mantissa55 & 7;
    if (dropped > 4 || (dropped == 4 && (mantissa & 1))) mantissa++;
    uint64_t e_ieee = uint64_t(m[7]) + double_bias_offset;
    if (mantissa > mantissa52) { // the rounding carried into the exponent
        mantissa = 0;
        e_ieee++;
    }
    const uint64_t bits = (uint64_t(m[6] >> 7) << 63) | (e_ieee << 52) | mantissa;
    double r;
    std::memcpy(&r, &bits, 8);
    return r;
}

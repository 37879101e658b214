// The number reader's converters: a scanned number to a real (through the C library's reading
// of at most 17 digits), to a signed or unsigned 64-bit integer (exact, with the first dropped
// digit rounding), and the range check for the target variable's type. No conversion of a real
// outside an integer type's range is ever executed.
#include "runtime/numbers/number_scan.h"

#include "runtime/screen/line_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int64_t real_max_exponent = 308;
constexpr int64_t real_min_exponent = -324;
constexpr int real_digits = 17;
constexpr float single_max = 3.402823466e38f;

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return c - 'a' + 10;
}

// A hexadecimal or octal digit run as a 64-bit pattern; false when it has too many digits.
bool prefixed_pattern(const scanned_number* n, uint64_t* pattern) {
    *pattern = 0;
    if (n->base == 16) {
        if (n->count > 16) return false;
        for (int32_t i = 0; i < n->count; i++)
            *pattern = (*pattern << 4) | uint64_t(digit_value(n->digits[i]));
        return true;
    }
    if (n->count > 22 || (n->count == 22 && n->digits[0] > '1')) return false;
    for (int32_t i = 0; i < n->count; i++)
        *pattern = (*pattern << 3) | uint64_t(n->digits[i] - '0');
    return true;
}

int64_t as_signed(uint64_t v) {
    return int64_t(v); // modular since C++20
}

// Compares the stored digits, at most the bound's length, with the bound: true when the first
// differing digit is larger (an overflow).
bool above_bound(const scanned_number* n, const char* bound, int32_t bound_digits) {
    const int32_t m = n->count < bound_digits ? n->count : bound_digits;
    for (int32_t i = 0; i < m; i++) {
        if (n->digits[i] > bound[i]) return true;
        if (n->digits[i] < bound[i]) return false;
    }
    return false;
}

// The magnitude of a decimal number rounded by its first dropped digit; false when it exceeds
// limit or the decimal exponent exceeds max_exponent (at max_exponent the digits are compared
// with bound first).
bool decimal_magnitude(const scanned_number* n, int64_t max_exponent, const char* bound,
                       int32_t bound_digits, uint64_t limit, uint64_t* magnitude) {
    *magnitude = 0;
    const int64_t e = n->decimal_exponent;
    if (e > max_exponent) return false;
    if (e == max_exponent && above_bound(n, bound, bound_digits)) return false;
    uint64_t m = 0;
    for (int64_t i = 0; i <= e; i++)
        m = m * 10 + uint64_t(i < n->count ? n->digits[i] - '0' : 0);
    const int64_t dropped = e + 1; // the digit standing for 10^-1
    if (dropped >= 0 && dropped < n->count && n->digits[dropped] >= '5') {
        if (m >= limit) return false;
        m++;
    }
    if (m > limit) return false;
    *magnitude = m;
    return true;
}

} // namespace

bool number_to_real(const scanned_number* n, double* value) {
    *value = 0;
    if (n->base != 10) {
        uint64_t pattern;
        if (!prefixed_pattern(n, &pattern)) return false;
        *value = double(as_signed(pattern));
        return true;
    }
    if (n->count == 0) return true;
    const int64_t e = n->decimal_exponent;
    if (e > real_max_exponent) return false;
    if (e == real_max_exponent && above_bound(n, "17976931348623157", real_digits)) return false;
    if (e < real_min_exponent) {
        *value = n->negative ? -0.0 : 0.0;
        return true;
    }
    char text[real_digits + 32];
    int len = 0;
    if (n->negative) text[len++] = '-';
    text[len++] = n->digits[0];
    text[len++] = '.';
    if (n->count == 1) text[len++] = '0';
    for (int32_t i = 1; i < n->count && i < real_digits; i++)
        text[len++] = n->digits[i];
    std::snprintf(text + len, sizeof text - size_t(len), "E%d", int(e));
    *value = std::strtod(text, nullptr);
    return true;
}

bool number_to_int64(const scanned_number* n, int64_t* value) {
    *value = 0;
    if (n->base != 10) {
        uint64_t pattern;
        if (!prefixed_pattern(n, &pattern)) return false;
        *value = as_signed(pattern);
        return true;
    }
    uint64_t m;
    const char* bound = n->negative ? "9223372036854775808" : "9223372036854775807";
    const uint64_t limit = n->negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    if (!decimal_magnitude(n, 18, bound, 19, limit, &m)) return false;
    *value = as_signed(n->negative ? 0 - m : m);
    return true;
}

bool number_to_uint64(const scanned_number* n, uint64_t* value) {
    *value = 0;
    if (n->base != 10) return prefixed_pattern(n, value);
    uint64_t m;
    if (!decimal_magnitude(n, 19, "18446744073709551615", 20, ~uint64_t(0), &m)) return false;
    if (n->negative && m != 0) return false;
    *value = m;
    return true;
}

bool number_for_type(double value, bool prefixed, uint32_t type, double* result) {
    *result = 0;
    if (type & input_float_bit) {
        const uint32_t size = type & input_size_mask;
        if (size < 64 && std::fabs(value) > double(single_max)) return false;
        *result = value;
        return true;
    }
    int bits = int(type & 0x3F);
    if (bits == 0) bits = 64;
    const double two63 = std::ldexp(1.0, 63);
    if (!(value >= -two63 && value <= two63)) return false;
    const double r = std::nearbyint(value);
    const bool unsigned_range = prefixed || (type & input_unsigned_bit) != 0;
    const double low = unsigned_range ? 0.0 : -std::ldexp(1.0, bits - 1);
    const double high = unsigned_range ? std::ldexp(1.0, bits) : std::ldexp(1.0, bits - 1);
    if (r < low || r >= high) return false;
    double v = r;
    if (prefixed && !(type & input_unsigned_bit) && r >= std::ldexp(1.0, bits - 1))
        v = r - std::ldexp(1.0, bits);
    *result = v;
    return true;
}

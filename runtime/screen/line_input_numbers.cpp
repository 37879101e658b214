// The number rules of INPUT: which partial texts a numeric target accepts while it is typed, and
// the value stored for each accepted text.
//
// A text is accepted when it is a prefix of a number the target can hold, so the user is never
// stopped half-way through a valid number and can never finish with one out of range. Integers
// of up to 32 bits are checked by value; 64-bit integers by digit count and, at the longest
// length, digit by digit against the limit; reals by a left-to-right grammar with limits on the
// decimal exponent and the significant digits at the edges of the type's range. Values are
// written as the variable's own little-endian bytes; a target never gets more bytes written than
// its type has.
#include "runtime/screen/line_input.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

enum class target_kind { integer_small, integer_64, real_32, real_64, real_extended, other };

target_kind kind_of(uint32_t type) {
    const uint32_t size = type & input_size_mask;
    if (type & input_float_bit) {
        if (size == 32) return target_kind::real_32;
        if (size == 64) return target_kind::real_64;
        if (size == 256) return target_kind::real_extended;
        return target_kind::other;
    }
    if (size >= 1 && size <= 32) return target_kind::integer_small;
    if (size == 64) return target_kind::integer_64;
    return target_kind::other;
}

// Bytes of the variable a target type stands for (what reset zeroes and a store writes).
size_t variable_bytes(uint32_t type) {
    switch (kind_of(type)) {
    case target_kind::integer_small:
        return (type & input_size_mask) / 8;
    case target_kind::integer_64:
        return 8;
    case target_kind::real_32:
        return sizeof(float);
    case target_kind::real_64:
        return sizeof(double);
    case target_kind::real_extended:
        return sizeof(long double);
    case target_kind::other:
        break;
    }
    // Integers of 33-63 bits are neither checked nor stored; their bytes are still cleared.
    const uint32_t size = type & input_size_mask;
    return (type & input_float_bit) || size > 64 ? 0 : size / 8;
}

bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

int digits_in_base(uint64_t value, int base) {
    int n = 1;
    while (value >= uint64_t(base)) {
        value /= uint64_t(base);
        ++n;
    }
    return n;
}

void store_bytes(void* var, const void* value, size_t bytes) {
    if (var && bytes) memcpy(var, value, bytes);
}

// ---- Integers -----------------------------------------------------------------------------

struct decimal_text {
    bool negative;
    const uint8_t* digits;
    int32_t count;
};

// Sign and digits of a decimal integer text; false when it has other characters or a leading 0
// that is not the only digit.
bool split_decimal(const uint8_t* text, int32_t len, bool allow_sign, decimal_text* out) {
    int32_t i = 0;
    out->negative = false;
    if (allow_sign && len > 0 && text[0] == '-') {
        out->negative = true;
        i = 1;
    }
    out->digits = text + i;
    out->count = len - i;
    if (out->count > 1 && out->digits[0] == '0') return false;
    for (int32_t k = 0; k < out->count; ++k)
        if (!is_digit(out->digits[k])) return false;
    return true;
}

bool accept_small_integer(uint32_t type, void* var, const uint8_t* text, int32_t len) {
    const uint32_t size = type & input_size_mask;
    const bool is_unsigned = (type & input_unsigned_bit) != 0;
    const uint64_t all_ones = (uint64_t(1) << size) - 1;
    const bool store = !(type & input_no_byte_copy);
    uint64_t value = 0;
    const int32_t prefixed = parse_prefixed_number(text, len, &value);
    if (prefixed == prefixed_invalid) return false;
    if (prefixed != prefixed_none) {
        const int32_t digits = len > 2 ? len - 2 : 0;
        if (value > all_ones || digits > digits_in_base(all_ones, prefixed)) return false;
        if (store) store_bytes(var, &value, size / 8);
        return true;
    }
    decimal_text d{};
    if (!split_decimal(text, len, !is_unsigned, &d)) return false;
    // 2^32 has ten digits; anything longer is out of range for every size here.
    if (d.count > 10) return false;
    uint64_t magnitude = 0;
    for (int32_t k = 0; k < d.count; ++k)
        magnitude = magnitude * 10 + (d.digits[k] - '0');
    const uint64_t limit = is_unsigned  ? all_ones
                           : d.negative ? uint64_t(1) << (size - 1)
                                        : (uint64_t(1) << (size - 1)) - 1;
    if (magnitude > limit) return false;
    const uint64_t stored = d.negative ? uint64_t(0) - magnitude : magnitude;
    if (store) store_bytes(var, &stored, size / 8);
    return true;
}

bool accept_integer_64(uint32_t type, void* var, const uint8_t* text, int32_t len) {
    const bool is_unsigned = (type & input_unsigned_bit) != 0;
    uint64_t value = 0;
    const int32_t prefixed = parse_prefixed_number(text, len, &value);
    if (prefixed == prefixed_invalid) return false;
    if (prefixed != prefixed_none) {
        store_bytes(var, &value, 8);
        return true;
    }
    decimal_text d{};
    if (!split_decimal(text, len, !is_unsigned, &d)) return false;
    const char* limit = is_unsigned  ? "18446744073709551615"
                        : d.negative ? "9223372036854775808"
                                     : "9223372036854775807";
    const int32_t limit_digits = int32_t(strlen(limit));
    if (d.count > limit_digits) return false;
    if (d.count == limit_digits && memcmp(d.digits, limit, size_t(limit_digits)) > 0) return false;
    char buffer[24] = {};
    memcpy(buffer, text, size_t(len));
    if (is_unsigned) {
        const unsigned long long u = strtoull(buffer, nullptr, 10);
        value = u;
    } else {
        const long long s = strtoll(buffer, nullptr, 10);
        value = uint64_t(s);
    }
    store_bytes(var, &value, 8);
    return true;
}

// ---- Reals --------------------------------------------------------------------------------

struct real_limits {
    int32_t max_leading_fraction_zeros;
    int32_t max_exponent;
    const char* max_digits; // significant digits allowed at the largest exponent
    int32_t max_total_digits;
    int32_t min_exponent;
    const char* min_digits; // significant digits required at the smallest exponent
};
constexpr real_limits single_limits = {43, 39, "3402823", 8, -44, "1401298"};
constexpr real_limits double_limits = {322, 309, "17976931", 16, -323, "4940656"};

bool is_exponent_letter(uint8_t c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// The significant digits, padded with zeros to the limit's length, compared with the limit.
int compare_significant(const char* significant, int32_t count, const char* limit) {
    const int32_t n = int32_t(strlen(limit));
    for (int32_t k = 0; k < n; ++k) {
        const char c = k < count ? significant[k] : '0';
        if (c != limit[k]) return c < limit[k] ? -1 : 1;
    }
    return 0;
}

// The number grammar for real targets; limits is null for the extended type (no limits).
bool real_text_valid(const uint8_t* t, int32_t n, const real_limits* limits, bool allow_d) {
    int32_t i = 0;
    if (i < n && t[i] == '-') ++i;
    if (i == n) return true;
    int32_t integer_digits = 0, fraction_digits = 0, leading_fraction_zeros = 0;
    bool significant_seen = false;
    char significant[8] = {};
    int32_t significant_count = 0;
    auto note_digit = [&](uint8_t c) {
        if (c != '0') significant_seen = true;
        if (significant_seen && significant_count < 8) significant[significant_count++] = char(c);
    };

    // Integer part.
    if (t[i] == '0') {
        if (i + 1 == n) return true;
        if (t[i + 1] != '.') return false;
        ++i;
    } else {
        if (is_exponent_letter(t[i])) return false;
        while (i < n && is_digit(t[i])) {
            note_digit(t[i++]);
            ++integer_digits;
        }
    }
    // Fraction.
    if (i < n && t[i] == '.') {
        ++i;
        if (i < n && is_exponent_letter(t[i])) return false;
        bool nonzero_seen = false;
        while (i < n && is_digit(t[i])) {
            if (t[i] != '0') nonzero_seen = true;
            if (!nonzero_seen) ++leading_fraction_zeros;
            note_digit(t[i++]);
            ++fraction_digits;
        }
    }
    // Exponent.
    int32_t exponent = 0;
    if (i < n) {
        if (!is_exponent_letter(t[i])) return false;
        if (!allow_d && (t[i] == 'D' || t[i] == 'd')) return false;
        if (!significant_seen) return false;
        ++i;
        bool negative = false;
        if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
        const int32_t first = i;
        while (i < n && is_digit(t[i])) {
            if (i > first && t[first] == '0') return false;
            // Far beyond any limit; saturating keeps the arithmetic in range.
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
            ++i;
        }
        if (i < n) return false;
        if (negative) exponent = -exponent;
    }
    if (!limits) return true;

    // A single 0 after the point is no fraction.
    if (fraction_digits == 1 && leading_fraction_zeros == 1) {
        fraction_digits = 0;
        leading_fraction_zeros = 0;
    }
    if (leading_fraction_zeros > limits->max_leading_fraction_zeros) return false;
    if (!significant_seen) return true;
    const int32_t e = (integer_digits > 0 ? integer_digits : -leading_fraction_zeros) + exponent;
    if (e > limits->max_exponent) return false;
    if (e == limits->max_exponent &&
        compare_significant(significant, significant_count, limits->max_digits) > 0)
        return false;
    if (fraction_digits > 0) {
        const int32_t digits = integer_digits > 0 ? integer_digits + fraction_digits
                                                  : fraction_digits - leading_fraction_zeros;
        if (digits > limits->max_total_digits) return false;
    }
    if (e < limits->min_exponent) return false;
    if (e == limits->min_exponent &&
        compare_significant(significant, significant_count, limits->min_digits) < 0)
        return false;
    return true;
}

bool accept_real(target_kind kind, void* var, const uint8_t* text, int32_t len) {
    uint64_t value = 0;
    const int32_t prefixed = parse_prefixed_number(text, len, &value);
    if (prefixed == prefixed_invalid) return false;
    if (prefixed != prefixed_none) {
        if (kind == target_kind::real_32) {
            const float f = float(value);
            store_bytes(var, &f, sizeof f);
        } else if (kind == target_kind::real_64) {
            const double d = double(value);
            store_bytes(var, &d, sizeof d);
        } else {
            const long double x = static_cast<long double>(value);
            store_bytes(var, &x, sizeof x);
        }
        return true;
    }
    const real_limits* limits = kind == target_kind::real_32   ? &single_limits
                                : kind == target_kind::real_64 ? &double_limits
                                                               : nullptr;
    if (!real_text_valid(text, len, limits, kind != target_kind::real_32)) return false;
    // The C library reads only E as the exponent letter.
    char buffer[260] = {};
    for (int32_t k = 0; k < len; ++k)
        buffer[k] = text[k] == 'D' || text[k] == 'd' ? 'E' : char(text[k]);
    if (kind == target_kind::real_32) {
        const float f = strtof(buffer, nullptr);
        // The digit limits leave a sliver above the largest single; such a text is refused
        // rather than stored as infinity.
        if (std::isinf(f)) return false;
        store_bytes(var, &f, sizeof f);
    } else if (kind == target_kind::real_64) {
        const double d = strtod(buffer, nullptr);
        if (std::isinf(d)) return false;
        store_bytes(var, &d, sizeof d);
    } else {
        // Read at the extended type's own precision and range: going through a double would
        // turn the exponents only this type holds into infinity.
        const long double x = strtold(buffer, nullptr);
        if (std::isinf(x)) return false;
        store_bytes(var, &x, sizeof x);
    }
    return true;
}

} // namespace

int32_t parse_prefixed_number(const uint8_t* text, int32_t len, uint64_t* value) {
    *value = 0;
    if (len <= 0 || (len == 1 && text[0] == '&')) return prefixed_hex;
    if (text[0] != '&') return prefixed_none;
    int32_t base = 0, max_len = 0;
    if (text[1] == 'H' || text[1] == 'h') {
        base = prefixed_hex;
        max_len = 18;
    } else if (text[1] == 'O' || text[1] == 'o') {
        base = prefixed_octal;
        max_len = 24;
    } else {
        return prefixed_none;
    }
    if (len > max_len) return prefixed_invalid;
    // 22 octal digits hold 66 bits; only a leading 0 or 1 keeps the value in 64.
    if (base == prefixed_octal && len == max_len && text[2] != '0' && text[2] != '1')
        return prefixed_invalid;
    uint64_t v = 0;
    for (int32_t i = 2; i < len; ++i) {
        const uint8_t c = text[i];
        int32_t digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (digit < 0 || digit >= base) return prefixed_invalid;
        v = v * uint64_t(base) + uint64_t(digit);
    }
    *value = v;
    return base;
}

bool input_number_accept(uint32_t type, void* var, const uint8_t* text, int32_t len) {
    if (len < 0 || len > 255) return false;
    switch (const target_kind kind = kind_of(type)) {
    case target_kind::integer_small:
        return accept_small_integer(type, var, text, len);
    case target_kind::integer_64:
        return accept_integer_64(type, var, text, len);
    case target_kind::real_32:
    case target_kind::real_64:
    case target_kind::real_extended:
        return accept_real(kind, var, text, len);
    case target_kind::other:
        return true;
    }
    return true;
}

void input_number_reset(uint32_t type, void* var) {
    if (type & input_no_byte_copy) return;
    if (var) memset(var, 0, variable_bytes(type));
}

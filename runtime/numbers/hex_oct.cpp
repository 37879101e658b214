// HEX$ and OCT$ from the 64-bit two's-complement pattern of the value.
#include "runtime/numbers/hex_oct.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/numbers_internal.h"

#include <cmath>

namespace {

constexpr int32_t error_overflow = 6;

// The smallest of 4, 8 and 16 that holds n.
int32_t standard_width(int32_t n) {
    // 3 gives 4, 5 gives 8 and 9 gives 16.
    return n <= 4 ? 4 : n <= 8 ? 8 : 16;
}

// x rounded ties to even as an int64 pattern; false (after error 6) for NaN or |x| >= 2^63.
bool real_pattern(long double x, int64_t* value) {
    *value = 0;
    if (pending_error.load() != 0) return false;
    // The negated comparison also refuses NaN, for which every comparison is false.
    if (!(std::fabs(x) < std::ldexp(1.0L, 63))) {
        raise_error(error_overflow);
        return false;
    }
    // Under the default rounding mode, ties go to even: 2.5 gives 2 and 3.5 gives 4.
    const long double r = std::nearbyint(x);
    if (r >= std::ldexp(1.0L, 63)) { // 2^63 - 0.5 rounds up to 2^63
        raise_error(error_overflow);
        return false;
    }
    *value = int64_t(r);
    return true;
}

} // namespace

rt_str* hex_string(int64_t value, int32_t digits) {
    if (pending_error.load() != 0) return str_new(0, true);
    static const char hex[] = "0123456789ABCDEF";
    const uint64_t v = uint64_t(value);
    char all[16];
    for (int i = 0; i < 16; i++)
        all[15 - i] = hex[(v >> (4 * i)) & 0xF];
    int32_t count;
    if (value >= 0) {
        count = 0;
        for (int i = 0; i < 16; i++)
            if (all[i] != '0') {
                // count is the number of significant digits: 0x1A gives 2 and the text "1A".
                count = 16 - i;
                break;
            }
        if (count == 0) return number_text_string("0", 1);
    } else {
        // f counts the digits below the leading F run, plus one when the top one is below 8 and so
        // needs an F as its sign. -32768 gives 8000 and f = 4. -32769 gives 7FFF, f = 5 and, with
        // digits 4, standard_width 8, so the text is FFFF7FFF.
        int32_t f = 0;
        for (int i = 0; i < 16; i++)
            if (all[i] != 'F') {
                f = 16 - i;
                if (all[i] < '8') f++;
                break;
            }
        if (f > 16) f = 16;
        count = f <= digits ? digits : standard_width(f);
        if (count > 16) count = 16;
        // A digits of 0 or less with f = 0 would leave no digits, so the full 16 are used.
        if (count < 1) count = 16;
    }
    return number_text_string(all + 16 - count, count);
}

rt_str* hex_of_real(long double x) {
    int64_t v;
    if (!real_pattern(x, &v)) return str_new(0, true);
    return hex_string(v, 8);
}

rt_str* oct_string(int64_t value, int32_t bits) {
    if (pending_error.load() != 0) return str_new(0, true);
    const uint64_t v = uint64_t(value);
    int32_t b = 0;
    if (value >= 0) {
        for (int i = 63; i >= 0; i--)
            if ((v >> i) & 1) {
                b = i + 1;
                break;
            }
        if (b == 0) return number_text_string("0", 1);
    } else {
        int32_t p = 0;
        for (int i = 63; i >= 0; i--)
            if (!((v >> i) & 1)) {
                p = i + 1;
                break;
            }
        b = bits;
        // p is the lowest bit count whose top bit is the sign. A value fits at the given width
        // when p < bits; otherwise the width grows to 16, 32 or 64.
        if (p >= bits) b = p <= 15 ? 16 : p < 32 ? 32 : 64;
        if (b < 1 || b > 64) b = 64;
    }
    // This is ceil(b / 3): 16 bits give 6 digits and 64 bits give 22, the size of text.
    const int32_t count = (b + 2) / 3;
    char text[22];
    for (int32_t i = 0; i < count; i++) {
        const int shift = 3 * i;
        const uint64_t group = (v >> shift) & 7;
        // The last group keeps only the bits below b.
        const int keep = b - shift < 3 ? b - shift : 3;
        text[count - 1 - i] = char('0' + (group & ((uint64_t(1) << keep) - 1)));
    }
    return number_text_string(text, count);
}

rt_str* oct_of_real(long double x) {
    int64_t v;
    if (!real_pattern(x, &v)) return str_new(0, true);
    return oct_string(v, 32);
}

// The out-of-line half of classic arithmetic: the raising paths, the rounding conversions, the
// numeric functions and VAL.
//
// Conversions test the range before they convert, so no out-of-range value ever reaches a C++
// conversion; VAL assembles a clean number text and leaves the decimal rounding to strtod.
#include "runtime/language/arithmetic.h"
#include "runtime/core/errors.h"
#include "runtime/language/language_errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/math_checks.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int32_t arith_overflow() {
    raise_error(language_errors::overflow);
    return 0;
}

int32_t arith_divide_by_zero() {
    raise_error(error_division_by_zero);
    return 0;
}

int32_t arith_illegal() {
    raise_error(error_illegal_function_call);
    return 0;
}

float sng_pow(float a, float b) {
    const double r = power(a, b);
    if (std::fabs(r) > double(FLT_MAX)) return float(arith_overflow());
    return float(r);
}

double dbl_pow(double a, double b) {
    return dbl_check(power(a, b));
}

int16_t to_int(double x) {
    // nearbyint rounds in the current mode, which is to nearest with ties to even.
    const double r = std::nearbyint(x);
    if (!(r >= -32768.0 && r <= 32767.0)) return int16_t(arith_overflow());
    return int16_t(r);
}

int32_t to_lng(double x) {
    const double r = std::nearbyint(x);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return arith_overflow();
    return int32_t(r);
}

float to_sng(double x) {
    if (!(std::fabs(x) <= double(FLT_MAX))) return float(arith_overflow());
    return float(x);
}

double int_function(double x) {
    return std::floor(x);
}

int16_t sgn_function(double x) {
    return x > 0 ? 1 : x < 0 ? -1 : 0;
}

int16_t abs_int(int16_t x) {
    if (x == INT16_MIN) return int16_t(arith_overflow());
    return x < 0 ? int16_t(-x) : x;
}

int32_t abs_lng(int32_t x) {
    if (x == INT32_MIN) return arith_overflow();
    return x < 0 ? -x : x;
}

double sqr_function(double x) {
    if (x < 0) return arith_illegal();
    return std::sqrt(x);
}

double sin_function(double x) {
    return dbl_check(std::sin(x));
}

double cos_function(double x) {
    return dbl_check(std::cos(x));
}

double tan_function(double x) {
    return dbl_check(std::tan(x));
}

double atn_function(double x) {
    return std::atan(x);
}

namespace {

bool val_blank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\n';
}

int digit_value(uint8_t c, int radix) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    return v < radix ? v : -1;
}

// &H and &O numbers: up to 16 bits they are INTEGER values (so &HFFFF is -1), up to 32 bits LONG
// values; reading stops at a digit that would take the value beyond 32 bits.
double val_radix(const uint8_t* p, int32_t n, int32_t i) {
    int radix = 8;
    if (i < n && (p[i] == 'H' || p[i] == 'h')) {
        radix = 16;
        ++i;
    } else if (i < n && (p[i] == 'O' || p[i] == 'o')) {
        ++i;
    }
    uint64_t value = 0;
    for (; i < n; ++i) {
        if (val_blank(p[i])) continue;
        const int d = digit_value(p[i], radix);
        if (d < 0) break;
        const uint64_t next = value * uint64_t(radix) + uint64_t(d);
        if (next > 0xFFFFFFFFu) break;
        value = next;
    }
    if (value <= 0xFFFF) return double(int16_t(uint16_t(value)));
    return double(int32_t(uint32_t(value)));
}

} // namespace

double val_function(const rt_str* s) {
    if (!s || s->len <= 0) return 0;
    const uint8_t* p = s->data;
    const int32_t n = s->len;
    int32_t i = 0;
    while (i < n && val_blank(p[i]))
        ++i;
    if (i < n && p[i] == '&') return val_radix(p, n, i + 1);
    // The clean text: sign, at most a bounded number of mantissa digits (the rest only scale the
    // value), the point, and the exponent with its sign and digits.
    char text[160];
    int t = 0;
    if (i < n && (p[i] == '-' || p[i] == '+')) text[t++] = char(p[i++]);
    int digits = 0;
    // Leading zeros are not kept (after the point each divides by ten); integer digits beyond the
    // kept ones each multiply by ten.
    int64_t scale = 0;
    bool significant = false;
    bool point = false;
    bool any = false;
    for (; i < n; ++i) {
        const uint8_t c = p[i];
        if (val_blank(c)) continue;
        if (c >= '0' && c <= '9') {
            any = true;
            if (!significant && c == '0') {
                if (point && scale > -100000) --scale;
                continue;
            }
            significant = true;
            if (digits < 40) {
                text[t++] = char(c);
                ++digits;
            } else if (!point && scale < 100000) {
                ++scale;
            }
            continue;
        }
        if (c == '.' && !point) {
            point = true;
            text[t++] = '.';
            continue;
        }
        break;
    }
    if (!any) return 0;
    int64_t exponent = scale;
    if (i < n && (p[i] == 'E' || p[i] == 'e' || p[i] == 'D' || p[i] == 'd')) {
        ++i;
        while (i < n && val_blank(p[i]))
            ++i;
        bool negative = false;
        if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
        int64_t e = 0;
        for (; i < n; ++i) {
            if (val_blank(p[i])) continue;
            if (p[i] < '0' || p[i] > '9') break;
            if (e < 100000) e = e * 10 + (p[i] - '0');
        }
        exponent += negative ? -e : e;
    }
    t += snprintf(text + t, sizeof text - size_t(t), "e%lld", static_cast<long long>(exponent));
    const double v = std::strtod(text, nullptr);
    // The text is always a number; beyond the double range it stands at the largest one.
    if (std::isinf(v)) return v < 0 ? -DBL_MAX : DBL_MAX;
    return v;
}

// STR$ of single and double precision values: the value is written in exponent form
// with 7 (single) or 16 (double) significant digits, trailing zero digits are walked off to find
// the significant digit count d, and the exponent e decides between fixed notation and the E
// (single) or D (double) form. A double whose sixteenth digit is 9 is written again with 15
// digits, so 0.9999999999999999 gives " 1".
//
// Every position read below lies inside the exponent-form text: a finite value's "% .6E" text
// has 13 or 14 characters and its "% .15E" / "% .14E" text 22 or 23 (a three-digit exponent
// needs no inserted 0); infinities and NaN never reach the walk.
#include "runtime/numbers/number_text.h"

#include "runtime/numbers/numbers_internal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

int copy_text(const char* text, char* out) {
    const int n = int(std::strlen(text));
    std::memcpy(out, text, size_t(n) + 1);
    return n;
}

// " INF", "-INF", " NAN" for a value that is not finite; 0 for a finite one.
int non_finite(double value, char* out) {
    if (std::isnan(value)) return copy_text(" NAN", out);
    if (std::isinf(value)) return copy_text(value < 0 ? "-INF" : " INF", out);
    return 0;
}

// Inserts one character at position at of a text of len characters; returns the new length.
int insert_char(char* text, int len, int at, char c) {
    std::memmove(text + at + 1, text + at, size_t(len - at) + 1);
    text[at] = c;
    return len + 1;
}

// Fixed notation with n digits after the point and a blank for a plus sign; a 0 directly after
// the sign is removed (" 0.5" gives " .5").
int fixed_form(double value, int n, char* out) {
    int len = std::snprintf(out, number_text_capacity, "% .*f", n, value);
    if (len >= 2 && out[1] == '0') {
        std::memmove(out + 1, out + 2, size_t(len - 1));
        len--;
    }
    return len;
}

// The exponent form: sign, first digit, and with d > 1 the point and d - 1 more digits, then the
// letter, the exponent's sign and its digits (two when |e| < 100, else three).
int exponent_form(const char* e_text, int d, char letter, int sign_at, int exponent, char* out) {
    const int keep = d == 1 ? 2 : d + 2;
    std::memcpy(out, e_text, size_t(keep));
    int len = keep;
    out[len++] = letter;
    out[len++] = e_text[sign_at];
    const int last = sign_at + 3;
    const int first = (exponent < 100 && exponent > -100) ? sign_at + 2 : sign_at + 1;
    for (int p = first; p <= last; p++)
        out[len++] = e_text[p];
    out[len] = 0;
    return len;
}

int exponent_value(const char* e_text, int sign_at) {
    const int v = (e_text[sign_at + 1] - '0') * 100 + (e_text[sign_at + 2] - '0') * 10 +
                  (e_text[sign_at + 3] - '0');
    return e_text[sign_at] == '-' ? -v : v;
}

// Significant digits: start at most and walk from position last down to 1, skipping the point
// at 2; each zero digit lowers the count, the first other digit stops the walk.
int significant_digits(const char* e_text, int most, int last) {
    int d = most;
    for (int p = last; p >= 1; p--) {
        if (p == 2) continue;
        if (e_text[p] != '0') break;
        d--;
    }
    return d;
}

} // namespace

int format_single(float value, char* out) {
    const double v = value;
    if (const int n = non_finite(v, out)) return n;
    char e_text[number_text_capacity];
    int len = std::snprintf(e_text, sizeof e_text, "% .6E", v);
    if (len == 13) len = insert_char(e_text, len, 11, '0');
    const int d = significant_digits(e_text, 7, 8);
    if (d == 0) return copy_text(" 0", out);
    const int e = exponent_value(e_text, 10);
    if (e <= 6 && e - d >= -8) {
        const int n = d - e - 1;
        return fixed_form(v, n < 0 ? 0 : n, out);
    }
    return exponent_form(e_text, d, 'E', 10, e, out);
}

int format_double(double value, char* out) {
    if (const int n = non_finite(value, out)) return n;
    char e_text[number_text_capacity];
    int len = std::snprintf(e_text, sizeof e_text, "% .15E", value);
    if (e_text[17] == '9') {
        len = std::snprintf(e_text, sizeof e_text, "% .14E", value);
        len = insert_char(e_text, len, 17, '0');
    }
    if (len == 22) len = insert_char(e_text, len, 20, '0');
    e_text[18] = 'D';
    const int d = significant_digits(e_text, 16, 17);
    if (d == 0) return copy_text(" 0", out);
    const int e = exponent_value(e_text, 19);
    if (e <= 15 && e - d >= -17) {
        const int n = d - e - 1;
        return fixed_form(value, n < 0 ? 0 : n, out);
    }
    return exponent_form(e_text, d, 'D', 19, e, out);
}

rt_str* str_of_single(float value) {
    char text[number_text_capacity];
    return number_text_string(text, format_single(value, text));
}

rt_str* str_of_double(double value) {
    char text[number_text_capacity];
    return number_text_string(text, format_double(value, text));
}

rt_str* str_of_extended(long double value) {
    return str_of_double(double(value));
}

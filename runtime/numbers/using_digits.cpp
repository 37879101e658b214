// Digit forms for PRINT USING: integers from their decimal text, reals from an exponent-form
// text with 256 significant digits ("% .255E"; extended values use the same bounded exponent
// form, never a fixed-notation text whose length depends on the magnitude).
#include "runtime/numbers/using_internal.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// This copies at most capacity minus 1 characters. A point_shift of 0 makes the value the integer
// itself.
void digits_from(const char* text, bool negative, using_digits* d) {
    d->count = 0;
    for (const char* p = text; *p && d->count < using_digit_capacity - 1; p++)
        d->digits[d->count++] = *p;
    d->point_shift = 0;
    d->negative = negative;
    d->letter = 'E';
}

} // namespace

void using_digits_of_int64(int64_t value, using_digits* d) {
    char text[32];
    // The "% " flag puts a blank or '-' in front, so text + 1 is the magnitude. snprintf writes
    // the smallest int64 value without any negation here.
    std::snprintf(text, sizeof text, "% " PRIi64, value);
    digits_from(text + 1, text[0] == '-', d);
}

void using_digits_of_uint64(uint64_t value, using_digits* d) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64, value);
    digits_from(text, false, d);
}

// Reads a blank or '-', digits with an optional point, then E or e and a signed exponent. For
// example, " 1.25E+02" gives digits 125 and point_shift -2 + 2 = 0, which is 125.
bool using_digits_of_text(const char* text, char letter, using_digits* d) {
    d->count = 0;
    d->point_shift = 0;
    d->letter = letter;
    d->negative = text[0] == '-';
    if (text[0] != ' ' && text[0] != '-') return false;
    const char* p = text + 1;
    if (!is_digit(*p)) return false;
    bool after_point = false;
    for (;; p++) {
        if (is_digit(*p)) {
            // More digits than the form holds fail instead of being cut short.
            if (d->count >= using_digit_capacity - 1) return false;
            d->digits[d->count++] = *p;
            if (after_point) d->point_shift--;
        } else if (*p == '.' && !after_point) {
            after_point = true;
        } else {
            break;
        }
    }
    if (*p != 'E' && *p != 'e') return false;
    p++;
    bool minus = false;
    if (*p == '-' || *p == '+') minus = *p++ == '-';
    if (!is_digit(*p)) return false;
    int32_t exponent = 0;
    for (; is_digit(*p); p++) {
        // Capping the exponent keeps exponent * 10 inside int32.
        if (exponent > 100000) return false;
        exponent = exponent * 10 + (*p - '0');
    }
    // Any text after the exponent's digits fails the whole read.
    if (*p) return false;
    d->point_shift += minus ? -exponent : exponent;
    return true;
}

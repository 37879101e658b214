// The scanner of the number reader. States: 0 start, 1 integer digits (after a sign or digit),
// 2 after the point, 3 after D or E, 4 exponent digits, 5 after "&", 6 hexadecimal digits,
// 7 octal digits. The value is 0.d1d2... x 10^(decimal_exponent + 1).
#include "runtime/numbers/number_scan.h"

#include <cstring>

namespace {

// Eighteen digits keep exponent * 10 + digit below the int64 maximum: eighteen nines is about
// 1e18, under 9.22e18.
constexpr int32_t max_exponent_digits = 18;

enum : uint8_t {
    s_start = 0,
    s_integer = 1,
    s_fraction = 2,
    s_exponent_mark = 3,
    s_exponent = 4,
    s_ampersand = 5,
    s_hex = 6,
    s_octal = 7,
};

bool is_digit(uint8_t c) {
    return c >= '0' && c <= '9';
}

bool is_hex_digit(uint8_t c) {
    return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// When all 256 places are full the digit is not stored and count stays the same, so the caller
// sees scan_overflow with the digits intact.
int32_t store_digit(scanned_number* n, uint8_t c) {
    if (n->count >= scan_digit_capacity) return scan_overflow;
    n->digits[n->count++] = char(c);
    return scan_taken;
}

} // namespace

// Zeroing leaves state at s_start and every count and exponent at 0, but base must be set to 10
// afterwards.
void scan_start(scanned_number* n) {
    std::memset(n, 0, sizeof *n);
    n->base = 10;
}

bool scan_after_ampersand(const scanned_number* n) {
    return n->state == s_ampersand;
}

// The "&" states come first, so in hexadecimal digits 'D' and 'E' count as digits, not exponent
// marks, and a sign or point ends the number.
int32_t scan_char(scanned_number* n, uint8_t c) {
    switch (n->state) {
    case s_ampersand:
        if (c == 'H' || c == 'h') {
            n->base = 16;
            n->state = s_hex;
            return scan_taken;
        }
        if (c == 'O' || c == 'o') {
            n->base = 8;
            n->state = s_octal;
            return scan_taken;
        }
        return scan_stop;
    case s_hex:
        return is_hex_digit(c) ? store_digit(n, c) : scan_stop;
    case s_octal:
        return c >= '0' && c <= '7' ? store_digit(n, c) : scan_stop;
    default:
        break;
    }
    if (c == '&' && n->state == s_start) {
        n->state = s_ampersand;
        return scan_taken;
    }
    if (c == '-' || c == '+') {
        if (n->state == s_start) {
            n->negative = c == '-';
            n->state = s_integer;
            return scan_taken;
        }
        if (n->state == s_exponent_mark) {
            n->exponent_negative = c == '-';
            n->state = s_exponent;
            return scan_taken;
        }
        return scan_stop;
    }
    if (is_digit(c)) {
        switch (n->state) {
        case s_start:
        case s_integer:
            n->state = s_integer;
            // Integer zeros before the first stored digit are dropped and leave the exponent
            // alone. Each later digit raises it: "120" stores "120" with decimal_exponent 2.
            if (c == '0' && n->count == 0) return scan_taken;
            if (n->count > 0) n->decimal_exponent++;
            return store_digit(n, c);
        case s_fraction:
            // Fraction zeros before any stored digit lower the exponent: ".05" goes to -1 at the
            // point, -2 at the '0', then stores '5'. Later fraction digits do not move it.
            if (n->count == 0 && c == '0') {
                n->decimal_exponent--;
                return scan_taken;
            }
            return store_digit(n, c);
        default: // exponent
            n->state = s_exponent;
            // Leading exponent zeros are skipped uncounted, so "E000005" reads 5. A sign after any
            // exponent digit then stops the number.
            if (c == '0' && n->exponent_digits == 0) return scan_taken;
            if (n->exponent_digits >= max_exponent_digits) return scan_overflow;
            n->exponent_digits++;
            n->exponent = n->exponent * 10 + (c - '0');
            return scan_taken;
        }
    }
    if (c == '.' && (n->state == s_start || n->state == s_integer)) {
        n->state = s_fraction;
        // The first fraction digit stands for 10^-1, whether or not integer zeros came before the
        // point.
        if (n->count == 0) n->decimal_exponent = -1;
        return scan_taken;
    }
    // A mark is taken from start, integer or fraction. "E5" alone scans fully and finishes as 0.
    if ((c == 'D' || c == 'E' || c == 'd' || c == 'e') && n->state <= s_fraction) {
        n->state = s_exponent_mark;
        return scan_taken;
    }
    return scan_stop;
}

void scan_finish(scanned_number* n) {
    // Both terms are far from the int64 limits: the exponent has at most 18 digits and the
    // decimal exponent moves by one per character scanned.
    n->decimal_exponent += n->exponent_negative ? -n->exponent : n->exponent;
    // Without a stored digit the exponent and sign are discarded, so "-0" and "-.00E7" give +0.
    if (n->count == 0) {
        n->decimal_exponent = 0;
        n->negative = 0;
    }
}

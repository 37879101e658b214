// PRINT USING number formatting into a parsed field, with or without an exponent. Each formats
// once; when the first digit left out is above 4, one is added at the last digit shown (carrying
// through 9s, the form growing by a digit when the carry leaves the front) and the field is
// formatted once more from the start, without a second rounding.
//
// The digit form's n = count + point_shift is the number of integer digits; digits past the
// form's end print as 0 and a negative index (zeros between the point and the first digit) too.
#include "runtime/numbers/using_internal.h"

namespace {

char digit_at(const using_digits& d, int64_t i) {
    return i >= 0 && i < d.count ? d.digits[i] : '0';
}

bool all_zero(const using_digits& d) {
    for (int32_t i = 0; i < d.count; i++)
        if (d.digits[i] != '0') return false;
    return true;
}

int32_t integer_digits(const using_digits& d) {
    return d.count + d.point_shift;
}

// True when the fraction places of a value with no integer digit (n <= 0) all print as 0.
bool prints_zero(const using_digits& d, int32_t n, int32_t fraction_positions) {
    for (int32_t j = 0; j < fraction_positions; j++)
        if (digit_at(d, int64_t(n) + j) != '0') return false;
    return true;
}

// A value that is zero with its point after one digit has its point moved in front of it.
void lone_zero(using_digits& d) {
    if (integer_digits(d) == 1 && all_zero(d)) d.point_shift--;
}

// True when the first digit left out (index k) rounds up; the form is then rounded at k.
bool round_at(using_digits& d, int64_t k) {
    if (k < 0 || k >= d.count || d.digits[k] <= '4') return false;
    const int32_t n = integer_digits(d);
    int32_t count = int32_t(k);
    int32_t i = count - 1;
    while (i >= 0 && d.digits[i] == '9')
        d.digits[i--] = '0';
    bool grew = false;
    if (i >= 0) {
        d.digits[i]++;
    } else {
        // The carry leaves the front: a leading 1 (the form never holds more than 257 digits).
        for (int32_t j = count; j > 0; j--)
            d.digits[j] = d.digits[j - 1];
        d.digits[0] = '1';
        count++;
        grew = true;
    }
    d.count = count;
    d.point_shift = n + (grew ? 1 : 0) - count;
    return true;
}

bool signless(const using_field& f) {
    return !f.lead_plus && !f.trailing_plus && !f.trailing_minus;
}

void trailing_sign(const using_field& f, const using_digits& d, std::string& out) {
    if (f.trailing_plus) out += d.negative ? '-' : '+';
    if (f.trailing_minus) out += d.negative ? '-' : ' ';
}

// Without an exponent. Returns the index of the first digit left out.
int64_t format_fixed(const using_field& f, using_digits& d, std::string& out) {
    const bool sign_takes_place = d.negative && signless(f);
    int32_t integer_positions = f.integer_positions - (sign_takes_place ? 1 : 0);
    int32_t w = integer_positions;
    int32_t digit_positions = f.comma ? w - w / 4 : w;
    if (digit_positions <= 0) lone_zero(d);
    const int32_t n = integer_digits(d);
    // A negative value whose digits all print as 0, in a field whose only digit place went to the
    // sign, would print a bare minus (or a minus and a point): it overflows instead and shows its
    // 0, as "%-0" and "%-0.00".
    const bool bare_sign = sign_takes_place && digit_positions <= 0 && n <= 0 &&
                           prints_zero(d, n, f.fraction_positions);
    // A field with no room even for the sign overflows as well.
    const bool overflow = n > digit_positions || digit_positions < 0 || bare_sign;
    if (overflow) {
        digit_positions = n > 0 ? n : 0;
        w = f.comma && digit_positions > 0 ? (digit_positions - 1) / 3 + digit_positions
                                           : digit_positions;
    }
    const int32_t shown = n > 0 ? n : 0;
    const int32_t m = f.comma && shown > 0 ? (shown - 1) / 3 + shown : shown;
    int32_t padding = w - m > 0 ? w - m : 0;
    const bool zero_first = n <= 0 && (padding > 0 || bare_sign);
    if (zero_first && padding > 0) padding--;
    if (overflow) out += '%';
    if (f.lead_plus) out += d.negative ? '-' : '+';
    out.append(size_t(padding), f.star_fill ? '*' : ' ');
    if (sign_takes_place) out += '-';
    if (f.dollar) out += '$';
    if (zero_first) out += '0';
    for (int32_t i = 0; i < shown; i++) {
        if (f.comma && i > 0 && (shown - i) % 3 == 0) out += ',';
        out += digit_at(d, i);
    }
    if (f.point) out += '.';
    for (int32_t j = 0; j < f.fraction_positions; j++)
        out += digit_at(d, int64_t(n) + j);
    return int64_t(n) + f.fraction_positions;
}

// With an exponent. Returns the index of the first digit left out.
int64_t format_exponent(const using_field& f, using_digits& d, std::string& out) {
    int32_t integer_positions = f.integer_positions;
    int32_t fraction_positions = f.fraction_positions;
    bool point = f.point;
    bool reserved = false;
    char reserved_char = d.negative ? '-' : ' ';
    if (signless(f)) {
        reserved = true;
        if (integer_positions > 0) {
            integer_positions--;
        } else {
            fraction_positions--;
            if (fraction_positions <= 0) {
                fraction_positions = 0;
                point = false;
                integer_positions = 1;
            }
        }
        if (!d.negative && integer_positions < 1) {
            if (integer_positions + 1 == 1 && fraction_positions > 0) {
                reserved_char = '0';
            } else {
                reserved = false;
                integer_positions++;
            }
        }
    }
    if (integer_positions <= 0) lone_zero(d);
    bool overflow = false;
    if (integer_positions <= 0 && fraction_positions <= 0) {
        overflow = true;
        integer_positions = 1;
    }
    const int64_t exponent = int64_t(integer_digits(d)) - integer_positions;
    const std::string magnitude = std::to_string(exponent < 0 ? -exponent : exponent);
    int32_t exponent_width = f.exponent_digits;
    if (int32_t(magnitude.size()) > exponent_width) {
        overflow = true;
        exponent_width = int32_t(magnitude.size());
    }
    if (overflow) out += '%';
    if (f.lead_plus) out += d.negative ? '-' : '+';
    if (f.dollar) out += '$';
    if (reserved) out += reserved_char;
    for (int32_t i = 0; i < integer_positions; i++)
        out += digit_at(d, i);
    if (point) out += '.';
    for (int32_t j = 0; j < fraction_positions; j++)
        out += digit_at(d, int64_t(integer_positions) + j);
    out += d.letter;
    out += exponent < 0 ? '-' : '+';
    out.append(size_t(exponent_width) - magnitude.size(), '0');
    out += magnitude;
    return int64_t(integer_positions) + fraction_positions;
}

} // namespace

void using_format_number(const using_field& f, using_digits d, std::string& out) {
    const size_t start = out.size();
    auto format = [&](std::string& text) {
        return f.exponent_digits ? format_exponent(f, d, text) : format_fixed(f, d, text);
    };
    const int64_t left_out = format(out);
    if (round_at(d, left_out)) {
        out.resize(start);
        format(out);
    }
    trailing_sign(f, d, out);
}

// PRINT USING field parsers: a numeric field is read one character at a time through the states
// start, after lead plus, integer part, fraction part and exponent; a string field is &, ! or two
// backslashes with blanks between them. Every look-ahead checks the characters that remain.
#include "runtime/numbers/using_internal.h"

#include <cstring>

namespace {

enum class field_state { start, after_plus, integer, fraction, exponent };

// The length check comes before memcmp, so a look-ahead never reads past len.
bool starts_with(const uint8_t* t, int32_t len, int32_t at, const char* text) {
    const int32_t n = int32_t(std::strlen(text));
    return len - at >= n && std::memcmp(t + at, text, size_t(n)) == 0;
}

} // namespace

bool using_parse_numeric(const uint8_t* t, int32_t len, int32_t at, using_field* f) {
    *f = using_field{};
    field_state state = field_state::start;
    int32_t j = at;
    while (j < len) {
        const uint8_t c = t[j];
        // opening covers the leading places: before anything or right after a leading plus. Star
        // and dollar prefixes are allowed only there.
        const bool opening = state == field_state::start || state == field_state::after_plus;
        const bool before_point = opening || state == field_state::integer;
        const bool digits = state == field_state::integer || state == field_state::fraction;
        if (c == '+' && state == field_state::start) {
            f->lead_plus = true;
            state = field_state::after_plus;
            j++;
        } else if (opening && starts_with(t, len, j, "**$")) {
            f->star_fill = f->dollar = true;
            f->integer_positions += 2;
            state = field_state::integer;
            j += 3;
        } else if (opening && starts_with(t, len, j, "**")) {
            f->star_fill = true;
            f->integer_positions += 2;
            state = field_state::integer;
            j += 2;
        } else if (opening && starts_with(t, len, j, "$$")) {
            f->dollar = true;
            f->integer_positions += 1;
            state = field_state::integer;
            j += 2;
        } else if (c == '#' && before_point) {
            f->integer_positions++;
            state = field_state::integer;
            j++;
        } else if (c == '.' && before_point) {
            f->point = true;
            state = field_state::fraction;
            j++;
        } else if (c == ',' && state == field_state::integer) {
            f->comma = true;
            f->integer_positions++;
            j++;
        } else if (c == '#' && state == field_state::fraction) {
            f->fraction_positions++;
            j++;
        } else if (digits && starts_with(t, len, j, "^^^^^")) {
            f->exponent_digits = 3;
            state = field_state::exponent;
            j += 5;
        } else if (digits && starts_with(t, len, j, "^^^^")) {
            f->exponent_digits = 2;
            state = field_state::exponent;
            j += 4;
        } else if ((c == '+' || c == '-') && (digits || state == field_state::exponent)) {
            (c == '+' ? f->trailing_plus : f->trailing_minus) = true;
            j++;
            break;
        } else {
            break;
        }
    }
    f->end = j;
    // The field needs digit places. For example, "#.##" gives 1 integer and 2 fraction positions
    // with end at + 4, while "." alone reaches fraction with no positions and is rejected.
    const bool reached = state == field_state::integer || state == field_state::fraction ||
                         state == field_state::exponent;
    return reached && (f->integer_positions > 0 || f->fraction_positions > 0);
}

bool using_parse_string(const uint8_t* t, int32_t len, int32_t at, int32_t* width, int32_t* end) {
    if (at >= len) return false;
    // & has width 0, meaning the whole string, and ! has width 1.
    if (t[at] == '&' || t[at] == '!') {
        *width = t[at] == '&' ? 0 : 1;
        *end = at + 1;
        return true;
    }
    if (t[at] != '\\') return false;
    int32_t j = at + 1;
    // Only blanks may stand between the backslashes. An unclosed backslash is no field.
    while (j < len && t[j] == ' ')
        j++;
    if (j >= len || t[j] != '\\') return false;
    *width = j - at + 1;
    *end = j + 1;
    return true;
}

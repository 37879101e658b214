// Reading DRAW command strings: the X stack and the number reader.
#include "runtime/graphics/draw_reader.h"

#include "runtime/graphics/draw_reference.h"

#include <cmath>

namespace {

// The strings X commands left part-read; entry depth - 1 is the newest.
draw_text draw_stack[draw_stack_depth] = {};

bool is_blank(uint8_t c) {
    return c == ' ' || c == '\t';
}

// "=" and the three bytes after it: the value of the variable they name.
draw_number_result read_reference(draw_reader& r) {
    draw_number_result result{0.0, true, false};
    if (reader_left(r) < 3) return result;
    const uint8_t* at = r.current.bytes + r.current.position;
    const uint8_t type = at[0];
    const uint32_t offset = uint32_t(at[1]) | (uint32_t(at[2]) << 8);
    double value = 0.0;
    if (!low_area_number(type, offset, value) || !std::isfinite(value)) return result;
    r.current.position += 3;
    return draw_number_result{value, false, false};
}

} // namespace

void reader_start(draw_reader& r, const uint8_t* bytes, int32_t length) {
    r.current = draw_text{bytes, length > 0 ? length : 0, 0};
    r.depth = 0;
}

bool reader_resume(draw_reader& r) {
    if (r.depth == 0) return false;
    r.current = draw_stack[--r.depth];
    return true;
}

bool reader_enter(draw_reader& r, const uint8_t* bytes, int32_t length) {
    if (r.depth >= draw_stack_depth) return false;
    draw_stack[r.depth++] = r.current;
    r.current = draw_text{bytes, length > 0 ? length : 0, 0};
    return true;
}

void reader_skip_blanks(draw_reader& r) {
    while (!reader_at_end(r) && is_blank(reader_peek(r)))
        r.current.position++;
}

draw_number_result draw_number(draw_reader& r) {
    double value = 0.0;
    double sign = 1.0;
    double place = 0.1;
    bool none = true;
    bool error = false;
    bool point = false;
    bool digits = false;
    while (!reader_at_end(r)) {
        const uint8_t c = reader_peek(r);
        if (is_blank(c)) {
            r.current.position++;
        } else if (c >= '0' && c <= '9') {
            const double d = c - '0';
            if (point) {
                value = value + d * place;
                place = place / 10;
            } else {
                value = value * 10 + d;
            }
            digits = true;
            none = false;
            error = false;
            r.current.position++;
        } else if (c == '-' || c == '+') {
            if (point || digits) break;
            if (c == '-') sign = -sign;
            error = true; // until a digit follows
            r.current.position++;
        } else if (c == '.') {
            if (point) break;
            point = true;
            if (digits) error = true; // "12." is malformed unless a digit follows
            r.current.position++;
        } else if (c == '=') {
            r.current.position++;
            if (error || point || digits) return draw_number_result{0.0, true, none};
            return read_reference(r);
        } else {
            break;
        }
    }
    // 309 digits and more overflow to an infinity: malformed, as a variable's infinity is.
    if (!std::isfinite(value)) return draw_number_result{0.0, true, none};
    return draw_number_result{value * sign, error, none};
}

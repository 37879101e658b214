// SPACE$ and STRING$: a new temporary filled with one byte.
#include "runtime/numbers/string_fill.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"

#include <cstring>

rt_str* repeat_char(int32_t count, int32_t code) {
    if (pending_error.load() != 0 || count <= 0) return str_new(0, true);
    rt_str* s = str_new(uint32_t(count), true);
    if (s->len > 0) std::memset(s->data, uint8_t(uint32_t(code) & 0xFF), size_t(s->len));
    return s;
}

rt_str* spaces(int32_t count) {
    return repeat_char(count, ' ');
}

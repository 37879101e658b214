// STR$ of the integer types: "% i" for signed values (a blank or "-" in front), " %u" for
// unsigned ones; no trailing blank, no separators.
#include "runtime/numbers/number_text.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/numbers/numbers_internal.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

int format_int64(int64_t value, char* out) {
    return std::snprintf(out, number_text_capacity, "% " PRIi64, value);
}

int format_uint64(uint64_t value, char* out) {
    return std::snprintf(out, number_text_capacity, " %" PRIu64, value);
}

// A new temporary holding text[0, len); empty while an error is pending.
rt_str* number_text_string(const char* text, int len) {
    if (pending_error.load() != 0 || len <= 0) return str_new(0, true);
    rt_str* s = str_new(uint32_t(len), true);
    std::memcpy(s->data, text, size_t(len));
    return s;
}

rt_str* str_of_int(int32_t value) {
    char text[number_text_capacity];
    return number_text_string(text, format_int64(value, text));
}

rt_str* str_of_uint(uint32_t value) {
    char text[number_text_capacity];
    return number_text_string(text, format_uint64(value, text));
}

rt_str* str_of_ubyte(uint32_t value) {
    return str_of_uint(value & 0xFFu);
}

rt_str* str_of_int64(int64_t value) {
    char text[number_text_capacity];
    return number_text_string(text, format_int64(value, text));
}

rt_str* str_of_uint64(uint64_t value) {
    char text[number_text_capacity];
    return number_text_string(text, format_uint64(value, text));
}

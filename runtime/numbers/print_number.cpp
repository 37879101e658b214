// PRINT of a numeric item: the STR$ text and one blank, copied into a holder string, pre-checked
// with print_fit_check and printed with print_string without a line end, exactly as a string
// item is; a comma zone or the line end is the statement's own call, as for strings.
#include "runtime/numbers/number_text.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/screen/text_output.h"

#include <cstring>

namespace {

void print_number_text(char* text, int len) {
    if (pending_error.load() != 0 || len <= 0) return;
    text[len++] = ' ';
    rt_str* holder = str_new(uint32_t(len), false);
    std::memcpy(holder->data, text, size_t(len));
    print_fit_check(holder);
    print_string(holder, 0);
    str_free(holder);
}

} // namespace

void print_int(int32_t value) {
    char text[number_text_capacity];
    print_number_text(text, format_int64(value, text));
}

void print_uint(uint32_t value) {
    char text[number_text_capacity];
    print_number_text(text, format_uint64(value, text));
}

void print_int64(int64_t value) {
    char text[number_text_capacity];
    print_number_text(text, format_int64(value, text));
}

void print_uint64(uint64_t value) {
    char text[number_text_capacity];
    print_number_text(text, format_uint64(value, text));
}

void print_single(float value) {
    char text[number_text_capacity];
    print_number_text(text, format_single(value, text));
}

void print_double(double value) {
    char text[number_text_capacity];
    print_number_text(text, format_double(value, text));
}

void print_extended(long double value) {
    print_double(double(value));
}

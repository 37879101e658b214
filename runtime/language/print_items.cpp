// PRINT's items for generated code: one call per item, each pre-checked so that an item that
// would not fit starts a new line, and nothing printed once the statement has an error.
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/language/frame.h"
#include "runtime/numbers/number_text.h"
#include "runtime/screen/text_output.h"

bool print_item(rt_str* value) {
    // An error while the item's text was made prints nothing of it. print_string neither keeps
    // nor changes its string and makes no strings while it prints, so the item is printed where
    // it is: a copy into a holder would cost more than the print itself on the console.
    if (pending_error.load() != 0) return false;
    print_fit_check(value);
    print_string(value, 0);
    return pending_error.load() == 0;
}

bool print_item(int16_t value) {
    if (pending_error.load() != 0) return false;
    print_int(value);
    return pending_error.load() == 0;
}

bool print_item(int32_t value) {
    if (pending_error.load() != 0) return false;
    print_int(value);
    return pending_error.load() == 0;
}

bool print_item(float value) {
    if (pending_error.load() != 0) return false;
    print_single(value);
    return pending_error.load() == 0;
}

bool print_item(double value) {
    if (pending_error.load() != 0) return false;
    print_double(value);
    return pending_error.load() == 0;
}

void print_comma() {
    if (pending_error.load() != 0) return;
    print_next_zone();
}

void print_end() {
    if (pending_error.load() != 0) return;
    print_string(empty_string, 1);
}

// LSET and RSET: the source's bytes go into the target's own bytes, which keep their length; a
// target tied to a file's FIELD buffer is then stored into its slice by field_store,
// which the files work defines.
#include "runtime/numbers/string_fill.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"

#include <cstring>

// Defined by the FIELD buffers; a string can only carry a field_link once that code has run.
void field_store(rt_str* s) __attribute__((weak));

namespace {

// Copies n bytes of the source to offset at of the target and blanks the rest. memmove: the
// source may be the target itself.
void fill_target(rt_str* target, const rt_str* source, int32_t at, int32_t n) {
    if (n > 0) std::memmove(target->data + at, source->data, size_t(n));
    if (at > 0) std::memset(target->data, ' ', size_t(at));
    const int32_t end = at + n;
    if (end < target->len) std::memset(target->data + end, ' ', size_t(target->len - end));
}

bool usable(const rt_str* target) {
    return pending_error.load() == 0 && target && target->data && !target->external;
}

void after_set(rt_str* target) {
    if (target->field_link && field_store) field_store(target);
}

} // namespace

void left_set(rt_str* target, const rt_str* source) {
    if (!usable(target)) return;
    const int32_t from = source && source->data ? source->len : 0;
    fill_target(target, source, 0, from < target->len ? from : target->len);
    after_set(target);
}

void right_set(rt_str* target, const rt_str* source) {
    if (!usable(target)) return;
    const int32_t from = source && source->data ? source->len : 0;
    if (from < target->len)
        fill_target(target, source, target->len - from, from);
    else
        fill_target(target, source, 0, target->len);
    after_set(target);
}

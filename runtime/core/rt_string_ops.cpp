// Strings derived from strings (LEFT$, RIGHT$, MID$, UCASE$, LCASE$, LTRIM$, RTRIM$), CHR$,
// INSTR and the MID$ statement.
//
// Invariants:
// - A plain temporary (temporary, in string_space, neither fixed_length nor external) is changed
//   in place: its data may only advance and its length only shrink, so it stays inside the bytes
//   it was given. Any other argument is copied into a new temporary and freed if temporary.
// - Positions are 1-based; every position sum is done in 64 bits, so no argument can wrap, and
//   every read and write stays inside the strings involved.
#include "runtime/core/rt_string_internal.h"

#include "runtime/core/errors.h"

#include <cstring>

static bool plain_temporary(const rt_str* s) {
    return s->temporary && !s->fixed_length && !s->external && !s->in_low_area;
}

// The n bytes of s from offset `from`, in s itself when it is a plain temporary.
static rt_str* derive(rt_str* s, int64_t from, int64_t n) {
    if (plain_temporary(s)) {
        s->data += from;
        s->len = int32_t(n);
        return s;
    }
    rt_str* r = str_new(uint32_t(n), true);
    // str_new may have compacted string_space, so s->data is read only now.
    if (n > 0) std::memcpy(r->data, s->data + from, size_t(n));
    if (s->temporary) str_free(s);
    return r;
}

static int64_t clamp_count(int64_t n, int64_t len) {
    return n < 0 ? 0 : (n > len ? len : n);
}

rt_str* str_left(rt_str* s, int32_t n) {
    int64_t keep = clamp_count(n, s->len);
    if (keep == s->len) return s;
    return derive(s, 0, keep);
}

rt_str* str_right(rt_str* s, int32_t n) {
    int64_t keep = clamp_count(n, s->len);
    if (keep == s->len) return s;
    return derive(s, s->len - keep, keep);
}

rt_str* str_mid(rt_str* s, int32_t start, int32_t n, bool has_n) {
    int64_t first = start;
    int64_t count;
    if (has_n) {
        count = n;
        if (first <= 0) {
            count += first - 1;
            first = 1;
        }
        if (count <= 0 || first > s->len) {
            count = 0;
            first = 1;
        } else if (count > s->len - first + 1) {
            count = s->len - first + 1;
        }
    } else {
        if (first <= 0) first = 1;
        count = first > s->len ? 0 : s->len - first + 1;
        if (count == 0) first = 1;
    }
    if (first == 1 && count == s->len) return s;
    return derive(s, first - 1, count);
}

static rt_str* change_case(rt_str* s, uint8_t low, uint8_t high, bool to_upper) {
    if (s->len == 0) return s;
    rt_str* r = derive(s, 0, s->len);
    for (int32_t i = 0; i < r->len; i++) {
        uint8_t c = r->data[i];
        if (c >= low && c <= high) r->data[i] = to_upper ? uint8_t(c & ~0x20) : uint8_t(c | 0x20);
    }
    return r;
}

rt_str* str_ucase(rt_str* s) {
    return change_case(s, 'a', 'z', true);
}
rt_str* str_lcase(rt_str* s) {
    return change_case(s, 'A', 'Z', false);
}

rt_str* str_ltrim(rt_str* s) {
    int32_t skip = 0;
    while (skip < s->len && s->data[skip] == ' ')
        skip++;
    if (skip == 0) return s;
    return derive(s, skip, s->len - skip);
}

rt_str* str_rtrim(rt_str* s) {
    int32_t keep = s->len;
    while (keep > 0 && s->data[keep - 1] == ' ')
        keep--;
    if (keep == s->len) return s;
    return derive(s, 0, keep);
}

rt_str* str_chr(int32_t code) {
    if (code < 0 || code > 255) {
        raise_error(error_illegal_function_call);
        return str_new(0, true);
    }
    rt_str* s = str_new(1, true);
    s->data[0] = uint8_t(code);
    return s;
}

int32_t str_instr(int32_t start, const rt_str* s, const rt_str* find, bool has_start) {
    int64_t from = has_start ? start : 1;
    if (s->len == 0) return 0;
    if (from <= 0) {
        if (find->len == 0) return 0;
        from = 1;
    }
    if (from > s->len) return 0;
    if (find->len == 0) return int32_t(from);
    int64_t last = int64_t(s->len) - find->len + 1;
    if (from > last) return 0;
    const uint8_t first_byte = find->data[0];
    for (int64_t at = from; at <= last; at++) {
        const uint8_t* p = s->data + at - 1;
        const void* hit = std::memchr(p, first_byte, size_t(last - at + 1));
        if (!hit) return 0;
        at += static_cast<const uint8_t*>(hit) - p;
        if (std::memcmp(s->data + at - 1, find->data, size_t(find->len)) == 0) return int32_t(at);
    }
    return 0;
}

void str_mid_statement(rt_str* target, int32_t start, int32_t n, const rt_str* source, bool has_n) {
    if (pending_error.load() != 0 || target == empty_string) return;
    // Bytes of an external string belong to someone else and are never written.
    if (target->external) return;
    int64_t first = start;
    int64_t count = has_n ? n : source->len;
    int64_t skip = 0;
    if (first <= 0) {
        skip = 1 - first;
        count -= skip;
        first = 1;
    }
    if (count <= 0 || first > target->len || skip >= source->len) return;
    if (count > target->len - first + 1) count = target->len - first + 1;
    if (count > source->len - skip) count = source->len - skip;
    std::memmove(target->data + first - 1, source->data + skip, size_t(count));
}

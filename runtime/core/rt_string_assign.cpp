// Assignment and concatenation: the two operations that give a string new bytes.
//
// Invariants:
// - A temporary source in the target's arena is never copied: the target takes over its bytes
//   and its list slot, so address order of the list is kept.
// - A target grows in place only when the bytes it grows into belong to no other live string and
//   lie below the arena's end (string_space_size, or low_area_top where the descriptors start).
// - Data pointers are read again after anything that may compact or move an arena.
// - A fixed_length target keeps its length; a target with a low_desc has it rewritten last.
#include "runtime/core/rt_string_internal.h"

#include "runtime/core/errors.h"
#include "runtime/core/invariant.h"

#include <cstring>

static void copy_bytes(rt_str* dst, const rt_str* src) {
    // Arena bytes are written only inside the arena: below string_space_size, or below
    // low_area_top where the descriptors start.
    rt_invariant(!str_in_arena(dst) ||
                 area_offset(dst) + size_t(src->len) <= area_end(dst->in_low_area));
    if (src->len > 0) std::memmove(dst->data, src->data, size_t(src->len));
    dst->len = src->len;
}

static void assign_fixed(rt_str* dst, const rt_str* src) {
    int32_t n = src->len < dst->len ? src->len : dst->len;
    if (n > 0) std::memmove(dst->data, src->data, size_t(n));
    if (dst->len > n) std::memset(dst->data + n, ' ', size_t(dst->len - n));
}

static bool can_steal(const rt_str* dst, const rt_str* src) {
    return src->temporary && str_in_arena(src) && src->in_low_area == dst->in_low_area;
}

static void steal(rt_str* dst, rt_str* src) {
    bool low = dst->in_low_area;
    str_area_list& list = area_list(low);
    rt_invariant(str_owns_slot(src));
    rt_invariant(temp_list[src->temp_index] == src);
    rt_invariant(!str_in_arena(dst) || str_owns_slot(dst));
    if (str_in_arena(dst)) list.slots[dst->area_index] = freed_slot;
    dst->external = 0;
    dst->area_index = src->area_index;
    list.slots[dst->area_index] = dst;
    temp_list[src->temp_index] = freed_slot;
    if (src->temp_index == temp_list_count - 1) temp_list_count--;
    dst->data = src->data;
    dst->len = src->len;
    field_link_release(src);
    descriptor_release(src);
    if (dst->low_desc) low_desc_write(dst);
}

// Gives dst fresh room for src at the arena's used mark, compacting first when needed.
static void relocate(rt_str* dst, const rt_str* src) {
    bool low = dst->in_low_area;
    rt_invariant(!str_in_arena(dst) || str_owns_slot(dst));
    if (str_in_arena(dst)) area_list(low).slots[dst->area_index] = freed_slot;
    dst->external = 0;
    size_t len = size_t(src->len);
    if (area_used(low) + len > area_end(low)) area_compact(low, len);
    area_list_append(low, dst);
    dst->data = area_base(low) + area_used(low);
    set_area_used(low, area_used(low) + len);
    copy_bytes(dst, src);
}

static void grow_in_place(rt_str* dst, const rt_str* src) {
    bool low = dst->in_low_area;
    str_area_list& list = area_list(low);
    rt_invariant(str_owns_slot(dst));
    size_t start = area_offset(dst);
    size_t end = start + size_t(src->len);
    bool fits = end <= area_end(low);
    if (dst->area_index == list.count - 1) {
        if (!fits) return relocate(dst, src);
        copy_bytes(dst, src);
        set_area_used(low, end);
        return;
    }
    for (int32_t i = dst->area_index + 1; i < list.count; i++) {
        const rt_str* next = list.slots[i];
        // A temporary source is about to be freed, so its bytes may be overwritten.
        if (next == freed_slot || (next == src && src->temporary)) continue;
        if (area_offset(next) < end) return relocate(dst, src);
        copy_bytes(dst, src);
        return;
    }
    list.count = dst->area_index + 1;
    if (!fits) return relocate(dst, src);
    copy_bytes(dst, src);
    set_area_used(low, end);
}

rt_str* str_assign(rt_str* dst, rt_str* src) {
    if (dst == src) return dst;
    if (dst->fixed_length) {
        assign_fixed(dst, src);
    } else if (can_steal(dst, src)) {
        steal(dst, src);
        return dst;
    } else if (!dst->external && src->len <= dst->len) {
        copy_bytes(dst, src);
    } else if (dst->external) {
        relocate(dst, src);
    } else {
        grow_in_place(dst, src);
    }
    if (src->temporary) str_free(src);
    if (dst->low_desc) low_desc_write(dst);
    return dst;
}

rt_str* str_concat(rt_str* a, rt_str* b) {
    if (b->len == 0) return a;
    if (a->len == 0) return b;
    int64_t total = int64_t(a->len) + b->len;
    rt_str* result;
    if (total > str_max_len) {
        raise_error(error_out_of_string_space);
        result = str_new(0, true);
    } else {
        // Placing the result may compact string_space, so the operands' data is read afterwards.
        result = str_new(uint32_t(total), true);
        std::memcpy(result->data, a->data, size_t(a->len));
        std::memcpy(result->data + a->len, b->data, size_t(b->len));
    }
    if (a->temporary) str_free(a);
    if (b->temporary && b != a) str_free(b);
    return result;
}

// String lifetimes: wrapping text the program or a component owns, registering temporaries,
// freeing a string and releasing a statement's temporaries; start-up of the low area.
//
// Invariants:
// - temp_list slot 0 holds null and is never scanned past; a freed slot holds freed_slot and the
//   count is lowered past every trailing freed slot, so the count is the top live temporary + 1.
// - Freeing gives the bytes back to their arena's list and the descriptor to the free stack;
//   external and fixed_length bytes belong to someone else and are left alone.
// - string_space_used after a free is 32 bytes past the last live string (or 0), so the space
//   behind the most recent string is reused at once.
#include "runtime/core/errors.h"
#include "runtime/core/invariant.h"
#include "runtime/core/rt_string_internal.h"

#include "runtime/core/run_state.h"

#include <cstring>

rt_str* empty_string = nullptr;
rt_str* space_string = nullptr;

// Defined by the FIELD buffers; a string can only carry a field_link once that code has run.
void field_unlink(rt_str* s) __attribute__((weak));

void field_link_release(rt_str* s) {
    if (s->field_link && field_unlink) field_unlink(s);
}

void strings_startup() {
    if (empty_string) return;
    low_area = emulated_memory + low_area_offset;
    low_area_used = low_area_first_offset;
    low_area_top = low_area_size - 8;
    std::memset(low_area + low_area_top, 0, 8);
    empty_string = str_new_low(0, false);
    space_string = str_new_low(1, false);
    space_string->data[0] = ' ';
}

rt_str* str_from_text(const char* text, int32_t len) {
    rt_str* s = descriptor_take();
    // The bytes stay read-only: external strings are never written.
    s->data = reinterpret_cast<uint8_t*>(const_cast<char*>(text));
    s->len = text && len > 0 ? len : 0;
    s->external = 1;
    temp_register(s);
    return s;
}

rt_str* str_from_cstring(const char* text) {
    size_t len = text ? std::strlen(text) : 0;
    return str_from_text(text, len > size_t(str_max_len) ? str_max_len : int32_t(len));
}

rt_str* str_fixed(uint8_t* memory, int32_t len, bool temp) {
    rt_str* s = descriptor_take();
    s->data = memory;
    s->len = len > 0 ? len : 0;
    s->fixed_length = 1;
    if (temp) {
        temp_register(s);
        return s;
    }
    if (low_area && memory > low_area && memory < low_area + low_area_size) {
        low_area_top -= 4;
        if (low_area_top < low_area_used) string_memory_failure(critical_fixed_low_descriptor);
        s->low_desc = low_area + low_area_top;
        s->low_desc_offset = uint16_t(low_area_top);
        low_desc_write(s);
    }
    return s;
}

rt_str* str_make_temporary(rt_str* s) {
    if (s->temp_index == 0)
        temp_register(s);
    else
        s->temporary = 1;
    return s;
}

rt_str* str_hold(rt_str* s) {
    rt_invariant(!s->temporary || s->temp_index > 0);
    s->temporary = 0;
    return s;
}

static void temp_unregister(rt_str* s) {
    // temp_release lowers the count past a string before it frees it, hence <=.
    rt_invariant(s->temp_index > 0 && s->temp_index <= temp_list_count &&
                 temp_list[s->temp_index] == s);
    temp_list[s->temp_index] = freed_slot;
    while (temp_list[temp_list_count - 1] == freed_slot)
        temp_list_count--;
    s->temp_index = 0;
    s->temporary = 0;
}

static void string_space_release(rt_str* s) {
    str_area_list& list = string_space_list;
    rt_invariant(str_owns_slot(s));
    list.slots[s->area_index] = freed_slot;
    while (list.count > 0 && list.slots[list.count - 1] == freed_slot)
        list.count--;
    if (list.count == 0) {
        string_space_used = 0;
        return;
    }
    const rt_str* last = list.slots[list.count - 1];
    size_t end = size_t(last->data - string_space) + size_t(last->len) + string_slack_bytes;
    string_space_used = end < string_space_size ? end : string_space_size;
}

static void low_area_release(rt_str* s) {
    str_area_list& list = low_area_list;
    rt_invariant(str_owns_slot(s));
    list.slots[s->area_index] = freed_slot;
    if (s->area_index == list.count - 1) list.count--;
}

void str_free(rt_str* s) {
    if (!s) return;
    // The shared strings live for the whole run; freeing one would hand its bytes to another.
    rt_invariant(s != empty_string && s != space_string);
    field_link_release(s);
    if (s->temp_index != 0) temp_unregister(s);
    if (str_in_arena(s)) {
        if (s->in_low_area)
            low_area_release(s);
        else
            string_space_release(s);
    }
    descriptor_release(s);
}

int64_t temp_release(int32_t mark, int64_t value) {
    // Slot 0 is never a string, so no mark lets the scan reach it.
    if (mark < 1) mark = 1;
    while (temp_list_count > mark) {
        temp_list_count--;
        rt_str* s = temp_list[temp_list_count];
        if (s != freed_slot && s) str_free(s);
    }
    return value;
}

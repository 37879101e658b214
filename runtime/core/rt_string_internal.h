// Pieces shared by the string source files and by nothing else: descriptor recycling, the area
// lists, placement of bytes in either arena and the low-area descriptor writer.
//
// An arena is named by a flag, low (low_area) or not (string_space), the same value a string keeps
// in in_low_area. Offsets into an arena are size_t and every bound test is done on offsets, so no
// pointer is ever formed past the end of its block.
#pragma once

#include "runtime/core/rt_string.h"

#include <cstddef>
#include <cstdint>

constexpr size_t string_slack_bytes = 32;
constexpr uint32_t low_area_first_offset = 256;
constexpr int32_t str_max_len = 0x7fffffff;

// Ends the process through raise_error with a critical out-of-memory number; never returns.
[[noreturn]] void string_memory_failure(int32_t n);

rt_str* descriptor_take();
void descriptor_release(rt_str* s);
void temp_register(rt_str* s);
// Unties a string from its FIELD buffer before its descriptor is released.
void field_link_release(rt_str* s);

// Arena by flag: start, end (string_space_size or low_area_top), used mark.
uint8_t* area_base(bool low);
size_t area_end(bool low);
size_t area_used(bool low);
void set_area_used(bool low, size_t used);
str_area_list& area_list(bool low);
void area_compact(bool low, size_t extra);
// Appends s at the end of the arena's list (tidying or growing it first when full).
void area_list_append(bool low, rt_str* s);

// A string whose bytes are in one of the arena lists (neither fixed_length nor external).
inline bool str_in_arena(const rt_str* s) {
    return !s->fixed_length && !s->external;
}
inline size_t area_offset(const rt_str* s) {
    return size_t(s->data - area_base(s->in_low_area));
}

// The string sits in its arena list's slot (a freed or moved string would not): the check made
// before a slot is given up, so a stale area_index never frees another string's slot.
inline bool str_owns_slot(const rt_str* s) {
    const str_area_list& list = s->in_low_area ? low_area_list : string_space_list;
    return s->area_index >= 0 && s->area_index < list.count && list.slots[s->area_index] == s;
}

// Rewrites the 4-byte descriptor in emulated memory: 16-bit length, 16-bit offset, little-endian.
void low_desc_write(const rt_str* s);

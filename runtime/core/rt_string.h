// The runtime string: descriptors, the two byte arenas and the temporary list.
//
// Invariants kept by every operation in rt_string_*.cpp:
// - A descriptor comes from a zeroed 65536-entry block or the free stack, and is zeroed on reuse.
// - A string with `temporary` set has temp_index > 0 and temp_list[temp_index] points to it.
//   A held string (temp_index > 0, `temporary` clear) is still freed by temp_release, but the
//   operations it meets read it like a variable and never consume or reuse it.
// - A live string whose bytes lie in string_space or low_area sits in that arena's list at
//   area_index, and the strings of a list lie in increasing address order.
// - `external` bytes belong to someone else and are never written, moved or released;
//   `fixed_length` strings never change their length.
// - len never exceeds 2^31-1; a result that would is error 14 instead.
// All operations run on the program thread only (or during start-up before the threads run).
#pragma once

#include <cstddef>
#include <cstdint>

struct field_link;

struct rt_str {
    uint8_t* data;
    int32_t len;
    uint8_t in_low_area;
    uint8_t* low_desc;
    uint16_t low_desc_offset;
    int32_t area_index;
    uint8_t temporary;
    int32_t temp_index;
    uint8_t fixed_length;
    uint8_t external;
    ::field_link* field_link;
};

// Shared read-only strings made at start-up in the low area.
extern rt_str* empty_string;
extern rt_str* space_string;

// Arena state, visible for tests and for the statements that address memory directly.
extern uint8_t* string_space;
extern size_t string_space_size;
extern size_t string_space_used;
// low_area: the 64 KB window of emulated_memory from low_area_offset that 16-bit offsets address.
constexpr uint32_t low_area_size = 65536;
extern uint8_t* low_area;
extern uint32_t low_area_used;
extern uint32_t low_area_top;
extern int32_t temp_list_count;

// A freed slot of temp_list or an area list holds this marker; temp_list slot 0 holds null, which
// stops the downward scans.
inline rt_str* const freed_slot = reinterpret_cast<rt_str*>(~uintptr_t(0));

// One slot per string whose bytes lie in the arena, in address order. capacity is one less than
// the number of slots: an append that finds count > capacity tidies or grows the list first.
struct str_area_list {
    rt_str** slots;
    int32_t count;
    int32_t capacity;
};
extern str_area_list string_space_list;
extern str_area_list low_area_list;
extern rt_str** temp_list;
extern int32_t temp_list_capacity;

// Allocates the descriptor block, free stack, lists and string_space (before start-up).
void strings_static_init();
// Sets up low_area inside emulated_memory and makes empty_string and space_string.
void strings_startup();
// Gives back what earlier growths added to string_space beyond twice the live data (never below
// the first size), compacting it first; tests start from a known arena with it.
void string_space_trim();

rt_str* str_new(uint32_t len, bool temp);
rt_str* str_new_low(uint32_t len, bool temp);
rt_str* str_from_text(const char* text, int32_t len);
rt_str* str_from_cstring(const char* text);
rt_str* str_fixed(uint8_t* memory, int32_t len, bool temp);
rt_str* str_make_temporary(rt_str* s);
// A temporary handed to a procedure by reference: the procedure's statements may read and assign
// it any number of times, and the caller's statement frees it (temp_release) once the call is over.
rt_str* str_hold(rt_str* s);
rt_str* str_assign(rt_str* dst, rt_str* src);
void str_free(rt_str* s);
rt_str* str_concat(rt_str* a, rt_str* b);

rt_str* str_left(rt_str* s, int32_t n);
rt_str* str_right(rt_str* s, int32_t n);
rt_str* str_mid(rt_str* s, int32_t start, int32_t n, bool has_n);
rt_str* str_ucase(rt_str* s);
rt_str* str_lcase(rt_str* s);
rt_str* str_ltrim(rt_str* s);
rt_str* str_rtrim(rt_str* s);
rt_str* str_chr(int32_t code);
int32_t str_instr(int32_t start, const rt_str* s, const rt_str* find, bool has_start);
void str_mid_statement(rt_str* target, int32_t start, int32_t n, const rt_str* source, bool has_n);

int32_t str_equal(const rt_str* a, const rt_str* b);
int32_t str_not_equal(const rt_str* a, const rt_str* b);
int32_t str_less(const rt_str* a, const rt_str* b);
int32_t str_greater(const rt_str* a, const rt_str* b);
int32_t str_less_equal(const rt_str* a, const rt_str* b);
int32_t str_greater_equal(const rt_str* a, const rt_str* b);

// The mark a routine keeps on entry; temp_release frees every temporary at or above it.
inline int32_t temp_mark_now() {
    return temp_list_count;
}
int64_t temp_release(int32_t mark, int64_t value);

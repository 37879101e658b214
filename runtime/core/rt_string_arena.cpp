// Where string descriptors and string bytes live: descriptor blocks and the free stack, the two
// byte arenas (string_space on the heap, low_area inside emulated memory), their address-ordered
// lists and the temporary list.
//
// Invariants:
// - Descriptors are never returned to the system; a released one is zeroed when it is reused.
// - Slot order of an area list is address order of its strings; a moved string keeps its slot,
//   and tidying renumbers area_index of every entry it moves.
// - string_space grows only inside string_space_compact, by copying into a new block and rebasing
//   each live string's data from its offset in the old block before that block is freed.
// - low_area never grows and compaction only moves bytes down, so nothing is written at or above
//   low_area_top (where the 4-byte descriptors sit).
// - Allocation failures end the process through a critical error; no null is ever used later.
#include "runtime/core/rt_string_internal.h"

#include "runtime/core/errors.h"
#include "runtime/core/invariant.h"

#include <cstdlib>
#include <cstring>

constexpr int32_t descriptors_per_block = 65536;
constexpr int32_t initial_list_slots = 65536;
constexpr size_t initial_string_space_bytes = 1048576;

uint8_t* string_space = nullptr;
size_t string_space_size = 0;
size_t string_space_used = 0;
uint8_t* low_area = nullptr;
uint32_t low_area_used = low_area_first_offset;
uint32_t low_area_top = low_area_size;

str_area_list string_space_list = {nullptr, 0, 0};
str_area_list low_area_list = {nullptr, 0, 0};
rt_str** temp_list = nullptr;
int32_t temp_list_count = 1;
int32_t temp_list_capacity = 0;

static rt_str* descriptor_block = nullptr;
static int32_t descriptor_block_used = descriptors_per_block;
static rt_str** free_descriptors = nullptr;
static int32_t free_descriptor_count = 0;
static int32_t free_descriptor_capacity = 0;

void string_memory_failure(int32_t n) {
    raise_error(n);
    // A critical number ends the process inside raise_error; never carry on with a missing block.
    std::abort();
}

// Grows an array of pointers to new_slots entries; the new tail is zeroed.
static rt_str** grow_slots(rt_str** slots, int64_t old_slots, int64_t new_slots, int32_t failure) {
    if (new_slots > INT32_MAX) string_memory_failure(failure);
    void* grown = std::realloc(slots, size_t(new_slots) * sizeof(rt_str*));
    if (!grown) string_memory_failure(failure);
    rt_str** result = static_cast<rt_str**>(grown);
    std::memset(result + old_slots, 0, size_t(new_slots - old_slots) * sizeof(rt_str*));
    return result;
}

static void new_descriptor_block() {
    // No number is set aside for this; the descriptor stack's number stands for the whole store.
    void* block = std::calloc(descriptors_per_block, sizeof(rt_str));
    if (!block) string_memory_failure(critical_descriptor_stack);
    descriptor_block = static_cast<rt_str*>(block);
    descriptor_block_used = 0;
}

rt_str* descriptor_take() {
    if (free_descriptor_count > 0) {
        rt_str* s = free_descriptors[--free_descriptor_count];
        *s = rt_str{};
        return s;
    }
    if (descriptor_block_used >= descriptors_per_block) new_descriptor_block();
    return &descriptor_block[descriptor_block_used++];
}

void descriptor_release(rt_str* s) {
    if (free_descriptor_count >= free_descriptor_capacity) {
        int64_t doubled = int64_t(free_descriptor_capacity) * 2;
        free_descriptors = grow_slots(free_descriptors, free_descriptor_capacity, doubled,
                                      critical_descriptor_stack);
        free_descriptor_capacity = int32_t(doubled);
    }
    free_descriptors[free_descriptor_count++] = s;
}

void temp_register(rt_str* s) {
    if (temp_list_count > temp_list_capacity) {
        int64_t slots = int64_t(temp_list_capacity) + 1;
        temp_list = grow_slots(temp_list, slots, slots * 2, critical_temp_list);
        temp_list_capacity = int32_t(slots * 2 - 1);
    }
    rt_invariant(temp_list_count >= 1 && temp_list_count <= temp_list_capacity);
    rt_invariant(s->temp_index == 0);
    s->temp_index = temp_list_count;
    temp_list[temp_list_count++] = s;
    s->temporary = 1;
}

uint8_t* area_base(bool low) {
    return low ? low_area : string_space;
}
size_t area_end(bool low) {
    return low ? low_area_top : string_space_size;
}
size_t area_used(bool low) {
    return low ? low_area_used : string_space_used;
}
str_area_list& area_list(bool low) {
    return low ? low_area_list : string_space_list;
}

void set_area_used(bool low, size_t used) {
    if (low)
        low_area_used = uint32_t(used);
    else
        string_space_used = used;
}

// Drops freed slots; doubles the list when it is still at least half full afterwards.
static void area_list_tidy(bool low) {
    str_area_list& list = area_list(low);
    int32_t live = 0;
    for (int32_t i = 0; i < list.count; i++) {
        rt_str* s = list.slots[i];
        if (s == freed_slot) continue;
        s->area_index = live;
        list.slots[live++] = s;
    }
    list.count = live;
    if (live >= list.capacity / 2) {
        int64_t slots = int64_t(list.capacity) + 1;
        list.slots = grow_slots(list.slots, slots, slots * 2,
                                low ? critical_low_area_list : critical_string_space_list);
        list.capacity = int32_t(slots * 2 - 1);
    }
}

void area_list_append(bool low, rt_str* s) {
    str_area_list& list = area_list(low);
    if (list.count > list.capacity) area_list_tidy(low);
    rt_invariant(list.count >= 0 && list.count <= list.capacity);
    s->area_index = list.count;
    list.slots[list.count++] = s;
}

void low_desc_write(const rt_str* s) {
    uint8_t* d = s->low_desc;
    // Descriptors live above low_area_top, string bytes below it; the data offset fits 16 bits.
    rt_invariant(d >= low_area + low_area_top && d + 4 <= low_area + low_area_size);
    rt_invariant(s->data >= low_area && s->data <= low_area + low_area_size);
    uint32_t len = uint32_t(s->len);
    uint32_t offset = uint32_t(s->data - low_area);
    d[0] = uint8_t(len);
    d[1] = uint8_t(len >> 8);
    d[2] = uint8_t(offset);
    d[3] = uint8_t(offset >> 8);
}

// Copies the live bytes into a block of new_size and points every listed string into it.
static void string_space_move_to(size_t new_size) {
    uint8_t* grown = static_cast<uint8_t*>(std::malloc(new_size));
    if (!grown) string_memory_failure(critical_string_space);
    std::memcpy(grown, string_space, string_space_used);
    for (int32_t i = 0; i < string_space_list.count; i++) {
        rt_str* s = string_space_list.slots[i];
        if (s == freed_slot) continue;
        s->data = grown + (s->data - string_space);
    }
    std::free(string_space);
    string_space = grown;
    string_space_size = new_size;
}

// Closes gaps wider than the slack, then grows the arena when the live data plus `extra` would
// still leave less than half of it free.
static void string_space_compact(size_t extra) {
    if (string_space_list.count > 0) {
        size_t write = 0;
        for (int32_t i = 0; i < string_space_list.count; i++) {
            rt_str* s = string_space_list.slots[i];
            if (s == freed_slot) continue;
            size_t at = size_t(s->data - string_space);
            // Address order, each string inside the arena: what the moves below rely on.
            rt_invariant(s->area_index == i && !s->in_low_area);
            rt_invariant(at >= write && at + size_t(s->len) <= string_space_size);
            if (at > write + string_slack_bytes) {
                if (s->len > 0) std::memmove(string_space + write, s->data, size_t(s->len));
                s->data = string_space + write;
                at = write;
            }
            write = at + size_t(s->len);
        }
        string_space_used = write;
    }
    if (extra + 2 * string_space_used + string_slack_bytes < string_space_size) return;
    string_space_move_to(extra + 2 * string_space_size);
}

// Packs the live low-area strings from offset 256 with no gaps; the area never grows.
static void low_area_compact(size_t extra) {
    size_t write = low_area_first_offset;
    for (int32_t i = 0; i < low_area_list.count; i++) {
        rt_str* s = low_area_list.slots[i];
        if (s == freed_slot) continue;
        // Address order, below the descriptors: moving down never overwrites a later string.
        rt_invariant(s->area_index == i && s->in_low_area);
        rt_invariant(s->data >= low_area + write &&
                     size_t(s->data - low_area) + size_t(s->len) <= low_area_top);
        if (s->data != low_area + write) {
            if (s->len > 0) std::memmove(low_area + write, s->data, size_t(s->len));
            s->data = low_area + write;
        }
        if (s->low_desc) low_desc_write(s);
        write += size_t(s->len);
    }
    low_area_used = uint32_t(write);
    if (low_area_used + extra > low_area_top) string_memory_failure(critical_low_area_full);
}

void string_space_trim() {
    if (!string_space) return;
    string_space_compact(0);
    // The same room a growth leaves: the live data at most half of the arena.
    size_t want = 2 * string_space_used + string_slack_bytes;
    if (want < initial_string_space_bytes) want = initial_string_space_bytes;
    if (want < string_space_size) string_space_move_to(want);
}

void area_compact(bool low, size_t extra) {
    if (low)
        low_area_compact(extra);
    else
        string_space_compact(extra);
}

static rt_str** allocate_slots(int32_t slots, int32_t failure) {
    void* block = std::calloc(size_t(slots), sizeof(rt_str*));
    if (!block) string_memory_failure(failure);
    return static_cast<rt_str**>(block);
}

void strings_static_init() {
    if (string_space) return;
    new_descriptor_block();
    free_descriptors = allocate_slots(descriptors_per_block, critical_descriptor_stack);
    free_descriptor_capacity = descriptors_per_block;
    string_space_list = {allocate_slots(initial_list_slots, critical_string_space_list), 0,
                         initial_list_slots - 1};
    low_area_list = {allocate_slots(initial_list_slots, critical_low_area_list), 0,
                     initial_list_slots - 1};
    temp_list = allocate_slots(initial_list_slots, critical_temp_list);
    temp_list_capacity = initial_list_slots - 1;
    temp_list_count = 1;
    string_space = static_cast<uint8_t*>(std::malloc(initial_string_space_bytes));
    if (!string_space) string_memory_failure(critical_string_space);
    string_space_size = initial_string_space_bytes;
    string_space_used = 0;
}

rt_str* str_new(uint32_t len, bool temp) {
    if (len > uint32_t(str_max_len)) {
        raise_error(error_out_of_string_space);
        return str_new(0, temp);
    }
    size_t need = size_t(len) + string_slack_bytes;
    if (string_space_used + need > string_space_size) string_space_compact(need);
    rt_str* s = descriptor_take();
    s->len = int32_t(len);
    s->data = string_space + string_space_used;
    string_space_used += need;
    rt_invariant(string_space_used <= string_space_size);
    area_list_append(false, s);
    if (temp) temp_register(s);
    return s;
}

rt_str* str_new_low(uint32_t len, bool temp) {
    // A permanent string takes 4 more bytes below low_area_top for its descriptor: when the two
    // do not fit, freed bytes are compacted away first, so the area counts as full (513 for the
    // bytes, 514 for the descriptor) only when it is.
    const size_t need = size_t(len) + (temp ? 0 : 4);
    if (uint64_t(low_area_used) + need > low_area_top) low_area_compact(len);
    rt_str* s = descriptor_take();
    s->len = int32_t(len);
    s->data = low_area + low_area_used;
    s->in_low_area = 1;
    low_area_used += len;
    rt_invariant(low_area_used <= low_area_top);
    area_list_append(true, s);
    if (temp) {
        temp_register(s);
        return s;
    }
    low_area_top -= 4;
    if (low_area_top < low_area_used) string_memory_failure(critical_low_descriptor);
    s->low_desc = low_area + low_area_top;
    s->low_desc_offset = uint16_t(low_area_top);
    low_desc_write(s);
    return s;
}

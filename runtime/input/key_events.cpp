// Key presses and releases, from the key code the window layer reports to the BIOS buffer, the
// key-code ring and the ON KEY traps.
//
// Invariants (all under key_input_mutex):
// - held_keys holds each code at most once, held_count <= held_keys_capacity; a press that finds
//   the array full is still handled but not remembered as held.
// - ring_read == ring_write means the ring is empty; a write that catches up with ring_read
//   drops the oldest entry, so the ring holds at most key_code_ring_size - 1 entries.
// - scan_history[0 .. history_count) is oldest first and holds only bytes the data port has not
//   delivered yet; history_last_stored is the byte most recently appended, so auto-repeat does
//   not fill the history with copies.
// - soft_release slots hold the codes whose release must not be reported (0 = free).
// - soft_key_texts are the key subsystem's own copies of the rows' soft-key texts: the main
//   thread types them while the program's strings move under string compaction.
#include "runtime/input/key_events.h"
#include "runtime/core/timer_rest.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/invariant.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_full_screen.h"
#include "runtime/input/key_table.h"

#include <atomic>
#include <cstring>
#include <string>

std::mutex key_input_mutex;

namespace {

int32_t held_keys[held_keys_capacity] = {};
int32_t held_count = 0;

uint64_t key_code_ring[key_code_ring_size] = {};
uint32_t ring_write = 0;
uint32_t ring_read = 0;

uint8_t scan_history[scan_code_history_size] = {};
int32_t history_count = 0;
uint8_t history_last_stored = 0;
uint8_t port_last_delivered = 0x81;

int32_t soft_release[soft_key_release_slots] = {};
bool soft_key_typing = false;
std::string soft_key_texts[on_key_rows];

// ---- Held keys ------------------------------------------------------------------------------

int held_index(int32_t code) {
    for (int i = 0; i < held_count; ++i)
        if (held_keys[i] == code) return i;
    return -1;
}
bool held(int32_t code) {
    return held_index(code) >= 0;
}
void held_add(int32_t code) {
    rt_invariant(held_count >= 0 && held_count <= held_keys_capacity);
    if (held(code) || held_count >= held_keys_capacity) return;
    held_keys[held_count++] = code;
}
void held_remove(int32_t code) {
    const int i = held_index(code);
    if (i < 0) return;
    held_keys[i] = held_keys[--held_count];
    held_keys[held_count] = 0;
}
void held_toggle(int32_t code) {
    if (held(code))
        held_remove(code);
    else
        held_add(code);
}

bool shift_held() {
    return held(key_left_shift) || held(key_right_shift);
}
bool ctrl_held() {
    return held(key_left_ctrl) || held(key_right_ctrl);
}
bool alt_held() {
    return held(key_left_alt) || held(key_right_alt);
}

void update_flags_locked() {
    uint8_t f1 = 0, f2 = 0, f3 = 0x10;
    if (held(key_right_shift)) f1 |= 0x01;
    if (held(key_left_shift)) f1 |= 0x02;
    if (ctrl_held()) f1 |= 0x04;
    if (alt_held()) f1 |= 0x08;
    if (held(key_state_scroll_lock)) f1 |= 0x10;
    if (held(key_num_lock)) f1 |= 0x20;
    if (held(key_caps_lock)) f1 |= 0x40;
    if (held(key_state_insert)) f1 |= 0x80;
    if (held(key_left_ctrl)) f2 |= 0x01;
    if (held(key_left_alt)) f2 |= 0x02;
    if (held(key_sys_req)) f2 |= 0x04;
    if (held(key_pause)) f2 |= 0x08;
    if (held(key_scroll_lock)) f2 |= 0x10;
    if (held(key_insert)) f2 |= 0x80;
    if (held(key_right_ctrl)) f3 |= 0x01;
    if (held(key_right_alt)) f3 |= 0x02;
    emu_store8(bios_keyboard_flags_1, f1);
    emu_store8(bios_keyboard_flags_2, f2);
    emu_store8(bios_keyboard_flags_3, f3);
}

// ---- Ring and history -----------------------------------------------------------------------

void ring_append(int32_t code, bool keypad) {
    rt_invariant(ring_write < uint32_t(key_code_ring_size) &&
                 ring_read < uint32_t(key_code_ring_size));
    key_code_ring[ring_write] = uint64_t(uint32_t(code)) | (keypad ? uint64_t(1) << 32 : 0);
    ring_write = (ring_write + 1) % key_code_ring_size;
    if (ring_write == ring_read) ring_read = (ring_read + 1) % key_code_ring_size;
}

void history_append(uint8_t byte) {
    if (byte == history_last_stored) return;
    history_last_stored = byte;
    rt_invariant(history_count >= 0 && history_count <= scan_code_history_size);
    if (history_count == scan_code_history_size) {
        memmove(scan_history, scan_history + 1, scan_code_history_size - 1);
        --history_count;
    }
    scan_history[history_count++] = byte;
}

// ---- What a key is --------------------------------------------------------------------------

struct trap_key {
    int32_t code;
    bool keypad;
};

// The code ON KEY and the key-code ring know a key by: keypad keys become the character or
// cursor key they stand for, marked as keypad keys.
trap_key trap_code_of(int32_t c) {
    static constexpr int32_t numeric_pad[6] = {'.', '/', '*', '-', '+', 13};
    static constexpr int32_t cursor_pad[11] = {key_insert, key_end,     key_down,  key_page_down,
                                               key_left,   key_centre,  key_right, key_home,
                                               key_up,     key_page_up, key_delete};
    if (c >= key_keypad_first && c <= key_keypad_digit_last)
        return {'0' + (c - key_keypad_first), true};
    if (c >= key_keypad_point && c <= key_keypad_enter)
        return {numeric_pad[c - key_keypad_point], true};
    if (is_keypad_cursor_code(c)) return {cursor_pad[c - key_cursor_pad_first], true};
    return {c, false};
}

// The key-table row of a character, extended or keypad code; -1 for the other codes.
int table_row_of(int32_t c) {
    if (c == key_char_zero) return 0;
    if (c >= 0 && c <= 255) return c;
    if (c >= 256 && c <= 65535) return key_row_extended + c / 256;
    if (is_keypad_numeric_code(c)) return key_row_keypad + (c - key_keypad_first);
    if (is_keypad_cursor_code(c)) return key_row_keypad + (c - key_cursor_pad_first);
    return -1;
}

// Modifier and lock keys: their hardware scan code and the ON KEY flag bits they are themselves.
struct modifier_key {
    int32_t code;
    uint8_t scan;
    uint8_t self_flags;
};
constexpr modifier_key modifier_keys[] = {
    {key_left_shift, 0x2A, 0x03}, {key_right_shift, 0x36, 0x03}, {key_left_ctrl, 0x1D, 0x04},
    {key_right_ctrl, 0x1D, 0x04}, {key_left_alt, 0x38, 0x08},    {key_right_alt, 0x38, 0x08},
    {key_num_lock, 0x45, 0x20},   {key_caps_lock, 0x3A, 0x40},   {key_scroll_lock, 0x46, 0x00},
};
const modifier_key* modifier_of(int32_t c) {
    for (const modifier_key& m : modifier_keys)
        if (m.code == c) return &m;
    return nullptr;
}

// The hardware scan code of a key, 0 when it has none (untranslated rows, Pause, Break...).
uint8_t hardware_scan_of(int32_t c) {
    const int row = table_row_of(c);
    if (row >= 0 && row < key_row_extended) return uint8_t(key_table[row][key_col_scan]);
    if (row >= key_row_extended) {
        if (row < key_row_keypad && key_table[row][key_col_normal] == 0) return 0;
        return uint8_t(key_table[row][key_col_scan]);
    }
    if (const modifier_key* m = modifier_of(c)) return m->scan;
    return 0;
}

bool is_extended_for_traps(int32_t c) {
    switch (c) {
    case key_up:
    case key_left:
    case key_right:
    case key_down:
    case key_insert:
    case key_home:
    case key_page_up:
    case key_delete:
    case key_end:
    case key_page_down:
    case key_keypad_slash:
    case key_keypad_enter:
    case key_right_ctrl:
    case key_right_alt:
        return true;
    default:
        return false;
    }
}

// ---- ON KEY traps and soft keys -------------------------------------------------------------
// The program thread writes the rows (ON KEY, KEY statements) while this thread reads them, so
// every field is read whole through a relaxed atomic load.

template <typename T> T row_load(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}

bool row_flags_fit(uint8_t flags, uint8_t self, bool extended) {
    if (!(self & 0x03) && ((flags & 0x03) != 0) != shift_held()) return false;
    if (!(self & 0x04) && ((flags & 0x04) != 0) != ctrl_held()) return false;
    if (!(self & 0x08) && ((flags & 0x08) != 0) != alt_held()) return false;
    if ((flags & 0x20) && !(self & 0x20) && !held(key_num_lock)) return false;
    if ((flags & 0x40) && !(self & 0x40) && !held(key_caps_lock)) return false;
    return ((flags & 0x80) != 0) == extended;
}

bool row_armed(const on_key_row& row) {
    return row_load(row.handler) != 0 && trap_load(row.state) != trap_off;
}

void count_trap_event(on_key_row& row) {
    if (trap_load(row.state) == trap_stopped) {
        trap_store(row.pending, 1);
        return;
    }
    auto pending = std::atomic_ref<uint8_t>(row.pending);
    uint8_t n = pending.load(std::memory_order_relaxed);
    while (n < 255 && !pending.compare_exchange_weak(n, uint8_t(n + 1))) {
    }
    // The statement check runs due handlers only when it is told something is pending.
    event_pending.store(1);
}

// Looks for an ON KEY row that takes this key; counts the event and returns true when found.
bool catch_by_on_key(int32_t c, const trap_key& t) {
    const uint8_t scan = hardware_scan_of(c);
    if (scan != 0) {
        const modifier_key* m = modifier_of(c);
        const uint8_t self = m ? m->self_flags : 0;
        const bool extended = is_extended_for_traps(c);
        for (on_key_row& row : on_key_table) {
            if (!row_armed(row) || row_load(row.user_scan_code) != scan) continue;
            if (!row_flags_fit(row_load(row.user_flags), self, extended)) continue;
            count_trap_event(row);
            return true;
        }
    }
    for (on_key_row& row : on_key_table) {
        if (!row_armed(row)) continue;
        if (row_load(row.trap_code) != t.code && row_load(row.alt_trap_code) != c) continue;
        count_trap_event(row);
        return true;
    }
    return false;
}

void key_down_locked(int32_t c, bool from_lock_state);
void key_up_locked(int32_t c);

// A key with a soft-key text types that text instead of itself.
bool type_soft_key(int32_t c, const trap_key& t) {
    for (int r = 0; r < on_key_rows; ++r) {
        const on_key_row& row = on_key_table[r];
        const std::string& text = soft_key_texts[r];
        if (text.empty()) continue;
        if (row_load(row.trap_code) != t.code && row_load(row.alt_trap_code) != c) continue;
        for (int32_t& slot : soft_release) {
            if (slot != 0) continue;
            slot = c;
            break;
        }
        soft_key_typing = true;
        for (const char ch : text) {
            key_down_locked(uint8_t(ch), false);
            key_up_locked(uint8_t(ch));
        }
        soft_key_typing = false;
        return true;
    }
    return false;
}

// ---- BIOS translation -----------------------------------------------------------------------

// Applies a table result to the (character, scan) pair; false when the key produces nothing.
bool apply_result(int32_t result, uint8_t* character, uint8_t* scan) {
    if (result == 0) return false;
    if (key_result_is_extended(result)) {
        *character = 0;
        *scan = uint8_t(result >> 8);
    } else {
        *character = uint8_t(result);
    }
    return true;
}

void translate_character(int32_t k) {
    uint8_t character = uint8_t(k);
    uint8_t scan = uint8_t(key_table[k][key_col_scan]);
    if (scan != 0) {
        history_append(scan);
        const int column = alt_held()     ? key_col_alt
                           : ctrl_held()  ? key_col_ctrl
                           : shift_held() ? key_col_shift
                                          : key_col_normal;
        if (!apply_result(key_table[k][column], &character, &scan)) return;
    }
    key_queue_write_locked(character, scan);
}

void translate_table_key(int32_t k, int row, bool insert_was_held) {
    if (row < key_row_keypad && key_table[row][key_col_normal] == 0) {
        key_queue_write_locked(0, uint8_t(k / 256));
        return;
    }
    uint8_t scan = uint8_t(key_table[row][key_col_scan]);
    uint8_t character = 0;
    history_append(scan);
    const bool shift = shift_held(), ctrl = ctrl_held(), alt = alt_held();
    if (k == key_insert && !shift && !ctrl && !alt && !insert_was_held) {
        held_toggle(key_state_insert);
        update_flags_locked();
    }
    const bool num_lock_digit = k >= key_keypad_first && k <= key_keypad_point;
    int column = key_col_normal;
    if (shift) column = key_col_shift;
    if (num_lock_digit) column = key_col_num_lock;
    if (num_lock_digit && shift) column = key_col_num_lock_shift;
    if (ctrl) column = key_col_ctrl;
    if (alt) column = key_col_alt;
    if (!apply_result(key_table[row][column], &character, &scan)) return;
    key_queue_write_locked(character, scan);
}

void translate_to_bios(int32_t c, bool insert_was_held, bool scroll_was_held) {
    const int32_t k = c == key_char_zero ? 0 : c;
    if (k >= 0 && k <= 255) {
        translate_character(k);
        return;
    }
    const int row = table_row_of(k);
    if (row >= 0) {
        translate_table_key(k, row, insert_was_held);
        return;
    }
    const modifier_key* m = modifier_of(k);
    if (!m) return;
    history_append(m->scan);
    if (k == key_scroll_lock && !scroll_was_held) held_toggle(key_state_scroll_lock);
    update_flags_locked();
}

// ---- The two events -------------------------------------------------------------------------

bool is_break(int32_t c) {
    return c == key_break || ((c == key_scroll_lock || c == key_ctrl_break_alias) && ctrl_held());
}
bool is_pause(int32_t c) {
    return c == key_pause || (c == key_num_lock && ctrl_held());
}

// from_lock_state: the event reports a lock state brought in at start-up or by the timer
// thread's check, not a key the user struck now, so it never counts as Break or Pause.
void key_down_locked(int32_t c, bool from_lock_state) {
    if (c == 0) c = key_char_zero;
    if (c < 0) return;
    const bool insert_was_held = held(key_insert);
    const bool scroll_was_held = held(key_scroll_lock);
    held_add(c);
    if (!from_lock_state && is_break(c)) {
        if (close_intercepted.load() != 0)
            close_requested.fetch_or(2);
        else
            exit_requested.store(1);
        timer_nudge();
        return;
    }
    if (!from_lock_state && is_pause(c)) {
        hold_program.fetch_or(1);
        event_pending.store(1);
        return;
    }
    if (hold_program.load() & 1) {
        // The key that resumes the program is used for nothing else.
        hold_program.fetch_and(uint8_t(~1u));
        return;
    }
    if (c == 13 && alt_held()) {
        full_screen_cycle_step();
        return;
    }
    const trap_key t = trap_code_of(c);
    if (!soft_key_typing) {
        if (catch_by_on_key(c, t)) return;
        if (type_soft_key(c, t)) return;
    }
    ring_append(t.code, t.keypad);
    translate_to_bios(c, insert_was_held, scroll_was_held);
}

void key_up_locked(int32_t c) {
    if (c == 0) c = key_char_zero;
    if (c < 0) return;
    held_remove(c);
    const trap_key t = trap_code_of(c);
    for (int32_t& slot : soft_release) {
        if (slot != c) continue;
        slot = 0;
        return;
    }
    ring_append(-t.code, t.keypad);
    const uint8_t scan = hardware_scan_of(c);
    if (scan != 0) history_append(uint8_t(scan + 128));
    if (modifier_of(c) || c == key_insert) update_flags_locked();
}

} // namespace

void key_down_event(int32_t code) {
    {
        std::lock_guard<std::mutex> lock(key_input_mutex);
        key_down_locked(code, false);
    }
    sleep_wake.store(1);
}

void key_up_event(int32_t code) {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    key_up_locked(code);
}

int32_t is_key_held(int32_t code) {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    if (held(code)) return 1;
    int32_t keypad = 0;
    switch (code) {
    case 13:
        keypad = key_keypad_enter;
        break;
    case '*':
        keypad = key_keypad_star;
        break;
    case '+':
        keypad = key_keypad_plus;
        break;
    case '-':
        keypad = key_keypad_minus;
        break;
    case '.':
        keypad = key_keypad_point;
        break;
    case '/':
        keypad = key_keypad_slash;
        break;
    default:
        if (code >= '0' && code <= '9') {
            keypad = key_keypad_first + (code - '0');
        } else if (code >= 256 && code <= 65535 && (code & 0xFF) == 0) {
            // Scan codes 71-83 in keypad order: Home, Up, Page Up, -, Left, centre, Right, +,
            // End, Down, Page Down, Insert, Delete.
            static constexpr int32_t by_scan[13] = {7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0, 10};
            const int32_t scan = code >> 8;
            if (scan >= 71 && scan <= 83 && by_scan[scan - 71] >= 0)
                keypad = key_cursor_pad_first + by_scan[scan - 71];
        }
    }
    return keypad != 0 && held(keypad) ? 1 : 0;
}

int32_t key_is_down(int32_t code) {
    if (code <= 0) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    std::lock_guard<std::mutex> lock(key_input_mutex);
    return held(code) ? -1 : 0;
}

int32_t key_hit() {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    if (ring_read == ring_write) return 0;
    const uint64_t entry = key_code_ring[ring_read];
    ring_read = (ring_read + 1) % key_code_ring_size;
    return int32_t(uint32_t(entry));
}

void update_keyboard_flags() {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    update_flags_locked();
}

uint8_t read_keyboard_data_port() {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    if (history_count == 0) return port_last_delivered;
    // The last byte is taken out too: it keeps being returned as port_last_delivered until a
    // new one arrives, and is never handed out again ahead of that new byte.
    const uint8_t byte = scan_history[0];
    memmove(scan_history, scan_history + 1, size_t(history_count - 1));
    --history_count;
    port_last_delivered = byte;
    return byte;
}

void keyboard_bring_in_locks(const window_keyboard_state& state) {
    {
        std::lock_guard<std::mutex> lock(key_input_mutex);
        if (state.scroll_lock_on) held_add(key_state_scroll_lock);
        const struct {
            bool down;
            int32_t code;
        } keys[] = {
            {state.scroll_lock_down, key_scroll_lock}, {state.left_shift_down, key_left_shift},
            {state.right_shift_down, key_right_shift}, {state.left_ctrl_down, key_left_ctrl},
            {state.right_ctrl_down, key_right_ctrl},   {state.left_alt_down, key_left_alt},
            {state.right_alt_down, key_right_alt},     {state.caps_lock_on, key_caps_lock},
            {state.num_lock_on, key_num_lock}};
        for (const auto& k : keys)
            if (k.down) key_down_locked(k.code, true);
        update_flags_locked();
    }
    sleep_wake.store(1);
}

void keyboard_empty_queues() {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    ring_read = ring_write;
    key_queue_reset_locked();
}

void keyboard_sync_locks(bool scroll_lock_on, bool caps_lock_on, bool num_lock_on) {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    if (scroll_lock_on != held(key_state_scroll_lock)) {
        held_toggle(key_state_scroll_lock);
        update_flags_locked();
    }
    const struct {
        bool on;
        int32_t code;
    } locks[] = {{caps_lock_on, key_caps_lock}, {num_lock_on, key_num_lock}};
    for (const auto& l : locks) {
        if (l.on == held(l.code)) continue;
        if (l.on)
            key_down_locked(l.code, true);
        else
            key_up_locked(l.code);
        update_flags_locked();
    }
}

void keyboard_reset_state() {
    std::lock_guard<std::mutex> lock(key_input_mutex);
    memset(held_keys, 0, sizeof held_keys);
    held_count = 0;
    ring_read = ring_write = 0;
    history_count = 0;
    history_last_stored = 0;
    port_last_delivered = 0x81;
    memset(soft_release, 0, sizeof soft_release);
    soft_key_typing = false;
    for (std::string& text : soft_key_texts)
        text.clear();
    key_queue_reset_locked();
    update_flags_locked();
}

void soft_key_set(int32_t row, const rt_str* text) {
    if (row < 0 || row >= on_key_rows) return;
    std::string copy;
    if (text && text->len > 0)
        copy.assign(reinterpret_cast<const char*>(text->data), size_t(text->len));
    const std::lock_guard<std::mutex> lock(key_input_mutex);
    soft_key_texts[row].swap(copy);
}

int32_t soft_key_copy(int32_t row, uint8_t* out, int32_t capacity) {
    if (row < 0 || row >= on_key_rows) return 0;
    const std::lock_guard<std::mutex> lock(key_input_mutex);
    const std::string& text = soft_key_texts[row];
    const int32_t length = int32_t(text.size());
    if (out && capacity > 0)
        memcpy(out, text.data(), size_t(capacity < length ? capacity : length));
    return length;
}

// Window key events and keyboard callbacks to runtime key codes.
//
// The window hook gets each key as itself (m with Ctrl, not the control code 13; Enter with Ctrl,
// not Ctrl+M) and every release with the key its press had, so no state is kept for releases
// here. A typed character beyond ASCII becomes the code page 437 code (128-255) the Unicode table
// gives it; one with none is ignored, as is a typed character that only the table's graphic
// symbols below 128 would give (those codes are control keys).
//
// Type-ahead: a press that finds the BIOS buffer full waits in the window layer's queue while the
// program is taking keys. Once a key had to be taken without room (it waited its limit and was
// dropped), the program is not reading the buffer: later keys go through at once, and are
// dropped as a full buffer always did, until the program reads a key again (the head moves).
// stalled_head holds the head offset seen at that drop, -1 while the program is reading. Main
// thread only; character_press_code is the callback form's memory of what each byte's press
// became.
#include "runtime/input/key_callbacks.h"
#include "runtime/core/cp437_table.h"
#include "runtime/core/run_state.h"
#include "runtime/input/bios_keyboard.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"

#include <mutex>

namespace {

int32_t character_press_code[256] = {};
int32_t stalled_head = -1;

struct named_code {
    window_key key;
    int32_t code;
};
constexpr named_code named_codes[] = {
    {window_key::home, key_home},
    {window_key::up, key_up},
    {window_key::page_up, key_page_up},
    {window_key::left, key_left},
    {window_key::right, key_right},
    {window_key::end, key_end},
    {window_key::down, key_down},
    {window_key::page_down, key_page_down},
    {window_key::insert, key_insert},
    {window_key::delete_key, key_delete},
    {window_key::left_tab, 9},
    {window_key::left_shift, key_left_shift},
    {window_key::right_shift, key_right_shift},
    {window_key::left_ctrl, key_left_ctrl},
    {window_key::right_ctrl, key_right_ctrl},
    {window_key::left_alt, key_left_alt},
    {window_key::right_alt, key_right_alt},
    {window_key::pause, key_pause},
    {window_key::break_key, key_break},
    {window_key::scroll_lock, key_scroll_lock},
    {window_key::keypad_point, key_keypad_point},
    {window_key::keypad_slash, key_keypad_slash},
    {window_key::keypad_star, key_keypad_star},
    {window_key::keypad_minus, key_keypad_minus},
    {window_key::keypad_plus, key_keypad_plus},
    {window_key::keypad_enter, key_keypad_enter},
};

// freeglut's special-key numbers and the codes they stand for.
struct special_code {
    int32_t glut_key;
    int32_t code;
};
constexpr special_code special_codes[] = {
    {11, key_f11},          {12, key_f12},        {100, key_left},       {101, key_up},
    {102, key_right},       {103, key_down},      {104, key_page_up},    {105, key_page_down},
    {106, key_home},        {107, key_end},       {108, key_insert},     {112, key_left_shift},
    {113, key_right_shift}, {114, key_left_ctrl}, {115, key_right_ctrl}, {116, key_left_alt},
    {117, key_right_alt},
};

int32_t range_offset(window_key key, window_key first, window_key last) {
    const int32_t k = int32_t(key);
    return k >= int32_t(first) && k <= int32_t(last) ? k - int32_t(first) : -1;
}

int32_t code_of_named(window_key key) {
    if (const int32_t f = range_offset(key, window_key::f1, window_key::f12); f >= 0)
        return f < 10 ? key_f1 + f * 256 : f == 10 ? key_f11 : key_f12;
    if (const int32_t d = range_offset(key, window_key::keypad_digit_0, window_key::keypad_digit_9);
        d >= 0)
        return key_keypad_first + d;
    if (const int32_t p = range_offset(key, window_key::keypad_insert, window_key::keypad_delete);
        p >= 0)
        return key_cursor_pad_first + p;
    for (const named_code& n : named_codes)
        if (n.key == key) return n.code;
    return 0;
}

// The runtime code of a typed character; -1 when it has none.
int32_t code_of_character(uint32_t character) {
    if (character == 0x7F) return key_delete;
    if (character < 0x80) return int32_t(character);
    return cp437_code_for(character, 0x80);
}

bool may_enter_buffer(int32_t code) {
    return (code >= 0 && code <= 65535) || is_keypad_numeric_code(code) ||
           is_keypad_cursor_code(code);
}

// Whether a press must wait for room in the BIOS buffer (see the file comment).
bool press_must_wait(int32_t code, bool may_wait) {
    if (!may_enter_buffer(code) || (hold_program.load() & 1) != 0) return false;
    const std::lock_guard<std::mutex> hold(key_input_mutex);
    if (key_queue_count_locked() < key_queue_capacity) return false;
    const int32_t head = emu_load8(bios_keyboard_head);
    if (!may_wait) {
        stalled_head = head;
        return false;
    }
    if (stalled_head == head) return false;
    stalled_head = -1;
    return true;
}

int32_t character_code(int32_t key, int32_t modifiers) {
    if (modifiers & key_mod_ctrl) {
        // Ctrl turns letters into control codes; the key table wants the letter back.
        if (key == 10)
            key = 13;
        else if (key >= 1 && key <= 26)
            key += (modifiers & key_mod_shift) ? 64 : 96;
    }
    if (key == 127) key = key_delete;
    return key;
}

void lock_states_hook(bool scroll_lock_on, bool caps_lock_on, bool num_lock_on) {
    keyboard_sync_locks(scroll_lock_on, caps_lock_on, num_lock_on);
}

} // namespace

void keyboard_install_window_hooks() {
    window_key_hooks_install({window_key_hook, lock_states_hook});
}

bool window_key_hook(const window_key_event& event, bool may_wait) {
    const int32_t code = event.key != window_key::none ? code_of_named(event.key)
                                                       : code_of_character(event.character);
    if (code < 0 || (code == 0 && event.key != window_key::none)) return true;
    if (!event.press) {
        key_up_event(code);
        return true;
    }
    if (press_must_wait(code, may_wait)) return false;
    key_down_event(code);
    return true;
}

void character_key_event(int32_t key, int32_t down, int32_t modifiers) {
    if (key < 0 || key > 255) return;
    if (down) {
        const int32_t code = character_code(key, modifiers);
        character_press_code[key] = code;
        key_down_event(code);
        return;
    }
    int32_t code = character_press_code[key];
    // A release without a press we saw is taken as it comes.
    if (code == 0 && key != 0) code = character_code(key, modifiers);
    character_press_code[key] = 0;
    key_up_event(code);
}

void special_key_event(int32_t key, int32_t down) {
    int32_t code = 0;
    if (key >= 1 && key <= 10) code = key_f1 + (key - 1) * 256;
    for (const special_code& s : special_codes)
        if (s.glut_key == key) code = s.code;
    if (code == 0) return;
    if (down)
        key_down_event(code);
    else
        key_up_event(code);
}

int32_t pause_break_hook(int32_t code, int32_t direction) {
    if (code != key_pause && code != key_break) return -1;
    if (direction > 0)
        key_down_event(code);
    else
        key_up_event(code);
    return 0;
}

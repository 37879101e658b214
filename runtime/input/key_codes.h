// The runtime's key codes: what the window layer hands to key_down_event and key_up_event.
//
// 1-255 are code-page-437 characters; 256-65535 are extended keys (scan code times 256); the
// 1000xx codes name keys that produce no character of their own (modifiers, locks, Pause, Break,
// keypad keys with Num Lock on); 200000-200010 are the keypad keys in their cursor role and
// 200011-200013 are states and the character 0, never real presses.
#pragma once

#include <cstdint>

constexpr int32_t key_f1 = 0x3B00;
constexpr int32_t key_f10 = 0x4400;
constexpr int32_t key_f11 = 0x8500;
constexpr int32_t key_f12 = 0x8600;
constexpr int32_t key_home = 0x4700;
constexpr int32_t key_up = 0x4800;
constexpr int32_t key_page_up = 0x4900;
constexpr int32_t key_left = 0x4B00;
constexpr int32_t key_centre = 0x4C00;
constexpr int32_t key_right = 0x4D00;
constexpr int32_t key_end = 0x4F00;
constexpr int32_t key_down = 0x5000;
constexpr int32_t key_page_down = 0x5100;
constexpr int32_t key_insert = 0x5200;
constexpr int32_t key_delete = 0x5300;

constexpr int32_t key_pause = 100019;
// Keypad with Num Lock on: digits 0-9, then ".", "/", "*", "-", "+", Enter.
constexpr int32_t key_keypad_first = 100256;
constexpr int32_t key_keypad_digit_last = 100265;
constexpr int32_t key_keypad_point = 100266;
constexpr int32_t key_keypad_slash = 100267;
constexpr int32_t key_keypad_star = 100268;
constexpr int32_t key_keypad_minus = 100269;
constexpr int32_t key_keypad_plus = 100270;
constexpr int32_t key_keypad_enter = 100271;
// Acts as Break while a Ctrl key is held.
constexpr int32_t key_ctrl_break_alias = 100296;
constexpr int32_t key_num_lock = 100300;
constexpr int32_t key_caps_lock = 100301;
constexpr int32_t key_scroll_lock = 100302;
constexpr int32_t key_right_shift = 100303;
constexpr int32_t key_left_shift = 100304;
constexpr int32_t key_right_ctrl = 100305;
constexpr int32_t key_left_ctrl = 100306;
constexpr int32_t key_right_alt = 100307;
constexpr int32_t key_left_alt = 100308;
constexpr int32_t key_sys_req = 100317;
constexpr int32_t key_break = 100318;
// Keypad with Num Lock off: Insert, End, Down, Page Down, Left, centre, Right, Home, Up, Page Up,
// Delete.
constexpr int32_t key_cursor_pad_first = 200000;
constexpr int32_t key_cursor_pad_last = 200010;
constexpr int32_t key_state_scroll_lock = 200011;
constexpr int32_t key_state_insert = 200012;
// A key event for the character 0 travels as this code, so 0 can mean "no key".
constexpr int32_t key_char_zero = 200013;

inline bool is_keypad_numeric_code(int32_t c) {
    return c >= key_keypad_first && c <= key_keypad_enter;
}
inline bool is_keypad_cursor_code(int32_t c) {
    return c >= key_cursor_pad_first && c <= key_cursor_pad_last;
}

// Key presses and releases: the set of held keys, the key-code ring, the keyboard data-port
// history, ON KEY traps and soft keys, the BIOS translation into key_queue, and the four keys the
// runtime acts on itself (Ctrl+Break, Pause, the key that resumes, Alt+Enter).
//
// Writers are the main thread (window callbacks) and the timer thread (lock keys); readers are
// the program thread (INKEY$, the key queries, port 0x60). Every structure here and the BIOS
// buffer and flag bytes are changed only while key_input_mutex is held, so the two writers never
// interleave and a reader never sees half an update. held_keys has a fixed capacity and never
// moves. The mutex is never held while calling out of this module except into bios_keyboard.
#pragma once

#include "runtime/platform/window_keys.h"

#include <cstdint>
#include <mutex>

struct rt_str;

extern std::mutex key_input_mutex;

constexpr int held_keys_capacity = 256;
constexpr int key_code_ring_size = 8192;
constexpr int scan_code_history_size = 256;
constexpr int soft_key_release_slots = 255;

// The two entry points: a key went down or up. Codes as in key_codes.h; 0 means character 0.
void key_down_event(int32_t code);
void key_up_event(int32_t code);

// 1 when the key is held (with the keypad fallbacks for characters and cursor keys), else 0.
int32_t is_key_held(int32_t code);
// The key-is-down function: -1 when held, 0 otherwise; a code of 0 or below is error 5.
int32_t key_is_down(int32_t code);
// The key-hit function: the oldest unread press (code) or release (negated code), 0 when none.
int32_t key_hit();
// Rewrites the three BIOS flag bytes from the held keys.
void update_keyboard_flags();
// The keyboard data port (0x60): the oldest scan byte not yet read, each delivered once; the byte
// last delivered (0x81 at start) again while nothing new has arrived.
uint8_t read_keyboard_data_port();

// Start-up, step "bring the lock keys in": lock states and the keys held at this moment.
void keyboard_bring_in_locks(const window_keyboard_state& state);
// Start-up, next step: empties the key-code ring and the BIOS buffer.
void keyboard_empty_queues();
// The timer thread's lock-key step: brings Scroll, Caps and Num Lock in line with the keyboard's
// lock states.
void keyboard_sync_locks(bool scroll_lock_on, bool caps_lock_on, bool num_lock_on);

// The soft-key text of ON KEY row `row` (0-31): the key subsystem keeps its own copy of the
// bytes, so the program's string may move or change afterwards. nullptr or an empty text clears
// it (program thread).
void soft_key_set(int32_t row, const rt_str* text);
// Copies up to capacity bytes of row's soft-key text into out; returns the text's full length.
int32_t soft_key_copy(int32_t row, uint8_t* out, int32_t capacity);

// For tests and start-up: forgets every held key, ring entry, history byte, soft-key text and
// pending soft-key release, and empties the BIOS buffer and flag bytes.
void keyboard_reset_state();

// The keyboard as the window layer hands it up: events in plain terms (a character or a named
// key, pressed or released, with the Shift, Ctrl and Alt of that event), the hooks through which
// the layer above takes them, and the queue that keeps them in order while the program's key
// buffer is full.
//
// The window layer never names the runtime's key codes: the input layer installs the hooks at
// start-up and turns each event into its own codes. Events are handed up strictly in the order
// they happened. An event the key hook refuses (the program's buffer is full) stays at the head
// of the queue, and everything after it waits behind it, until the hook takes it or the program
// has made no room for key_wait_limit_ms (counted from its arrival or the last event the hook
// took, whichever is later); then it is handed up with may_wait false and must be taken (the
// buffer drops it as a full buffer always has). Main thread only, except the hooks table, which
// is written once at start-up before any thread reads it.
#pragma once

#include <atomic>
#include <cstdint>

// Keys reported by name rather than by the character they type.
enum class window_key : int32_t {
    none,
    f1, // f1 + n for F(n+1), through f12
    f12 = f1 + 11,
    home,
    up,
    page_up,
    left,
    right,
    end,
    down,
    page_down,
    insert,
    delete_key,
    left_tab, // Shift+Tab, which X reports as a key of its own
    left_shift,
    right_shift,
    left_ctrl,
    right_ctrl,
    left_alt,
    right_alt,
    pause,
    break_key, // Pause struck with Ctrl
    scroll_lock,
    keypad_digit_0, // keypad_digit_0 + n for the keypad digit n with Num Lock on
    keypad_digit_9 = keypad_digit_0 + 9,
    keypad_point,
    keypad_slash,
    keypad_star,
    keypad_minus,
    keypad_plus,
    keypad_enter,
    keypad_insert, // keypad keys with Num Lock off, in the order Insert, End, Down, Page Down,
                   // Left, centre, Right, Home, Up, Page Up, Delete
    keypad_delete = keypad_insert + 10,
};

constexpr uint32_t window_mod_shift = 1;
constexpr uint32_t window_mod_ctrl = 2;
constexpr uint32_t window_mod_alt = 4;

struct window_key_event {
    bool press;
    uint32_t character; // Unicode code point of the character typed; 0 for a named key
    window_key key;     // the named key; none for a character
    uint32_t modifiers; // window_mod_* held at this event
};

// The lock states and the modifier keys held at one moment.
struct window_keyboard_state {
    bool scroll_lock_on;
    bool caps_lock_on;
    bool num_lock_on;
    bool scroll_lock_down;
    bool left_shift_down;
    bool right_shift_down;
    bool left_ctrl_down;
    bool right_ctrl_down;
    bool left_alt_down;
    bool right_alt_down;
};

struct window_key_hooks {
    // Takes one event. With may_wait true it may refuse a press (false) that finds the program's
    // key buffer full; the event is then offered again later.
    bool (*key)(const window_key_event& event, bool may_wait);
    // The timer thread's lock-key step reports the lock states here.
    void (*lock_states)(bool scroll_lock_on, bool caps_lock_on, bool num_lock_on);
};

// How long a key may wait for the program to make room before it is handed up regardless.
constexpr int64_t key_wait_limit_ms = 500;

// Start-up, before any thread runs.
void window_key_hooks_install(const window_key_hooks& hooks);
const window_key_hooks& window_key_hooks_installed();

// Queues an event that happened at now_ms (main thread).
void window_keys_push(const window_key_event& event, int64_t now_ms);
// Hands up queued events in order until one must wait (main thread). Returns the number handed
// up.
int window_keys_deliver(int64_t now_ms);
// Events still queued.
int window_keys_waiting();
// Drops everything queued (tests).
void window_keys_clear();

// Scroll Lock presses handed up without Ctrl (Ctrl+Scroll Lock is Break); X keeps no Scroll Lock
// state of its own under Xvfb, so the lock state is this count's parity.
extern std::atomic<uint32_t> window_scroll_lock_presses;

// Keyboard events from the X event taps to the window key queue, and the lock keys.
//
// tapped_keys is filled by the tap (any thread that reads freeglut's connection) and guarded by
// tap_mutex, which is never held across an Xlib call (the tap itself runs under Xlib's display
// lock, so the other order would deadlock). Everything else here is the main thread's.
//
// Characters are read with Ctrl taken out of the event's state: X would turn Ctrl+M into 13 and
// Ctrl+Enter into 13 as well, and the keyboard table needs the key itself (m, or Enter) with Ctrl
// beside it. A press goes through the input method first (Xlib's own compose tables, no input
// server), which swallows dead keys and gives the composed character on the key that completes
// it; the composed result comes back as the same event with keycode 0. resolved_press remembers
// per keycode what its press became, so the release hands up the same key whatever the
// modifiers did meanwhile, and a press the input method swallowed has no release either.
#include "runtime/platform/x11_keys.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/scan_codes.h"
#include "runtime/platform/window_devices.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

constexpr int tap_capacity = 512;
std::mutex tap_mutex;
XKeyEvent tapped_keys[tap_capacity];
int tapped_first = 0;
int tapped_count = 0;

// Main thread only from here on.
Display* key_display = nullptr;
Window key_window = 0;
bool input_method_tried = false;
XIM input_method = nullptr;
XIC input_context = nullptr;
KeyCode pause_keycode = 0;
KeyCode scroll_lock_keycode = 0;
struct resolved {
    bool valid;
    window_key_event event;
};
resolved resolved_press[256];

// Set once the window takes keys: until then (and in runs without a window) the lock keys stay
// as start-up left them.
std::atomic<bool> window_keyboard_ready{false};

// How often keys waiting for room in the program's buffer are offered again.
constexpr int64_t key_retry_ms = 4;

struct named_keysym {
    KeySym keysym;
    window_key key;
};
constexpr named_keysym named_keysyms[] = {
    {XK_Home, window_key::home},
    {XK_Up, window_key::up},
    {XK_Prior, window_key::page_up},
    {XK_Left, window_key::left},
    {XK_Right, window_key::right},
    {XK_End, window_key::end},
    {XK_Down, window_key::down},
    {XK_Next, window_key::page_down},
    {XK_Insert, window_key::insert},
    {XK_Delete, window_key::delete_key},
    {XK_ISO_Left_Tab, window_key::left_tab},
    {XK_Shift_L, window_key::left_shift},
    {XK_Shift_R, window_key::right_shift},
    {XK_Control_L, window_key::left_ctrl},
    {XK_Control_R, window_key::right_ctrl},
    {XK_Alt_L, window_key::left_alt},
    {XK_Alt_R, window_key::right_alt},
    {XK_KP_Divide, window_key::keypad_slash},
    {XK_KP_Multiply, window_key::keypad_star},
    {XK_KP_Subtract, window_key::keypad_minus},
    {XK_KP_Add, window_key::keypad_plus},
    {XK_KP_Enter, window_key::keypad_enter},
};

// The keys of the keypad's number block, 0-9 and the point, in the order of their digits: X names
// each by its digit or its cursor role (Num Lock and Shift decide which), the runtime by its place
// and the Num Lock state alone, and lets Shift choose the table column.
struct keypad_keysyms {
    KeySym digit;
    KeySym cursor;
};
constexpr keypad_keysyms keypad_block[11] = {
    {XK_KP_0, XK_KP_Insert}, {XK_KP_1, XK_KP_End},          {XK_KP_2, XK_KP_Down},
    {XK_KP_3, XK_KP_Next},   {XK_KP_4, XK_KP_Left},         {XK_KP_5, XK_KP_Begin},
    {XK_KP_6, XK_KP_Right},  {XK_KP_7, XK_KP_Home},         {XK_KP_8, XK_KP_Up},
    {XK_KP_9, XK_KP_Prior},  {XK_KP_Decimal, XK_KP_Delete},
};
unsigned num_lock_modifier = Mod2Mask;

window_key keypad_key_of(KeySym keysym, unsigned state) {
    for (int n = 0; n < 11; ++n) {
        const keypad_keysyms& k = keypad_block[n];
        if (keysym != k.digit && keysym != k.cursor && !(n == 10 && keysym == XK_KP_Separator))
            continue;
        if (!(state & num_lock_modifier)) return window_key(int32_t(window_key::keypad_insert) + n);
        return n == 10 ? window_key::keypad_point
                       : window_key(int32_t(window_key::keypad_digit_0) + n);
    }
    return window_key::none;
}

window_key named_key_of(KeySym keysym, const XKeyEvent& event) {
    // Pause and Break share a keycode, whose key symbols differ between keymaps; Ctrl decides.
    if (pause_keycode != 0 && event.keycode == pause_keycode)
        return (event.state & ControlMask) ? window_key::break_key : window_key::pause;
    if (scroll_lock_keycode != 0 && event.keycode == scroll_lock_keycode)
        return window_key::scroll_lock;
    if (keysym >= XK_F1 && keysym <= XK_F12)
        return window_key(int32_t(window_key::f1) + int32_t(keysym - XK_F1));
    if (const window_key keypad = keypad_key_of(keysym, event.state); keypad != window_key::none)
        return keypad;
    for (const named_keysym& n : named_keysyms)
        if (n.keysym == keysym) return n.key;
    return window_key::none;
}

uint32_t modifiers_of(unsigned state) {
    return ((state & ShiftMask) ? window_mod_shift : 0) |
           ((state & ControlMask) ? window_mod_ctrl : 0) |
           ((state & Mod1Mask) ? window_mod_alt : 0);
}

// The first code point of a UTF-8 text; 0 when there is none or it is malformed.
uint32_t first_code_point(const char* text, int length) {
    if (length <= 0) return 0;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    if (s[0] < 0x80) return s[0];
    int extra = 0;
    uint32_t cp = 0;
    if ((s[0] & 0xE0) == 0xC0) {
        extra = 1;
        cp = s[0] & 0x1F;
    } else if ((s[0] & 0xF0) == 0xE0) {
        extra = 2;
        cp = s[0] & 0x0F;
    } else if ((s[0] & 0xF8) == 0xF0) {
        extra = 3;
        cp = s[0] & 0x07;
    } else {
        return 0;
    }
    if (length < 1 + extra) return 0;
    for (int i = 1; i <= extra; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    return cp;
}

// The character and key symbol of a press, through the input method when there is one. False
// when the input method took the press for a composition still under way.
bool look_up_press(XKeyEvent* event, uint32_t* character, KeySym* keysym) {
    char text[32] = {};
    int length = 0;
    if (input_context) {
        if (XFilterEvent(reinterpret_cast<XEvent*>(event), None) && event->keycode != 0)
            return false;
        Status status = 0;
        length = Xutf8LookupString(input_context, event, text, sizeof text - 1, keysym, &status);
        if (status == XBufferOverflow || status == XLookupNone) length = 0;
        if (status == XLookupChars) *keysym = NoSymbol;
        *character = first_code_point(text, length);
        return true;
    }
    length = XLookupString(event, text, sizeof text - 1, keysym, nullptr);
    // Without an input method the text is Latin-1, whose bytes are their own code points.
    *character = length > 0 ? uint8_t(text[0]) : 0;
    return true;
}

void resolve_press(const XKeyEvent& tapped, int64_t now_ms) {
    resolved& slot = resolved_press[tapped.keycode & 0xFF];
    XKeyEvent event = tapped;
    event.state &= ~unsigned(ControlMask);
    uint32_t character = 0;
    KeySym keysym = NoSymbol;
    if (!look_up_press(&event, &character, &keysym)) {
        slot.valid = false;
        return;
    }
    window_key_event up{true, 0, named_key_of(keysym, tapped), modifiers_of(tapped.state)};
    if (up.key == window_key::none) up.character = character;
    if (up.key == window_key::none && up.character == 0) {
        slot.valid = false;
        return;
    }
    slot = {true, up};
    window_keys_push(up, now_ms);
}

void resolve_release(const XKeyEvent& tapped, int64_t now_ms) {
    resolved& slot = resolved_press[tapped.keycode & 0xFF];
    if (slot.valid) {
        window_key_event up = slot.event;
        up.press = false;
        up.modifiers = modifiers_of(tapped.state);
        slot.valid = false;
        window_keys_push(up, now_ms);
        return;
    }
    // A named key pressed before the window had the focus still reports its release.
    XKeyEvent event = tapped;
    event.state &= ~unsigned(ControlMask);
    KeySym keysym = NoSymbol;
    char text[8] = {};
    XLookupString(&event, text, sizeof text, &keysym, nullptr);
    const window_key key = named_key_of(keysym, tapped);
    if (key != window_key::none)
        window_keys_push({false, 0, key, modifiers_of(tapped.state)}, now_ms);
}

// Xlib's compose support in the process's own locale (the runtime never changes it, so this is
// normally "C", whose compose table holds the Latin-1 compositions: in a UTF-8 locale Xlib reads
// a table thirty times larger, which took 130-220 ms here against 4-7 ms). Opened on the first
// key rather than at start-up, so the first frame never waits for it.
void open_input_method() {
    input_method_tried = true;
    // Xlib's local compose only: an input server would answer asynchronously, past the taps.
    XSetLocaleModifiers("@im=none");
    input_method = XOpenIM(key_display, nullptr, nullptr, nullptr);
    if (!input_method) return;
    input_context = XCreateIC(input_method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                              XNClientWindow, key_window, XNFocusWindow, key_window, nullptr);
    if (input_context) XSetICFocus(input_context);
}

unsigned num_lock_mask(Display* display) {
    const unsigned mask = XkbKeysymToModifiers(display, XK_Num_Lock);
    return mask ? mask : Mod2Mask;
}

bool key_down_in(const char keys[32], Display* display, KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}

Display* open_own_display() {
    const char* name = getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    return XOpenDisplay(nullptr);
}

} // namespace

void keyboard_window_setup(Display* display, Window window) {
    key_display = display;
    key_window = window;
    for (resolved& r : resolved_press)
        r = {};
    pause_keycode = XKeysymToKeycode(display, XK_Pause);
    scroll_lock_keycode = XKeysymToKeycode(display, XK_Scroll_Lock);
    num_lock_modifier = num_lock_mask(display);
    // A held key then repeats as presses with a single release, as a PC keyboard does.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    window_keyboard_ready.store(true);
}

void key_tap_event(const XKeyEvent& event) {
    const std::lock_guard<std::mutex> hold(tap_mutex);
    if (tapped_count == tap_capacity) {
        tapped_first = (tapped_first + 1) % tap_capacity;
        --tapped_count;
    }
    tapped_keys[(tapped_first + tapped_count) % tap_capacity] = event;
    ++tapped_count;
}

void key_taps_drain() {
    if (!key_display) return;
    static XKeyEvent taken[tap_capacity];
    int count = 0;
    {
        const std::lock_guard<std::mutex> hold(tap_mutex);
        for (; count < tapped_count; ++count)
            taken[count] = tapped_keys[(tapped_first + count) % tap_capacity];
        tapped_first = 0;
        tapped_count = 0;
    }
    if (count > 0 && !input_method_tried) open_input_method();
    const int64_t now_ms = monotonic_ms();
    for (int i = 0; i < count; ++i) {
        // The keyboard device sees every key as it went down or up, before it becomes a key
        // event: modifiers, lock keys and keys the input method swallows included.
        const int32_t scan = scan_code_of_evdev(taken[i].keycode - 8);
        if (scan >= 0) window_device_hooks_installed().device_key(taken[i].type == KeyPress, scan);
        if (taken[i].type == KeyPress)
            resolve_press(taken[i], now_ms);
        else
            resolve_release(taken[i], now_ms);
    }
    window_keys_deliver(now_ms);
}

int64_t key_taps_retry_ms() {
    return window_keys_waiting() > 0 ? key_retry_ms : -1;
}

window_keyboard_state x11_keyboard_start_state() {
    window_keyboard_state state{};
    Display* display = open_own_display();
    if (!display) return state;
    XkbStateRec xkb{};
    if (XkbGetState(display, XkbUseCoreKbd, &xkb) == Success) {
        state.caps_lock_on = (xkb.locked_mods & LockMask) != 0;
        state.num_lock_on = (xkb.locked_mods & num_lock_mask(display)) != 0;
    }
    char keys[32] = {};
    XQueryKeymap(display, keys);
    state.scroll_lock_down = key_down_in(keys, display, XK_Scroll_Lock);
    state.left_shift_down = key_down_in(keys, display, XK_Shift_L);
    state.right_shift_down = key_down_in(keys, display, XK_Shift_R);
    state.left_ctrl_down = key_down_in(keys, display, XK_Control_L);
    state.right_ctrl_down = key_down_in(keys, display, XK_Control_R);
    state.left_alt_down = key_down_in(keys, display, XK_Alt_L);
    state.right_alt_down = key_down_in(keys, display, XK_Alt_R);
    XCloseDisplay(display);
    return state;
}

void lock_keys_step() {
    // Timer thread only: the connection is its own and lives as long as the process.
    static Display* display = nullptr;
    static bool opened = false;
    static unsigned num_mask = 0;
    if (!window_keyboard_ready.load()) return;
    const window_key_hooks& hooks = window_key_hooks_installed();
    if (!hooks.lock_states) return;
    if (!opened) {
        opened = true;
        display = open_own_display();
        if (display) num_mask = num_lock_mask(display);
    }
    if (!display) return;
    XkbStateRec xkb{};
    if (XkbGetState(display, XkbUseCoreKbd, &xkb) != Success) return;
    hooks.lock_states((window_scroll_lock_presses.load() & 1) != 0,
                      (xkb.locked_mods & LockMask) != 0, (xkb.locked_mods & num_mask) != 0);
}

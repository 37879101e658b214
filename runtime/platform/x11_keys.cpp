// Keyboard events from the X event taps to the runtime's key entry points, and the lock keys.
//
// Two queues: tapped_keys, filled by the tap (any thread that reads freeglut's connection) and
// guarded by tap_mutex, which is never held across an Xlib call (the tap itself runs under
// Xlib's display lock, so the other order would deadlock); and pending_keys, main thread only,
// where each event gets the answer freeglut will give for it (XLookupString, as freeglut does)
// so that a callback can find its event. An event found by a callback, and every event before it
// that no callback will report, leaves the queue. pressed_byte remembers, per X keycode, the
// byte a press was reported with until its release.
#include "runtime/platform/x11_keys.h"
#include "runtime/input/key_callbacks.h"
#include "runtime/input/key_codes.h"

#include <GL/freeglut.h>
#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

struct tapped_key {
    bool press;
    unsigned keycode;
    unsigned state;
};

// What freeglut makes of an event: a character callback, a special-key callback, or nothing.
enum class report_kind { none, character, special };

struct pending_key {
    tapped_key key;
    report_kind kind;
    int32_t value; // the character byte or the freeglut special-key number
    KeySym keysym;
};

constexpr int tap_capacity = 512;
std::mutex tap_mutex;
tapped_key tapped_keys[tap_capacity];
int tapped_first = 0;
int tapped_count = 0;

// Main thread only from here on.
Display* key_display = nullptr;
KeyCode pause_keycode = 0;
KeyCode scroll_lock_keycode = 0;
constexpr int pending_capacity = tap_capacity;
pending_key pending_keys[pending_capacity];
int pending_count = 0;
int16_t pressed_byte[256];
// The code Pause/Break was pressed as, so its release matches whatever Ctrl did meanwhile.
int32_t pause_press_code = key_pause;

// Counted on the main thread, read by the timer thread's lock-key step.
std::atomic<uint32_t> scroll_lock_presses{0};
// Set once the window takes keys: until then (and in runs without a window) the lock keys stay
// as start-up left them.
std::atomic<bool> window_keyboard_ready{false};

int32_t special_for(KeySym keysym) {
    if (keysym >= XK_F1 && keysym <= XK_F12) return GLUT_KEY_F1 + int32_t(keysym - XK_F1);
    switch (keysym) {
    case XK_Left:
    case XK_KP_Left:
        return GLUT_KEY_LEFT;
    case XK_Up:
    case XK_KP_Up:
        return GLUT_KEY_UP;
    case XK_Right:
    case XK_KP_Right:
        return GLUT_KEY_RIGHT;
    case XK_Down:
    case XK_KP_Down:
        return GLUT_KEY_DOWN;
    case XK_Prior:
    case XK_KP_Prior:
        return GLUT_KEY_PAGE_UP;
    case XK_Next:
    case XK_KP_Next:
        return GLUT_KEY_PAGE_DOWN;
    case XK_Home:
    case XK_KP_Home:
        return GLUT_KEY_HOME;
    case XK_End:
    case XK_KP_End:
        return GLUT_KEY_END;
    case XK_Insert:
    case XK_KP_Insert:
        return GLUT_KEY_INSERT;
    case XK_Num_Lock:
        return GLUT_KEY_NUM_LOCK;
    case XK_KP_Begin:
        return GLUT_KEY_BEGIN;
    case XK_Delete:
    case XK_KP_Delete:
        return GLUT_KEY_DELETE;
    case XK_Shift_L:
        return GLUT_KEY_SHIFT_L;
    case XK_Shift_R:
        return GLUT_KEY_SHIFT_R;
    case XK_Control_L:
        return GLUT_KEY_CTRL_L;
    case XK_Control_R:
        return GLUT_KEY_CTRL_R;
    case XK_Alt_L:
        return GLUT_KEY_ALT_L;
    case XK_Alt_R:
        return GLUT_KEY_ALT_R;
    case XK_Super_L:
        return GLUT_KEY_SUPER_L;
    case XK_Super_R:
        return GLUT_KEY_SUPER_R;
    default:
        return 0;
    }
}

pending_key classify(const tapped_key& key) {
    pending_key p{key, report_kind::none, 0, NoSymbol};
    if (!key_display) return p;
    XKeyEvent event{};
    event.type = key.press ? KeyPress : KeyRelease;
    event.display = key_display;
    event.keycode = key.keycode;
    event.state = key.state;
    char text[8] = {};
    const int len = XLookupString(&event, text, sizeof text, &p.keysym, nullptr);
    if (len > 0) {
        p.kind = report_kind::character;
        p.value = uint8_t(text[0]);
    } else if (const int32_t special = special_for(p.keysym)) {
        p.kind = report_kind::special;
        p.value = special;
    }
    return p;
}

int32_t modifiers_of(unsigned state) {
    return ((state & ShiftMask) ? key_mod_shift : 0) | ((state & ControlMask) ? key_mod_ctrl : 0) |
           ((state & Mod1Mask) ? key_mod_alt : 0);
}

// Moves what the taps queued into pending_keys, classifying each event.
void collect_tapped() {
    tapped_key taken[tap_capacity];
    int count = 0;
    {
        const std::lock_guard<std::mutex> hold(tap_mutex);
        for (; count < tapped_count; ++count)
            taken[count] = tapped_keys[(tapped_first + count) % tap_capacity];
        tapped_first = 0;
        tapped_count = 0;
    }
    for (int i = 0; i < count; ++i) {
        if (pending_count == pending_capacity) {
            // Nothing claimed the oldest events for a whole queue's length: let them go.
            for (int k = 1; k < pending_count; ++k)
                pending_keys[k - 1] = pending_keys[k];
            --pending_count;
        }
        pending_keys[pending_count++] = classify(taken[i]);
    }
}

// An event that reaches no freeglut callback: the keys the runtime needs anyway.
void act_on_unreported(const pending_key& p) {
    const tapped_key& key = p.key;
    if (pause_keycode != 0 && key.keycode == pause_keycode) {
        if (key.press) pause_press_code = (key.state & ControlMask) ? key_break : key_pause;
        pause_break_hook(pause_press_code, key.press ? 1 : 0);
        return;
    }
    if (scroll_lock_keycode != 0 && key.keycode == scroll_lock_keycode) {
        if (key.press) scroll_lock_presses.fetch_add(1);
        return;
    }
    if (p.keysym == XK_ISO_Left_Tab) {
        // Shift+Tab: the key table gives it its own extended code.
        if (key.press) pressed_byte[key.keycode] = 9;
        character_key_event(9, key.press ? 1 : 0, modifiers_of(key.state));
    }
}

void drop_pending(int count) {
    for (int k = count; k < pending_count; ++k)
        pending_keys[k - count] = pending_keys[k];
    pending_count -= count;
}

// Finds the event a callback reports and takes it (with the unreported ones before it) off the
// queue. False when it is not there: the event was read in a way the taps did not see.
bool take_event(report_kind kind, int32_t value, bool press, tapped_key* out) {
    collect_tapped();
    int found = -1;
    for (int i = 0; i < pending_count && found < 0; ++i) {
        const pending_key& p = pending_keys[i];
        if (p.kind == kind && p.value == value && p.key.press == press) found = i;
    }
    if (found < 0) return false;
    for (int i = 0; i < found; ++i)
        if (pending_keys[i].kind == report_kind::none) act_on_unreported(pending_keys[i]);
    *out = pending_keys[found].key;
    drop_pending(found + 1);
    return true;
}

int32_t fallback_modifiers() {
    const int glut = glutGetModifiers();
    return ((glut & GLUT_ACTIVE_SHIFT) ? key_mod_shift : 0) |
           ((glut & GLUT_ACTIVE_CTRL) ? key_mod_ctrl : 0) |
           ((glut & GLUT_ACTIVE_ALT) ? key_mod_alt : 0);
}

void character_event(unsigned char byte, bool press) {
    tapped_key key{};
    int32_t reported = byte;
    int32_t modifiers = 0;
    if (take_event(report_kind::character, byte, press, &key)) {
        modifiers = modifiers_of(key.state);
        int16_t& remembered = pressed_byte[key.keycode & 0xFF];
        if (press) {
            remembered = byte;
        } else if (remembered >= 0) {
            // Shift let go before the key: the release still names the byte of the press.
            reported = remembered;
            remembered = -1;
        }
    } else {
        modifiers = fallback_modifiers();
    }
    character_key_event(reported, press ? 1 : 0, modifiers);
}

void special_event(int key, bool press) {
    tapped_key tapped{};
    take_event(report_kind::special, key, press, &tapped);
    special_key_event(key, press ? 1 : 0);
}

void on_key_down(unsigned char key, int, int) {
    character_event(key, true);
}
void on_key_up(unsigned char key, int, int) {
    character_event(key, false);
}
void on_special_down(int key, int, int) {
    special_event(key, true);
}
void on_special_up(int key, int, int) {
    special_event(key, false);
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

void keyboard_window_setup(Display* display) {
    key_display = display;
    for (int16_t& b : pressed_byte)
        b = -1;
    pause_keycode = XKeysymToKeycode(display, XK_Pause);
    scroll_lock_keycode = XKeysymToKeycode(display, XK_Scroll_Lock);
    // A held key then repeats as presses with a single release, as a PC keyboard does.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    glutKeyboardFunc(on_key_down);
    glutKeyboardUpFunc(on_key_up);
    glutSpecialFunc(on_special_down);
    glutSpecialUpFunc(on_special_up);
    window_keyboard_ready.store(true);
}

void key_tap_event(const XKeyEvent& event) {
    const std::lock_guard<std::mutex> hold(tap_mutex);
    if (tapped_count == tap_capacity) {
        tapped_first = (tapped_first + 1) % tap_capacity;
        --tapped_count;
    }
    tapped_keys[(tapped_first + tapped_count) % tap_capacity] = {event.type == KeyPress,
                                                                 event.keycode, event.state};
    ++tapped_count;
}

void key_taps_drain() {
    if (!key_display) return;
    collect_tapped();
    // Events no callback reports, ahead of any that still await theirs, act now: nothing later
    // in the order has been reported yet.
    int acted = 0;
    while (acted < pending_count && pending_keys[acted].kind == report_kind::none)
        act_on_unreported(pending_keys[acted++]);
    drop_pending(acted);
    // With Xlib's queue empty every event has been dispatched: what no callback claimed is done.
    if (pending_count == 0 || XEventsQueued(key_display, QueuedAlready) > 0) return;
    for (int i = 0; i < pending_count; ++i)
        if (pending_keys[i].kind == report_kind::none) act_on_unreported(pending_keys[i]);
    pending_count = 0;
}

keyboard_start_state x11_keyboard_start_state() {
    keyboard_start_state state{};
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
    if (!opened) {
        opened = true;
        display = open_own_display();
        if (display) num_mask = num_lock_mask(display);
    }
    if (!display) return;
    XkbStateRec xkb{};
    if (XkbGetState(display, XkbUseCoreKbd, &xkb) != Success) return;
    keyboard_sync_locks((scroll_lock_presses.load() & 1) != 0, (xkb.locked_mods & LockMask) != 0,
                        (xkb.locked_mods & num_mask) != 0);
}

// XTEST key and button events on a connection of the program thread's own, opened on first use.
#include "runtime/platform/x11_synth.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

Display* synth_display() {
    static bool tried = false;
    static Display* display = nullptr;
    if (!tried) {
        tried = true;
        display = XOpenDisplay(nullptr);
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (display != nullptr &&
            !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
            XCloseDisplay(display);
            display = nullptr;
        }
    }
    return display;
}

} // namespace

synth_level synth_key_level(uint32_t keysym) {
    Display* display = synth_display();
    if (display == nullptr) return synth_level::none;
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) return synth_level::none;
    if (XkbKeycodeToKeysym(display, code, 0, 0) == keysym) return synth_level::plain;
    if (XkbKeycodeToKeysym(display, code, 0, 1) == keysym) return synth_level::shifted;
    // Only reachable with AltGr or another group: not typed.
    return synth_level::none;
}

bool synth_key(uint32_t keysym, bool press) {
    Display* display = synth_display();
    if (display == nullptr) return false;
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0) return false;
    const bool sent = XTestFakeKeyEvent(display, code, press ? True : False, CurrentTime) != 0;
    XFlush(display);
    return sent;
}

void synth_flush() {
    if (Display* display = synth_display()) XSync(display, False);
}

bool synth_click(int32_t x, int32_t y) {
    Display* display = synth_display();
    if (display == nullptr) return false;
    bool sent = XTestFakeMotionEvent(display, DefaultScreen(display), x, y, CurrentTime) != 0;
    sent = XTestFakeButtonEvent(display, Button1, True, CurrentTime) != 0 && sent;
    sent = XTestFakeButtonEvent(display, Button1, False, CurrentTime) != 0 && sent;
    XSync(display, False);
    return sent;
}

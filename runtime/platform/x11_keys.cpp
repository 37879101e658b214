// Placeholder until the key taps are in: the window works, keys reach nothing.
#include "runtime/platform/x11_keys.h"

void keyboard_window_setup(Display*) {}
void key_tap_event(const XKeyEvent&) {}
void key_taps_drain() {}

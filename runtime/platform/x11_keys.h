// The key side of the X11 window layer: what the event taps saw of the keyboard, turned on the
// main thread into window key events (window_keys.h) and handed up through the installed hooks,
// and the lock keys read from the X server.
//
// key_tap_event runs inside Xlib's wire-to-event converter, on whichever thread reads the
// connection: it only copies the event into a queue and makes no Xlib call. key_taps_drain runs
// on the main thread between passes of the event loop: it resolves each copied event in order
// (the character through the input method, so dead keys compose as on the desktop; named keys by
// their key symbol; each release as whatever its press was resolved to) and then hands up what
// the program has room for. freeglut's own keyboard callbacks are not used: every key event is
// seen exactly once, here. keyboard_window_setup runs once on the main thread after the window
// exists.
#pragma once

#include "runtime/platform/window_keys.h"

#include <X11/Xlib.h>

#include <cstdint>

void keyboard_window_setup(Display* display, Window window);
void key_tap_event(const XKeyEvent& event);
void key_taps_drain();
// How long the event loop may sleep before key_taps_drain must run again: keys waiting for room
// in the program's buffer are offered again every few milliseconds; -1 when none waits.
int64_t key_taps_retry_ms();

// Start-up: the lock states and the modifier keys held right now, read on a connection of its
// own; all off when no display can be opened.
window_keyboard_state x11_keyboard_start_state();
// The timer thread's lock-key step: Caps Lock and Num Lock as the X server has them locked,
// Scroll Lock as counted from its presses in the window, reported through the lock_states hook.
// Opens a connection of its own on first use; does nothing before the window takes keys or
// without a display.
void lock_keys_step();

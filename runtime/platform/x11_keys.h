// The key side of the window layer: what the X event taps saw of the keyboard, carried to the
// main thread and turned into calls of the keyboard entry points (key_callbacks.h), and the lock
// keys read from the X server.
//
// key_tap_event runs inside Xlib's wire-to-event converter, on whichever thread reads the
// connection: it only copies the event into a queue and makes no Xlib call. freeglut's keyboard
// callbacks then find their own event in that queue (freeglut dispatches in the order the taps
// saw), so each key is reported with the Shift, Ctrl and Alt state of its own event and each
// release with the byte its press got. Events freeglut reports to no callback (Pause, Break,
// Shift+Tab pressed, Scroll Lock) are acted on here, in their place in the order. key_taps_drain
// runs on the main thread between passes of the event loop and clears what was dispatched.
// keyboard_window_setup runs once on the main thread after the window exists.
#pragma once

#include "runtime/input/key_events.h"

#include <X11/Xlib.h>

void keyboard_window_setup(Display* display);
void key_tap_event(const XKeyEvent& event);
void key_taps_drain();

// Start-up: the lock states and the modifier keys held right now, read on a connection of its
// own; all off when no display can be opened.
keyboard_start_state x11_keyboard_start_state();
// The timer thread's lock-key step: Caps Lock and Num Lock as the X server has them locked,
// Scroll Lock as counted from its presses in the window (X keeps no Scroll Lock state of its own
// under Xvfb). Opens a connection of its own on first use; does nothing before the window takes
// keys or without a display.
void lock_keys_step();

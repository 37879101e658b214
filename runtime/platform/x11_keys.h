// The key side of the window layer: what the X event taps saw of the keyboard, carried to the
// main thread and turned into calls of the keyboard entry points (key_callbacks.h).
//
// key_tap_event runs inside Xlib's wire-to-event converter, on whichever thread reads the
// connection: it only copies the event into a queue and makes no Xlib call. key_taps_drain runs on
// the main thread before freeglut dispatches what it read, so the modifiers and the press codes
// it records are in place when freeglut's keyboard callbacks run. keyboard_window_setup runs once on
// the main thread after the window exists.
#pragma once

#include <X11/Xlib.h>

void keyboard_window_setup(Display* display);
void key_tap_event(const XKeyEvent& event);
void key_taps_drain();

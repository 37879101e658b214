// The X11 side of the window: thread support for Xlib, the event taps (keys on the top-level
// window's connection, expose and destruction on freeglut's), the close button, the X error
// handler and the wait for the next event of the main loop.
//
// freeglut offers no hook for raw key events, for a close button that keeps the window, or for
// a redraw after the window was uncovered. The taps provide them: Xlib runs a tap exactly once
// per event, when it reads the event off the socket and before freeglut sees it. A tap makes no
// Xlib call; it records what it saw in atomics or hands it to the keyboard queue. The close
// button is swallowed there and becomes close_hook(); the window stays until the process ends.
// A window destroyed from outside also calls close_hook(); from then on the errors X reports for
// the missing window are expected and ignored, and nothing draws into it any more.
#pragma once

#include <X11/Xlib.h>

#include <atomic>
#include <cstdint>

// WM_CLASS name and class of the window; it also carries _NET_WM_PID, so tests find it by process.
constexpr const char* window_class = "rt_window";

// What the window layer reports to the layers above, which install the hooks before the window
// exists. Both may run on whichever thread reads the connection (inside an event tap), so they
// must only set flags.
struct window_layer_hooks {
    void (*close)();  // the close button, or the window destroyed from outside
    void (*expose)(); // the window must be drawn again even without a new frame
};
void window_layer_set_hooks(const window_layer_hooks& hooks);

// Must run before any other Xlib call of the process (first thing in the process entry).
void window_layer_init_threads();
// Opens a connection of its own to the display named by $DISPLAY and keeps it until
// window_display_release; false when the display cannot be opened (after about a second of
// retries, see x11_connection.h). While it is held the X server
// always has a client: a server that resets when its last client leaves (Xvfb does) drops
// connections made during the reset, and start-up opens and closes short-lived connections
// before freeglut opens its own.
bool window_display_hold();
void window_display_release();
// The held connection (null when none is held); the top-level window is made on it and keeps it.
Display* window_display_held();
// Installs the taps and the error handler for freeglut's connection and window (main thread,
// once, right after the window was created).
void window_layer_attach(Display* display, Window window);
// Set once the window was destroyed by someone else; no drawing or window call follows.
extern std::atomic<uint32_t> window_destroyed;
// Installs the key taps on the connection of the window that gets the keys (main thread, before
// the window is mapped).
void window_layer_tap_keys(Display* display);
// The close button was pressed on the window (the top-level window's connection reports it).
void window_close_pressed();
// Marks the window gone and asks the runtime to close (freeglut's close callback, as backstop).
void window_destroyed_from_outside();
// Flushes the connection and waits until an event is readable, window_wake was called or
// timeout_ms passed; returns whether window_wake was called since the last wait (the wake is then
// taken). Without a window it waits for the wake alone.
bool window_wait_for_events(int64_t timeout_ms);
// Ends the main loop's current or next wait at once (any thread): a frame is ready to be drawn.
void window_wake();

// The window layer's device side as the layers above see it: raw relative mouse movement and
// every key going down or up as a scan code, reported through hooks the input layer installs at
// start-up (before any thread reads them), and the mouse pointer's shape.
//
// Raw movement comes from the X server's raw-motion events, read on a connection of the window
// layer's own that selects nothing else: no key events from outside the window, no grab. It is
// switched on by the first movement over the window and drained on the main thread.
#pragma once

#include <cstdint>

struct window_device_hooks {
    // Relative movement of the pointing device, never (0, 0).
    int32_t (*raw_motion)(int32_t dx, int32_t dy);
    // A key of the window went down (true) or up: its set-1 scan code, 0x100 for extended keys.
    void (*device_key)(bool key_down, int32_t scan_code);
};

void window_device_hooks_install(const window_device_hooks& hooks);
const window_device_hooks& window_device_hooks_installed();

// Main thread: starts reading raw movement (once; later calls do nothing). False when the server
// offers no raw motion.
bool raw_motion_enable();
// Main thread: hands up the raw movement read since the last call.
void raw_motion_drain();
// The connection raw movement arrives on, for the event loop's wait; -1 while there is none.
int raw_motion_descriptor();
// Whether raw movement is being read (tests).
bool raw_motion_enabled();

// Pointer shapes by freeglut's cursor numbers; none hides the pointer.
constexpr int32_t pointer_shape_none = 101;

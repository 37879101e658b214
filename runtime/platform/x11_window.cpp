// Event taps, close handling and the X error handler for freeglut's connection.
//
// A tap is installed with XESetWireToEvent and chains to the converter it replaced, so Xlib's
// own conversion (and any other tap) still runs. Returning False from a tap drops the event
// before it reaches Xlib's queue: that is how the close button is swallowed. The error handler
// is process-wide (message boxes open connections of their own), so it only judges errors on
// freeglut's connection and passes everything else on to the handler it replaced.
#include "runtime/platform/x11_window.h"
#include "runtime/platform/window_devices.h"
#include "runtime/platform/x11_connection.h"
#include "runtime/platform/x11_keys.h"
#include "runtime/platform/x11_top_window.h"

#include <X11/Xatom.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

std::atomic<uint32_t> window_destroyed{0};

namespace {

void no_hook() {}
window_layer_hooks hooks{no_hook, no_hook};

using wire_converter = Bool (*)(Display*, XEvent*, xEvent*);
using error_handler = int (*)(Display*, XErrorEvent*);

Display* held_display = nullptr;
Display* tapped_display = nullptr;
Window tapped_window = 0;
Atom wm_protocols_atom = 0;
Atom wm_delete_window_atom = 0;
int glx_first_error = -1;
error_handler previous_error_handler = nullptr;
wire_converter previous_converter[LASTEvent] = {};

Bool convert(Display* display, XEvent* out, xEvent* wire) {
    const int type = wire->u.u.type & 0x7F;
    wire_converter previous = previous_converter[type];
    return previous ? previous(display, out, wire) : False;
}

Bool key_tap(Display* display, XEvent* out, xEvent* wire) {
    const Bool keep = convert(display, out, wire);
    if (keep) key_tap_event(out->xkey);
    return keep;
}

Bool client_message_tap(Display* display, XEvent* out, xEvent* wire) {
    const Bool keep = convert(display, out, wire);
    if (!keep) return keep;
    const XClientMessageEvent& message = out->xclient;
    if (message.window == tapped_window && message.message_type == wm_protocols_atom &&
        message.format == 32 && Atom(message.data.l[0]) == wm_delete_window_atom) {
        hooks.close();
        return False; // freeglut never sees it, so it neither destroys the window nor exits
    }
    return keep;
}

Bool expose_tap(Display* display, XEvent* out, xEvent* wire) {
    const Bool keep = convert(display, out, wire);
    // Nothing keeps the picture of a covered window: draw again even without a new frame.
    if (keep && out->xexpose.window == tapped_window) hooks.expose();
    return keep;
}

Bool destroy_tap(Display* display, XEvent* out, xEvent* wire) {
    const Bool keep = convert(display, out, wire);
    if (keep && out->xdestroywindow.window == tapped_window) window_destroyed_from_outside();
    return keep;
}

void install_tap(Display* display, int type, wire_converter tap) {
    previous_converter[type] = XESetWireToEvent(display, type, tap);
}

// Errors that name a drawable which no longer exists: the core ones and GLX's own.
bool drawable_gone_error(const XErrorEvent& error) {
    if (error.error_code == BadWindow || error.error_code == BadDrawable) return true;
    if (glx_first_error < 0) return false;
    const int glx = error.error_code - glx_first_error;
    constexpr int glx_bad_drawable = 2;
    constexpr int glx_bad_current_window = 5;
    constexpr int glx_bad_current_drawable = 11;
    constexpr int glx_bad_window = 12;
    return glx == glx_bad_drawable || glx == glx_bad_current_window ||
           glx == glx_bad_current_drawable || glx == glx_bad_window;
}

int window_error_handler(Display* display, XErrorEvent* error) {
    const bool ours = display == tapped_display || display == top_window_display();
    if (ours && drawable_gone_error(*error)) {
        // The window itself missing means it was destroyed from outside, even when its
        // DestroyNotify has not been read yet.
        if (error->resourceid == tapped_window || error->resourceid == top_window_handle())
            window_destroyed_from_outside();
        if (window_destroyed.load() != 0) return 0;
    }
    return previous_error_handler ? previous_error_handler(display, error) : 0;
}

} // namespace

void window_layer_set_hooks(const window_layer_hooks& installed) {
    hooks.close = installed.close ? installed.close : no_hook;
    hooks.expose = installed.expose ? installed.expose : no_hook;
}

void window_layer_init_threads() {
    XInitThreads();
}

bool window_display_hold() {
    if (!held_display) held_display = x11_open_display_retrying();
    return held_display != nullptr;
}

Display* window_display_held() {
    return held_display;
}

void window_display_release() {
    if (held_display) XCloseDisplay(held_display);
    held_display = nullptr;
}

void window_layer_attach(Display* display, Window window) {
    tapped_display = display;
    tapped_window = window;
    wm_protocols_atom = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window_atom = XInternAtom(display, "WM_DELETE_WINDOW", False);
    int opcode = 0;
    int first_event = 0;
    int first_error = 0;
    if (XQueryExtension(display, "GLX", &opcode, &first_event, &first_error))
        glx_first_error = first_error;
    previous_error_handler = XSetErrorHandler(window_error_handler);
    install_tap(display, ClientMessage, client_message_tap);
    install_tap(display, Expose, expose_tap);
    install_tap(display, DestroyNotify, destroy_tap);
}

void window_layer_tap_keys(Display* display) {
    install_tap(display, KeyPress, key_tap);
    install_tap(display, KeyRelease, key_tap);
}

void window_close_pressed() {
    hooks.close();
}

void window_destroyed_from_outside() {
    window_destroyed.store(1);
    hooks.close();
}

namespace {

// The main loop's wake: an eventfd that poll watches beside the X connection. Made on first use
// (thread-safe static); -1 when the system has none, and then the loop wakes on its timeout.
int wake_descriptor() {
    static const int descriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    return descriptor;
}

// Reads the wake's count back to zero; whether it was signalled.
bool take_wake() {
    uint64_t count = 0;
    return wake_descriptor() >= 0 && read(wake_descriptor(), &count, sizeof count) == sizeof count;
}

} // namespace

void window_wake() {
    const uint64_t one = 1;
    if (wake_descriptor() >= 0 && write(wake_descriptor(), &one, sizeof one) < 0) {
        // The counter is full (never in practice): a wake is already pending.
    }
}

bool window_wait_for_events(int64_t timeout_ms) {
    Display* display = tapped_display;
    if (display) {
        XFlush(display);
        if (XEventsQueued(display, QueuedAlready) > 0) return take_wake();
    }
    // The top-level window's connection: its keys, close button and resizes.
    Display* top = top_window_display();
    if (top) {
        XFlush(top);
        if (XEventsQueued(top, QueuedAlready) > 0) return take_wake();
    }
    pollfd watch[4] = {};
    nfds_t count = 0;
    const bool wake_watched = wake_descriptor() >= 0;
    if (wake_watched) watch[count++] = {wake_descriptor(), POLLIN, 0};
    if (display) watch[count++] = {ConnectionNumber(display), POLLIN, 0};
    if (top) watch[count++] = {ConnectionNumber(top), POLLIN, 0};
    // Raw mouse movement arrives on a connection of its own; it is drained in the next pass.
    if (raw_motion_descriptor() >= 0) watch[count++] = {raw_motion_descriptor(), POLLIN, 0};
    // At least 1 ms: a tick that is due by our clock may be a millisecond away by freeglut's.
    const int wait_ms = timeout_ms < 1 ? 1 : timeout_ms > 1000 ? 1000 : int(timeout_ms);
    // Idle ticks end here by timeout: the wake is read only when poll saw it.
    if (poll(watch, count, wait_ms) <= 0 || !wake_watched || (watch[0].revents & POLLIN) == 0)
        return false;
    return take_wake();
}

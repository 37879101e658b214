// Raw relative mouse movement through XInput 2 on a private connection.
//
// Only XI_RawMotion of the master pointers is selected on the root window: raw events reach a
// client whichever window the pointer is over, without a grab, and the connection never sees a
// key. Raw values are fractional on some devices; the fraction left over is carried into the next
// event, so slow movements add up instead of vanishing. The connection and the carried fractions
// are the main thread's; the hooks table is written once at start-up.
#include "runtime/platform/window_devices.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <cmath>
#include <cstdlib>

namespace {

int32_t no_raw_motion(int32_t, int32_t) {
    return 0;
}
void no_device_key(bool, int32_t) {}
window_device_hooks hooks{no_raw_motion, no_device_key};

Display* raw_display = nullptr;
int xi_opcode = -1;
bool tried = false;
double carried_x = 0.0;
double carried_y = 0.0;

bool open_raw_connection() {
    const char* name = getenv("DISPLAY");
    if (!name || !*name) return false;
    raw_display = XOpenDisplay(nullptr);
    if (!raw_display) return false;
    int first_event = 0;
    int first_error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(raw_display, "XInputExtension", &xi_opcode, &first_event, &first_error) ||
        XIQueryVersion(raw_display, &major, &minor) != Success) {
        XCloseDisplay(raw_display);
        raw_display = nullptr;
        return false;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    XISelectEvents(raw_display, DefaultRootWindow(raw_display), &mask, 1);
    XFlush(raw_display);
    return true;
}

// The raw x and y of one event: valuators 0 and 1, each only when the event carries it.
void raw_deltas(const XIRawEvent& raw, double* dx, double* dy) {
    const double* value = raw.raw_values;
    for (int i = 0; i < raw.valuators.mask_len * 8 && i < 2; ++i) {
        if (!XIMaskIsSet(raw.valuators.mask, i)) continue;
        if (i == 0) *dx = *value;
        if (i == 1) *dy = *value;
        ++value;
    }
}

int32_t whole_part(double* carried) {
    const double whole = std::trunc(*carried);
    *carried -= whole;
    if (whole > 2147483647.0) return 2147483647;
    if (whole < -2147483647.0) return -2147483647;
    return int32_t(whole);
}

} // namespace

void window_device_hooks_install(const window_device_hooks& installed) {
    hooks.raw_motion = installed.raw_motion ? installed.raw_motion : no_raw_motion;
    hooks.device_key = installed.device_key ? installed.device_key : no_device_key;
}

const window_device_hooks& window_device_hooks_installed() {
    return hooks;
}

bool raw_motion_enable() {
    if (!tried) {
        tried = true;
        open_raw_connection();
    }
    return raw_display != nullptr;
}

bool raw_motion_enabled() {
    return raw_display != nullptr;
}

int raw_motion_descriptor() {
    return raw_display ? ConnectionNumber(raw_display) : -1;
}

void raw_motion_drain() {
    if (!raw_display) return;
    while (XPending(raw_display) > 0) {
        XEvent event;
        XNextEvent(raw_display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != xi_opcode) continue;
        if (!XGetEventData(raw_display, cookie)) continue;
        if (cookie->evtype == XI_RawMotion) {
            double dx = 0.0;
            double dy = 0.0;
            raw_deltas(*static_cast<const XIRawEvent*>(cookie->data), &dx, &dy);
            if (std::isfinite(dx)) carried_x += dx;
            if (std::isfinite(dy)) carried_y += dy;
            const int32_t x = whole_part(&carried_x);
            const int32_t y = whole_part(&carried_y);
            if (x != 0 || y != 0) hooks.raw_motion(x, y);
        }
        XFreeEventData(raw_display, cookie);
    }
}

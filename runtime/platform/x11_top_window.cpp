// The top-level window and the adoption of freeglut's window as its child (see
// x11_top_window.h).
//
// freeglut has no call that makes its window inside another, so XCreateWindow is wrapped: the
// executable's definition takes the place of Xlib's for every library of the process, and it
// passes each call on unchanged except the one top-level creation it was asked to redirect (on the
// main thread, between top_window_adopt_next(true) and (false)). That creation gets this window as
// its parent and loses its background, so mapping it does not blank the frame already shown.
#include "runtime/platform/x11_top_window.h"
#include "runtime/platform/x11_keys.h"
#include "runtime/platform/x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

void no_resize(int32_t, int32_t) {}
void no_expose() {}
void no_button(int32_t, bool, int32_t, int32_t) {}
void no_move(int32_t, int32_t) {}
top_window_hooks hooks{no_resize, no_expose, no_button, no_move};

// Main thread only.
Display* display = nullptr;
Window window = 0;
GC gc = nullptr;
Visual* visual = nullptr;
int depth = 0;
bool can_put = false;
int32_t width = 0;
int32_t height = 0;
Window child = 0;
Display* child_display = nullptr;
GC child_gc = nullptr;
bool child_can_put = false;
Atom wm_protocols = 0;
Atom wm_delete_window = 0;
bool full_screen = false;
int32_t before_full_x = 0;
int32_t before_full_y = 0;

// Set and read on the main thread; the id lets the wrapper ignore other threads' windows.
std::atomic<bool> adopt_next{false};
std::atomic<std::thread::id> adopting_thread{};

using create_window_fn = Window (*)(Display*, Window, int, int, unsigned, unsigned, unsigned, int,
                                    unsigned, Visual*, unsigned long, XSetWindowAttributes*);

create_window_fn real_create_window() {
    static const create_window_fn real =
        reinterpret_cast<create_window_fn>(dlsym(RTLD_NEXT, "XCreateWindow"));
    return real;
}

void label(Window w) {
    XClassHint hint{};
    hint.res_name = const_cast<char*>(window_class);
    hint.res_class = const_cast<char*>(window_class);
    XSetClassHint(display, w, &hint);
    const long pid = long(getpid());
    XChangeProperty(display, w, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
}

// A window manager that can make a window full screen says so on the root window.
bool manager_does_full_screen() {
    const Window root = DefaultRootWindow(display);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False),
                           0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) != Success ||
        count == 0) {
        if (data) XFree(data);
        return false;
    }
    XFree(data);
    data = nullptr;
    const Atom wanted = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    bool found = false;
    if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), 0, 4096,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

void ask_manager_full_screen(bool on) {
    XEvent message{};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = on ? 1 : 0; // add / remove
    message.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    message.xclient.data.l[3] = 1; // from an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &message);
}

// Left, right, top, bottom decoration sizes the window manager reports; 0 without one.
void frame_extents(long extents[4]) {
    extents[0] = extents[1] = extents[2] = extents[3] = 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                           False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && count == 4 && format == 32)
        memcpy(extents, data, sizeof(long) * 4);
    if (data) XFree(data);
}

void client_origin(int32_t& x, int32_t& y) {
    int rx = 0;
    int ry = 0;
    Window ignored = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &rx, &ry, &ignored);
    x = rx;
    y = ry;
}

// The outer corner of the window with its frame, as the window manager placed it.
void frame_origin(int32_t& x, int32_t& y) {
    x = 0;
    y = 0;
    if (!display) return;
    client_origin(x, y);
    long extents[4];
    frame_extents(extents);
    x -= int32_t(extents[0]);
    y -= int32_t(extents[2]);
}

void handle(const XEvent& event) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        // Read by the key tap as they came off the connection. What the input method puts
        // back into the queue (its composed result, keycode 0) is not read again here.
        break;
    case ClientMessage:
        if (event.xclient.window == window && event.xclient.message_type == wm_protocols &&
            event.xclient.format == 32 && Atom(event.xclient.data.l[0]) == wm_delete_window)
            window_close_pressed();
        break;
    case Expose:
        if (event.xexpose.window == window && child == 0 && event.xexpose.count == 0)
            hooks.exposed();
        break;
    // Pointer events reach this window only where nothing covers it: before the child joined,
    // even when read after it (the driver's load holds the loop up meanwhile).
    case ButtonPress:
    case ButtonRelease:
        if (event.xbutton.window == window)
            hooks.button(int32_t(event.xbutton.button), event.type == ButtonPress, event.xbutton.x,
                         event.xbutton.y);
        break;
    case MotionNotify:
        if (event.xmotion.window == window) hooks.moved(event.xmotion.x, event.xmotion.y);
        break;
    case ConfigureNotify:
        if (event.xconfigure.window != window) break;
        if (event.xconfigure.width == width && event.xconfigure.height == height) break;
        width = event.xconfigure.width;
        height = event.xconfigure.height;
        if (child != 0)
            XResizeWindow(display, child, unsigned(width), unsigned(height));
        else
            hooks.resized(width, height);
        break;
    case DestroyNotify:
        if (event.xdestroywindow.window == window) window_destroyed_from_outside();
        break;
    default:
        break;
    }
}

bool takes_frames(const Visual* v, int d) {
    return v && v->c_class == TrueColor && (d == 24 || d == 32) && v->red_mask == 0xFF0000 &&
           v->green_mask == 0xFF00 && v->blue_mask == 0xFF;
}

void put(Window target, GC target_gc, Visual* target_visual, int target_depth,
         const uint32_t* pixels, int32_t w, int32_t first_row, int32_t rows) {
    XImage* image = XCreateImage(display, target_visual, unsigned(target_depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(const_cast<uint32_t*>(pixels)),
                                 unsigned(w), unsigned(first_row + rows), 32, w * 4);
    if (!image) return;
    image->byte_order = LSBFirst;
    XPutImage(display, target, target_gc, image, 0, first_row, 0, first_row, unsigned(w),
              unsigned(rows));
    image->data = nullptr; // the frame's pixels stay the frame ring's
    XDestroyImage(image);
}

} // namespace

extern "C" Window XCreateWindow(Display* on, Window parent, int x, int y, unsigned w, unsigned h,
                                unsigned border, int window_depth, unsigned window_class_kind,
                                Visual* window_visual, unsigned long mask,
                                XSetWindowAttributes* attributes) {
    const create_window_fn real = real_create_window();
    if (!real) return 0;
    if (adopt_next.load() && window != 0 && std::this_thread::get_id() == adopting_thread.load() &&
        parent == DefaultRootWindow(on)) {
        adopt_next.store(false);
        XSetWindowAttributes changed{};
        if (attributes) changed = *attributes;
        changed.background_pixmap = None;
        mask = (mask & ~CWBackPixel) | CWBackPixmap;
        return real(on, window, 0, 0, w, h, 0, window_depth, window_class_kind, window_visual, mask,
                    &changed);
    }
    return real(on, parent, x, y, w, h, border, window_depth, window_class_kind, window_visual,
                mask, attributes);
}

void top_window_set_hooks(const top_window_hooks& installed) {
    hooks.resized = installed.resized ? installed.resized : no_resize;
    hooks.exposed = installed.exposed ? installed.exposed : no_expose;
    hooks.button = installed.button ? installed.button : no_button;
    hooks.moved = installed.moved ? installed.moved : no_move;
}

void top_window_create(Display* on, int32_t w, int32_t h, const char* title, bool hidden) {
    display = on;
    const int screen = DefaultScreen(display);
    visual = DefaultVisual(display, screen);
    depth = DefaultDepth(display, screen);
    can_put = takes_frames(visual, depth);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ExposureMask | StructureNotifyMask |
                            FocusChangeMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask;
    width = w;
    height = h;
    window = XCreateWindow(display, DefaultRootWindow(display), 0, 0, unsigned(w), unsigned(h), 0,
                           CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                           &attributes);
    label(window);
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window, &wm_delete_window, 1);
    XWMHints wm_hints{};
    wm_hints.flags = InputHint | StateHint;
    wm_hints.input = True;
    wm_hints.initial_state = NormalState;
    XSetWMHints(display, window, &wm_hints);
    top_window_set_title(title);
    gc = XCreateGC(display, window, 0, nullptr);
    window_layer_tap_keys(display);
    if (!hidden) XMapWindow(display, window);
    XFlush(display);
}

Display* top_window_display() {
    return display;
}

Window top_window_handle() {
    return window;
}

bool top_window_can_put() {
    return can_put && window != 0;
}

void top_window_put(const uint32_t* pixels, int32_t w, int32_t h) {
    if (!top_window_can_put() || window_destroyed.load() != 0 || w <= 0 || h <= 0) return;
    put(window, gc, visual, depth, pixels, w, 0, h);
    if (w < width) XClearArea(display, window, w, 0, unsigned(width - w), 0, False);
    if (h < height) XClearArea(display, window, 0, h, unsigned(w), 0, False);
    XFlush(display);
}

bool top_window_child_can_put() {
    return child_can_put && window_destroyed.load() == 0;
}

void top_window_put_child_rows(const uint32_t* pixels, int32_t w, int32_t first_row, int32_t rows) {
    if (!top_window_child_can_put() || w <= 0 || rows <= 0 || first_row < 0) return;
    put(child, child_gc, visual, depth, pixels, w, first_row, rows);
    XSync(display, False);
}

void top_window_sync_child() {
    if (child_display) XSync(child_display, False);
}

void top_window_drain() {
    if (!display) return;
    while (XPending(display) > 0) {
        XEvent event{};
        XNextEvent(display, &event);
        handle(event);
    }
}

int top_window_descriptor() {
    return display ? ConnectionNumber(display) : -1;
}

void top_window_adopt_next(bool on) {
    adopting_thread.store(std::this_thread::get_id());
    adopt_next.store(on);
}

void top_window_attach_child(Display* made_on, Window made) {
    child = made;
    child_display = made_on;
    // Keys left to propagate to the top-level window, where they are read wherever the pointer is.
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(child_display, made, &attributes)) {
        XSelectInput(child_display, made,
                     attributes.your_event_mask & ~(KeyPressMask | KeyReleaseMask));
        // The GL visual may be another of the same depth: what counts is that its pixels are
        // laid out as the default visual's.
        child_can_put = can_put && attributes.depth == depth &&
                        takes_frames(attributes.visual, attributes.depth);
        if (child_can_put) child_gc = XCreateGC(display, made, 0, nullptr);
    }
    // Searches by process find the top-level window alone.
    XDeleteProperty(child_display, made, XInternAtom(child_display, "_NET_WM_PID", False));
    XFlush(child_display);
    // The window may have changed size while the child was being made.
    XResizeWindow(display, child, unsigned(width), unsigned(height));
    XFlush(display);
}

bool top_window_has_child() {
    return child != 0;
}

void top_window_resize(int32_t w, int32_t h) {
    if (!display || w <= 0 || h <= 0) return;
    if (full_screen) top_window_full_screen(false);
    XResizeWindow(display, window, unsigned(w), unsigned(h));
    XFlush(display);
}

void top_window_full_screen(bool on) {
    if (!display || on == full_screen) return;
    full_screen = on;
    if (manager_does_full_screen()) {
        ask_manager_full_screen(on);
    } else if (on) {
        // Without a window manager the window simply covers the screen.
        client_origin(before_full_x, before_full_y);
        const int screen = DefaultScreen(display);
        XMoveResizeWindow(display, window, 0, 0, unsigned(DisplayWidth(display, screen)),
                          unsigned(DisplayHeight(display, screen)));
    } else {
        XMoveWindow(display, window, before_full_x, before_full_y);
    }
    XFlush(display);
}

void top_window_set_title(const char* title) {
    if (!display) return;
    char* text = const_cast<char*>(title ? title : "Untitled");
    XTextProperty property{};
    if (XStringListToTextProperty(&text, 1, &property) == 0) return;
    XSetWMName(display, window, &property);
    XSetWMIconName(display, window, &property);
    XFree(property.value);
    XFlush(display);
}

void top_window_move(int32_t x, int32_t y) {
    if (!display) return;
    XMoveWindow(display, window, x, y);
    XFlush(display);
}

void top_window_centre() {
    if (!display) return;
    const int screen = DefaultScreen(display);
    top_window_move((DisplayWidth(display, screen) - width) / 2,
                    (DisplayHeight(display, screen) - height) / 2);
}

void top_window_show(bool shown) {
    if (!display) return;
    if (shown)
        XMapWindow(display, window);
    else
        XWithdrawWindow(display, window, DefaultScreen(display));
    XFlush(display);
}

int32_t top_window_x() {
    int32_t x = 0;
    int32_t y = 0;
    frame_origin(x, y);
    return x;
}

int32_t top_window_y() {
    int32_t x = 0;
    int32_t y = 0;
    frame_origin(x, y);
    return y;
}

// Finding a program's top-level window from outside, as a test sees it: by the process id the
// window carries in _NET_WM_PID. Only direct children of the root are looked at, so a program's
// inner windows never count.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/types.h>

// The first top-level window whose _NET_WM_PID passes the test; its owner in *owner.
template <class Test> Window window_owned(Display* d, Test owner_fits, pid_t* owner = nullptr) {
    const Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
    if (pid_atom == None) return 0;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(d, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1 && format == 32) {
            const pid_t pid = pid_t(*reinterpret_cast<long*>(data));
            if (owner_fits(pid)) {
                found = children[i];
                if (owner) *owner = pid;
            }
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

inline Window window_of_pid(Display* d, pid_t pid) {
    return window_owned(d, [pid](pid_t owner) { return owner == pid; });
}

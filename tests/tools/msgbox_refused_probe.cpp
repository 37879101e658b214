// Shows one message box while the X server refuses one of the resources a box is made of, and
// prints the result (0: no box could be shown).
//
// Usage: msgbox_refused_probe gc|bitmap TEXT TITLE
// gc: every XCreateGC gives no GC, except the root window's that opening the display makes;
// bitmap: every XCreateBitmapFromData gives no pixmap. The refusal is made here, in front of
// libX11, the way a client out of memory would see it.
#include "runtime/platform/message_box.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

namespace {

const char* refused = "";

template <typename F> F real_function(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" GC XCreateGC(Display* display, Drawable drawable, unsigned long mask,
                        XGCValues* values) {
    const bool root = drawable == RootWindow(display, DefaultScreen(display));
    if (!root && strcmp(refused, "gc") == 0) return nullptr;
    static const auto real =
        real_function<GC (*)(Display*, Drawable, unsigned long, XGCValues*)>("XCreateGC");
    return real(display, drawable, mask, values);
}

extern "C" Pixmap XCreateBitmapFromData(Display* display, Drawable drawable, const char* data,
                                        unsigned int width, unsigned int height) {
    if (strcmp(refused, "bitmap") == 0) return None;
    static const auto real =
        real_function<Pixmap (*)(Display*, Drawable, const char*, unsigned int, unsigned int)>(
            "XCreateBitmapFromData");
    return real(display, drawable, data, width, height);
}

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: msgbox_refused_probe gc|bitmap TEXT TITLE\n");
        return 2;
    }
    refused = argv[1];
    printf("%d\n", platform_message_box(argv[2], argv[3], true));
    return 0;
}

// Reads chosen pixels of a window, named in the coordinates of the frame the window shows.
//
// Usage: window_pixels WINDOW_ID FRAME_WIDTH FRAME_HEIGHT X,Y [X,Y ...]
// Prints "size W H" (the window's size), then "X,Y RRGGBB" for each point: the colour at the
// centre of the window area frame pixel (X, Y) covers when the frame fills the window. The window
// must lie on the screen (move it first). Exit status 1 when the display or the window cannot be
// read, 2 for bad usage.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tools/x11_channel.h"

#include <cstdio>
#include <cstdlib>

namespace {

int x_error = 0;
int note_error(Display*, XErrorEvent* e) {
    x_error = e->error_code;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: window_pixels WINDOW_ID FRAME_WIDTH FRAME_HEIGHT X,Y [X,Y ...]\n");
        return 2;
    }
    const Window window = strtoul(argv[1], nullptr, 0);
    const int frame_w = atoi(argv[2]), frame_h = atoi(argv[3]);
    if (frame_w <= 0 || frame_h <= 0) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XSetErrorHandler(note_error);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    XSync(display, False);
    if (!image || x_error != 0) return 1;
    printf("size %d %d\n", a.width, a.height);
    for (int i = 4; i < argc; i++) {
        int x = 0, y = 0;
        if (sscanf(argv[i], "%d,%d", &x, &y) != 2) return 2;
        const int wx = int((x + 0.5) * a.width / frame_w), wy = int((y + 0.5) * a.height / frame_h);
        unsigned rgb = 0;
        if (wx >= 0 && wy >= 0 && wx < a.width && wy < a.height) {
            const unsigned long p = XGetPixel(image, wx, wy);
            rgb = x11_channel(p, image->red_mask) << 16 | x11_channel(p, image->green_mask) << 8 |
                  x11_channel(p, image->blue_mask);
        }
        printf("%d,%d %06X\n", x, y, rgb);
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}

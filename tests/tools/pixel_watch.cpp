// Watches a rectangle of a window's pixels and reports every change, for measuring how often the
// picture changes (a blinking cursor) without the cost of reading the whole screen each time.
//
// Usage: pixel_watch WINDOW_ID X Y WIDTH HEIGHT DURATION_MS
// Prints "MS SUM" once at the start and again whenever the rectangle's pixels change, MS being
// milliseconds since the start and SUM a checksum of the pixels. The window must lie on the
// screen (move it first). Exit status 1 when the display or the window cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool checksum(Display* display, Window window, int x, int y, int w, int h, uint64_t* sum) {
    XImage* image = XGetImage(display, window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (!image) return false;
    uint64_t s = 1469598103934665603ull;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col)
            s = (s ^ XGetPixel(image, col, row)) * 1099511628211ull;
    XDestroyImage(image);
    *sum = s;
    return true;
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        fprintf(stderr, "usage: pixel_watch WINDOW_ID X Y WIDTH HEIGHT DURATION_MS\n");
        return 2;
    }
    const Window window = strtoul(argv[1], nullptr, 0);
    const int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
    const long duration_ms = atol(argv[6]);
    Display* display = XOpenDisplay(nullptr);
    if (!display || w <= 0 || h <= 0) return 1;
    XSetErrorHandler(ignore_errors);
    const auto start = std::chrono::steady_clock::now();
    uint64_t last = 0;
    bool first = true;
    for (;;) {
        const long now_ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start)
                                     .count());
        if (now_ms > duration_ms) break;
        uint64_t sum = 0;
        if (!checksum(display, window, x, y, w, h, &sum)) return 1;
        if (first || sum != last) {
            printf("%ld %016llx\n", now_ms, static_cast<unsigned long long>(sum));
            fflush(stdout);
        }
        first = false;
        last = sum;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    XCloseDisplay(display);
    return 0;
}

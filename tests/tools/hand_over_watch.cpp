// Watches a program's window from its exec until well after its GL window joined, reading the
// window's pixels every 2 ms, to check that the first text is right whichever path draws it and
// that the hand-over from the first frames to the GL window shows no change.
//
// Usage: hand_over_watch PROGRAM TEXT
// Starts PROGRAM and waits (10 s at most) until row 1 of its window shows TEXT glyph for glyph
// (spaces as cells without ink). From then on every look must still show TEXT on row 1 (a
// blanked or half-drawn window during the hand-over fails). Prints
//   first_text_ms=MS child_at_first_text=0|1
//   looks=N child_joined=0|1 picture_kept=0|1 child_size=WxH window_size=WxH
// where picture_kept says that the whole window 300 ms after the child joined differs from the
// first text's picture in at most one 8x16 cell (the blinking cursor). The program is left
// running; its process id is the last line, "pid=PID". Exit status 1 on any failure above.
#include "runtime/platform/glyph_bits.h"
#include "tests/tools/window_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

// The window's only child, or 0.
Window child_of(Display* d, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, w, &root, &parent, &children, &count)) return 0;
    const Window child = count == 1 ? children[0] : 0;
    if (children) XFree(children);
    return child;
}

bool size_of(Display* d, Window w, unsigned& width, unsigned& height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned border = 0, depth = 0;
    return XGetGeometry(d, w, &root, &x, &y, &width, &height, &border, &depth) != 0;
}

// Another top-level window lies above w and over its first row (tests share one display).
bool first_row_covered(Display* d, Window w) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count)) return false;
    int wx = 0, wy = 0;
    Window ignored = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &wx, &wy, &ignored);
    bool above = false;
    bool covered = false;
    for (unsigned i = 0; i < count && !covered; ++i) {
        if (children[i] == w) {
            above = true;
            continue;
        }
        if (!above) continue;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        covered = a.x < wx + 640 && a.x + a.width > wx && a.y < wy + 16 && a.y + a.height > wy;
    }
    if (children) XFree(children);
    return covered;
}

// Row 1 of the image shows text: each character's glyph in two colours, blanks without ink.
bool row_shows(XImage* image, const char* text) {
    for (int column = 0; text[column]; ++column) {
        const uint8_t code = uint8_t(text[column]);
        unsigned long colour[2] = {0, 0};
        bool seen[2] = {false, false};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x) {
                const int ink = (font_8x16_bits[code][y] >> (7 - x)) & 1;
                const unsigned long pixel = XGetPixel(image, column * 8 + x, y);
                if (!seen[ink]) {
                    colour[ink] = pixel;
                    seen[ink] = true;
                } else if (colour[ink] != pixel) {
                    return false;
                }
            }
        if (code == ' ' ? seen[1] : !(seen[0] && seen[1] && colour[0] != colour[1])) return false;
    }
    return true;
}

std::vector<unsigned long> picture(Display* d, Window w, int width, int height) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(d, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y) * size_t(width) + size_t(x)] = XGetPixel(image, x, y);
    XDestroyImage(image);
    return pixels;
}

// The two pictures differ in at most one 8x16 cell.
bool same_but_one_cell(const std::vector<unsigned long>& a, const std::vector<unsigned long>& b,
                       int width) {
    if (a.empty() || a.size() != b.size()) return false;
    int cell = -1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const int x = int(i % size_t(width)) / 8;
        const int y = int(i / size_t(width)) / 16;
        const int here = y * 1000 + x;
        if (cell >= 0 && cell != here) return false;
        cell = here;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: hand_over_watch PROGRAM TEXT\n");
        return 2;
    }
    const char* text = argv[2];
    const int text_width = int(strlen(text)) * 8;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    XSetErrorHandler(ignore_errors);
    const auto start = clock_type::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The program outlives this tool: it must not hold the caller's pipe open.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }
    if (pid < 0) return 1;

    Window w = 0;
    double first_ms = -1;
    bool child_at_first = false;
    std::vector<unsigned long> first_picture;
    int looks = 0;
    bool ok = true;
    double joined_ms = -1;
    while (ms_since(start) < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        if (!w) w = window_of_pid(d, pid);
        if (!w) continue;
        const bool has_child = child_of(d, w) != 0;
        XImage* row = XGetImage(d, w, 0, 0, unsigned(text_width), 16, AllPlanes, ZPixmap);
        const bool shows = row && row_shows(row, text);
        if (row) XDestroyImage(row);
        if (first_ms < 0) {
            if (!shows) continue;
            first_ms = ms_since(start);
            child_at_first = has_child;
            first_picture = picture(d, w, 640, 400);
            printf("first_text_ms=%.1f child_at_first_text=%d\n", first_ms, has_child ? 1 : 0);
            fflush(stdout);
            continue;
        }
        ++looks;
        if (!shows && first_row_covered(d, w)) continue;
        if (!shows) {
            printf("row 1 lost its text at %.1f ms (child %d)\n", ms_since(start),
                   has_child ? 1 : 0);
            ok = false;
            break;
        }
        if (has_child && joined_ms < 0) joined_ms = ms_since(start);
        if (joined_ms >= 0 && ms_since(start) - joined_ms >= 300) break;
    }
    if (first_ms < 0) {
        printf("the text never showed\n");
        XCloseDisplay(d);
        return 1;
    }
    const Window child = child_of(d, w);
    unsigned cw = 0, ch = 0, ww = 0, wh = 0;
    size_of(d, child, cw, ch);
    size_of(d, w, ww, wh);
    const bool kept = same_but_one_cell(first_picture, picture(d, w, 640, 400), 640);
    printf("looks=%d child_joined=%d picture_kept=%d child_size=%ux%u window_size=%ux%u\n", looks,
           child ? 1 : 0, kept ? 1 : 0, cw, ch, ww, wh);
    printf("pid=%d\n", int(pid));
    XCloseDisplay(d);
    return ok && child && kept && !child_at_first ? 0 : 1;
}

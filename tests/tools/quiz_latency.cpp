// Measures what a user waits for in the quiz's window, from outside the process.
//
// Usage: quiz_latency start QUIZ_PATH RUNS
//          Starts the quiz RUNS times; for each run prints the milliseconds from just before the
//          process was started until the last character of the first question ("?", column 36
//          of row 1) shows in its window. Each quiz is killed afterwards.
//        quiz_latency keys WINDOW_ID COUNT
//          With the quiz waiting at its first question (window on the screen), presses "x" COUNT
//          times through the XTEST extension, as a keyboard would, and prints for each press the
//          milliseconds until its echo shows in the window.
//
// Both poll small rectangles with XGetImage about every 0.2 ms, so the figures include the
// frame builder's offer period and the redisplay tick, as the user sees them. XTEST is loaded at
// run time (libXtst.so.6) so that the tool needs no more than the runtime links.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

// True when the 8x16 cell (0-based column and row) shows any pixel other than its top-left
// corner's colour in glyph rows first_row to 13 (the cursor line below them is not counted). False
// too when the cell cannot be read yet.
bool cell_has_glyph(Display* d, Window w, int column, int row, int first_row) {
    XImage* image = XGetImage(d, w, column * 8, row * 16 + first_row, 8, unsigned(14 - first_row),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long background = XGetPixel(image, 0, 0);
    bool found = false;
    for (int y = 0; y < 14 - first_row && !found; ++y)
        for (int x = 0; x < 8 && !found; ++x)
            found = XGetPixel(image, x, y) != background;
    XDestroyImage(image);
    return found;
}

Window window_of_pid(Display* d, pid_t pid) {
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
            if (pid_t(*reinterpret_cast<long*>(data)) == pid) found = children[i];
        }
        if (data) XFree(data);
    }
    if (children) XFree(children);
    return found;
}

int measure_start(Display* d, const char* quiz, int runs) {
    for (int run = 0; run < runs; ++run) {
        const auto start = clock_type::now();
        const pid_t pid = fork();
        if (pid == 0) {
            execl(quiz, quiz, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return 1;
        Window w = 0;
        double shown_ms = -1;
        while (ms_since(start) < 10000) {
            if (!w) w = window_of_pid(d, pid);
            // Glyph rows from 1: without a window manager the window's top row is off the screen.
            if (w && cell_has_glyph(d, w, 35, 0, 1)) {
                shown_ms = ms_since(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (shown_ms < 0) {
            fprintf(stderr, "quiz_latency: the first question did not show within 10 s\n");
            return 1;
        }
        printf("%.2f\n", shown_ms);
        fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}

using fake_key_fn = int (*)(Display*, unsigned, Bool, unsigned long);

int measure_keys(Display* d, Window w, int count) {
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fake_key =
        xtst ? reinterpret_cast<fake_key_fn>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fake_key) {
        fprintf(stderr, "quiz_latency: XTEST (libXtst.so.6) is not available\n");
        return 1;
    }
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    const KeyCode x_key = XKeysymToKeycode(d, 'x');
    std::mt19937 random(12345);
    constexpr int prompt_length = 37;
    for (int i = 0; i < count; ++i) {
        const int position = prompt_length + i;
        const int column = position % 80, row = position / 80;
        if (cell_has_glyph(d, w, column, row, 1)) {
            fprintf(stderr, "quiz_latency: cell %d,%d is not empty before the key\n", row, column);
            return 1;
        }
        const auto start = clock_type::now();
        fake_key(d, x_key, True, CurrentTime);
        XFlush(d);
        double echo_ms = -1;
        while (ms_since(start) < 5000) {
            if (cell_has_glyph(d, w, column, row, 1)) {
                echo_ms = ms_since(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        fake_key(d, x_key, False, CurrentTime);
        XFlush(d);
        if (echo_ms < 0) {
            fprintf(stderr, "quiz_latency: no echo of key %d within 5 s\n", i + 1);
            return 1;
        }
        printf("%.2f\n", echo_ms);
        fflush(stdout);
        // A varying pause, so the presses fall at every point of the frame cycle.
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + random() % 50));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || (strcmp(argv[1], "start") != 0 && strcmp(argv[1], "keys") != 0)) {
        fprintf(stderr, "usage: quiz_latency start QUIZ_PATH RUNS | keys WINDOW_ID COUNT\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "quiz_latency: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    const int n = atoi(argv[3]);
    if (strcmp(argv[1], "start") == 0) return measure_start(d, argv[2], n);
    return measure_keys(d, Window(strtoul(argv[2], nullptr, 0)), n);
}

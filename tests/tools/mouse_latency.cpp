// Measures how long a mouse move takes to reach the program: from the moment an XTEST motion is
// sent until mouse_x, read by the program thread as a BASIC program reads it, names the new
// position.
//
// Usage: mouse_latency [MOVES]          (default 50)
// Opens the runtime's window on SCREEN 12 (so mouse_x counts frame pixels), puts it at the
// screen's corner, then for each move sends the pointer to a new column and polls the mouse ring
// every 50 microseconds until a record at that column arrives. Prints one latency in
// milliseconds per line, then ends with exit code 0 (1 when XTEST is missing or a move never
// arrives within 5 s). XTEST is loaded at run time (libXtst.so.6), as bench/latency.sh's probe
// does, so the tool links no more than the runtime.
#include "runtime/core/run_state.h"
#include "runtime/display/mouse_position.h"
#include "runtime/display/window_statements.h"
#include "runtime/input/mouse_ring.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"
#include "runtime/process/startup.h"
#include "runtime/screen/image.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;
using fake_motion_fn = int (*)(Display*, int, int, int, unsigned long);

int moves = 50;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// Polls the ring until a record at column x is current; false after 5 s.
bool wait_for_column(int x) {
    const auto start = clock_type::now();
    while (ms_since(start) < 5000) {
        while (mouse_input() != 0)
            if (std::lround(mouse_x()) == x) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return false;
}

void finish(int code) {
    fflush(stdout);
    if (code != 0) end_process(code);
    exit_requested.store(1);
    park_program_thread();
}

void measure() {
    screen_statement(12, 0, 0, 0, 0, 1);
    while (window_created.load() == 0)
        sleep_ms(10);
    move_window(0, 0, 2);
    for (int i = 0; i < 500 && (window_x() != 0 || window_y() != 0); ++i)
        sleep_ms(10);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fake_motion =
        xtst ? reinterpret_cast<fake_motion_fn>(dlsym(xtst, "XTestFakeMotionEvent")) : nullptr;
    Display* d = XOpenDisplay(nullptr);
    if (!fake_motion || !d) {
        fprintf(stderr, "mouse_latency: no XTEST or no display\n");
        finish(1);
    }
    // A first move makes sure the window takes motion before the timing starts.
    fake_motion(d, -1, 20, 200, 0);
    XFlush(d);
    if (!wait_for_column(20)) {
        fprintf(stderr, "mouse_latency: the first move never arrived\n");
        finish(1);
    }
    for (int i = 0; i < moves; ++i) {
        const int x = 100 + (i % 2) * 300 + i;
        const auto start = clock_type::now();
        fake_motion(d, -1, x, 200, 0);
        XFlush(d);
        if (!wait_for_column(x)) {
            fprintf(stderr, "mouse_latency: move %d to x %d never arrived\n", i + 1, x);
            finish(1);
        }
        printf("%.3f\n", ms_since(start));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    finish(0);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) moves = atoi(argv[1]);
    if (moves < 1) moves = 1;
    return runtime_main(1, argv, measure);
}

// Measures what a user waits for in the quiz's window, from outside the process, as it shows on
// the screen (the root window's pixels where the quiz's window lies).
//
// Usage: quiz_latency start QUIZ_PATH RUNS [COLUMN ROW CHARACTER]
//          Starts the quiz RUNS times; for each run prints the milliseconds from the exec of the
//          quiz until the last character of the first question ("?", column 36 of row 1) shows
//          on the screen, glyph for glyph. Each quiz is killed afterwards. Another program is
//          measured by the cell (1-based) and character that its first frame shows.
//        quiz_latency chain PROBE_PATH TARGET_PATH RUNS
//          Starts the chain probe RUNS times with COMMAND$ "chain:TARGET" (TARGET in the
//          probe's folder); for each run prints the milliseconds from the CHAIN statement (the
//          probe prints the clock just before it) until the target's window shows the "Y" the
//          probe wrote at row 3, column 5 of the screen it handed over.
//        quiz_latency keys WINDOW_ID COUNT [COLUMN ROW]
//          With the quiz waiting at its first question (window on the screen), presses "x" COUNT
//          times through the XTEST extension, as a keyboard would, and prints for each press the
//          milliseconds until its echo shows on the screen. Another program is measured by the
//          cell (1-based) where its first echo lands; the echoes follow along the row.
//
// The screen is read every 2 ms while waiting for a start and every 1 ms while waiting for an
// echo. Faster polling is not better: each look is a round trip that the X server serves, and on
// a machine with two cores a look every 0.2 ms (as this tool once did) took enough processor time
// from the quiz to add well over 100 ms to its start. The start is taken in the child just before
// it execs the quiz, so forking this tool is not counted. XTEST is loaded at run time
// (libXtst.so.6) so that the tool needs no more than the runtime links.
#include "runtime/platform/glyph_bits.h"
#include "tests/tools/window_owner.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

constexpr auto start_poll = std::chrono::milliseconds(2);
constexpr auto echo_poll = std::chrono::milliseconds(1);

double ms_between(clock_type::time_point from, clock_type::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

double ms_since(clock_type::time_point start) {
    return ms_between(start, clock_type::now());
}

int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

// Where the window's top-left pixel lies on the screen; false while it cannot be told.
bool window_origin(Display* d, Window w, int& x, int& y) {
    Window child = 0;
    return XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child) != 0;
}

// Glyph rows 1 to 13 of the 8x16 cell (0-based column and row) of a window whose top-left pixel
// lies at (ox, oy) on the screen, as the screen shows them; rows above the screen's edge are
// left out (without a window manager the window sits at -1, -1). Null when it cannot be read.
struct cell_view {
    XImage* image = nullptr;
    int first_row = 0; // glyph row of the image's first row
    int rows = 0;
    ~cell_view() {
        if (image) XDestroyImage(image);
    }
};

bool read_cell(Display* d, int ox, int oy, int column, int row, cell_view& view) {
    int first = 1;
    const int cell_y = oy + row * 16;
    if (cell_y + first < 0) first = -cell_y;
    if (first > 13) return false;
    view.first_row = first;
    view.rows = 14 - first;
    view.image = XGetImage(d, DefaultRootWindow(d), ox + column * 8, cell_y + first, 8,
                           unsigned(view.rows), AllPlanes, ZPixmap);
    return view.image != nullptr;
}

// True when the cell shows any pixel other than its top-left corner's colour.
bool cell_has_ink(Display* d, int ox, int oy, int column, int row) {
    cell_view view;
    if (!read_cell(d, ox, oy, column, row, view)) return false;
    const unsigned long background = XGetPixel(view.image, 0, 0);
    for (int y = 0; y < view.rows; ++y)
        for (int x = 0; x < 8; ++x)
            if (XGetPixel(view.image, x, y) != background) return true;
    return false;
}

// True when the cell shows exactly the glyph of `code` in two colours: whatever the screen held
// before the window was drawn never passes.
bool cell_shows_glyph(Display* d, int ox, int oy, int column, int row, uint8_t code) {
    cell_view view;
    if (!read_cell(d, ox, oy, column, row, view)) return false;
    unsigned long colour[2] = {0, 0};
    bool seen[2] = {false, false};
    for (int y = 0; y < view.rows; ++y)
        for (int x = 0; x < 8; ++x) {
            const int ink = (font_8x16_bits[code][view.first_row + y] >> (7 - x)) & 1;
            const unsigned long pixel = XGetPixel(view.image, x, y);
            if (!seen[ink]) {
                colour[ink] = pixel;
                seen[ink] = true;
            } else if (colour[ink] != pixel) {
                return false;
            }
        }
    return seen[0] && seen[1] && colour[0] != colour[1];
}

// The first top-level window whose owner runs the executable at path.
Window window_of_executable(Display* d, const char* path, pid_t* owner) {
    return window_owned(
        d,
        [path](pid_t pid) {
            char link[64], exe[4096] = {};
            snprintf(link, sizeof link, "/proc/%d/exe", int(pid));
            return readlink(link, exe, sizeof exe - 1) > 0 && strcmp(exe, path) == 0;
        },
        owner);
}

// The child's clock reading just before exec, shared with this process.
struct exec_stamp {
    std::atomic<int64_t> ns;
};

// The cell a program's first frame is known by: 0-based column and row, and its character.
struct first_cell {
    int column;
    int row;
    uint8_t code;
};

int measure_start(Display* d, const char* quiz, int runs, first_cell cell) {
    void* shared = mmap(nullptr, sizeof(exec_stamp), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return 1;
    auto* stamp = new (shared) exec_stamp{};
    for (int run = 0; run < runs; ++run) {
        stamp->ns.store(0);
        const auto forked = clock_type::now();
        const pid_t pid = fork();
        if (pid == 0) {
            stamp->ns.store(clock_type::now().time_since_epoch().count());
            execl(quiz, quiz, static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return 1;
        Window w = 0;
        double shown_ms = -1;
        while (ms_since(forked) < 10000) {
            if (!w) w = window_of_pid(d, pid);
            int ox = 0, oy = 0;
            if (w && window_origin(d, w, ox, oy) &&
                cell_shows_glyph(d, ox, oy, cell.column, cell.row, cell.code)) {
                const clock_type::time_point exec{clock_type::duration(stamp->ns.load())};
                shown_ms = ms_between(exec, clock_type::now());
                break;
            }
            std::this_thread::sleep_for(start_poll);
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

int measure_chain(Display* d, const char* probe, const char* target, int runs) {
    const char* slash = strrchr(target, '/');
    const std::string command = std::string("chain:") + (slash ? slash + 1 : target);
    for (int run = 0; run < runs; ++run) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            close(fds[0]);
            close(fds[1]);
            execl(probe, probe, command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return 1;
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[256];
        long long chain_ns = -1;
        while (chain_ns < 0 && out && fgets(line, sizeof line, out))
            sscanf(line, "chain_at_ns=%lld", &chain_ns);
        if (chain_ns < 0) {
            fprintf(stderr, "quiz_latency: the probe did not reach its CHAIN\n");
            return 1;
        }
        const clock_type::time_point chained{clock_type::duration(chain_ns)};
        Window w = 0;
        pid_t owner = 0;
        double shown_ms = -1;
        while (ms_since(chained) < 10000) {
            if (!w) w = window_of_executable(d, target, &owner);
            int ox = 0, oy = 0;
            if (w && window_origin(d, w, ox, oy) && cell_shows_glyph(d, ox, oy, 4, 2, 'Y')) {
                shown_ms = ms_since(chained);
                break;
            }
            std::this_thread::sleep_for(start_poll);
        }
        if (owner > 0) kill(owner, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (out) fclose(out);
        if (shown_ms < 0) {
            fprintf(stderr, "quiz_latency: the chained screen did not show within 10 s\n");
            return 1;
        }
        printf("%.2f\n", shown_ms);
        fflush(stdout);
        // The killed target's window must be gone before the next run looks for one.
        while (window_of_executable(d, target, &owner))
            std::this_thread::sleep_for(start_poll);
    }
    return 0;
}

using fake_key_fn = int (*)(Display*, unsigned, Bool, unsigned long);

int measure_keys(Display* d, Window w, int count, int first_position) {
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    auto fake_key =
        xtst ? reinterpret_cast<fake_key_fn>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (!fake_key) {
        fprintf(stderr, "quiz_latency: XTEST (libXtst.so.6) is not available\n");
        return 1;
    }
    int ox = 0, oy = 0;
    if (!window_origin(d, w, ox, oy)) {
        fprintf(stderr, "quiz_latency: window %lu is not on the screen\n", w);
        return 1;
    }
    XSetInputFocus(d, w, RevertToParent, CurrentTime);
    XSync(d, False);
    const KeyCode x_key = XKeysymToKeycode(d, 'x');
    std::mt19937 random(12345);
    for (int i = 0; i < count; ++i) {
        const int position = first_position + i;
        const int column = position % 80, row = position / 80;
        if (cell_has_ink(d, ox, oy, column, row)) {
            fprintf(stderr, "quiz_latency: cell %d,%d is not empty before the key\n", row, column);
            return 1;
        }
        const auto start = clock_type::now();
        fake_key(d, x_key, True, CurrentTime);
        XFlush(d);
        double echo_ms = -1;
        while (ms_since(start) < 5000) {
            if (cell_has_ink(d, ox, oy, column, row)) {
                echo_ms = ms_since(start);
                break;
            }
            std::this_thread::sleep_for(echo_poll);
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
    const bool start = argc >= 4 && strcmp(argv[1], "start") == 0 && (argc == 4 || argc == 7);
    const bool keys = (argc == 4 || argc == 6) && strcmp(argv[1], "keys") == 0;
    const bool chain = argc == 5 && strcmp(argv[1], "chain") == 0;
    if (!start && !keys && !chain) {
        fprintf(stderr, "usage: quiz_latency start PROGRAM RUNS [COLUMN ROW CHARACTER] | keys "
                        "WINDOW_ID COUNT [COLUMN ROW] | chain PROBE TARGET RUNS\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        fprintf(stderr, "quiz_latency: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignore_errors);
    if (chain) return measure_chain(d, argv[2], argv[3], atoi(argv[4]));
    const int n = atoi(argv[3]);
    if (start && argc == 7)
        return measure_start(d, argv[2], n,
                             first_cell{atoi(argv[4]) - 1, atoi(argv[5]) - 1, uint8_t(argv[6][0])});
    if (start) return measure_start(d, argv[2], n, first_cell{35, 0, '?'});
    // The quiz's first question is 37 characters long; the echo follows it on row 1.
    const int first_position = argc == 6 ? (atoi(argv[5]) - 1) * 80 + atoi(argv[4]) - 1 : 37;
    return measure_keys(d, Window(strtoul(argv[2], nullptr, 0)), n, first_position);
}

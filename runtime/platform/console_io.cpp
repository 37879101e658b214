// Standard output and standard input of a console program.
//
// Output has a buffer of its own, written with write(2) when full, at every flush and, on a
// terminal, at every line end: stdio's stdout costs several times more per call than a copy into
// a buffer. A flush writes stdio's stdout as well, so anything printed through stdio is never
// held back behind the console's bytes.
//
// Invariants: out_used <= sizeof out_buffer; in_start <= in_end <= sizeof in_buffer; the bytes
// in_buffer[in_start, in_end) were read and not yet handed out. saved_terminal is valid once
// terminal_saved is set, and only then is the terminal ever changed.
#include "runtime/platform/console_io.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Large enough that a program printing short lines makes one write per few thousand of them.
uint8_t out_buffer[1 << 16];
size_t out_used = 0;
bool out_terminal = false;

// Set once the reader of standard output has gone: nothing is written any more.
bool out_broken = false;
// The status a shell shows for a writer its pipe's reader left behind (128 + SIGPIPE).
constexpr int broken_pipe_exit_code = 141;

// Writes everything, however the kernel splits it. When the reader has gone (EPIPE; SIGPIPE
// itself is ignored) the program ends, as a program printing into "| head" is expected to; any
// other failure (a full disk) drops the output and the program goes on.
void write_all(const uint8_t* bytes, size_t count) {
    while (count > 0 && !out_broken) {
        const ssize_t n = write(1, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EPIPE) {
            out_broken = true;
            end_process(broken_pipe_exit_code);
        }
        if (n <= 0) return;
        bytes += n;
        count -= size_t(n);
    }
}

void drain_out_buffer() {
    write_all(out_buffer, out_used);
    out_used = 0;
}

uint8_t in_buffer[4096];
size_t in_start = 0;
size_t in_end = 0;
// The previous byte handed out was a CR: an LF straight after it belongs to the same line end.
bool after_cr = false;

termios saved_terminal{};
std::atomic<bool> terminal_saved{false};
std::atomic<bool> terminal_in_key_mode{false};

// A signal that ends the process may arrive on any thread while the program thread is switching
// the terminal. Once `terminal_ending` is set no switch begins; the handler waits for one under
// way (`terminal_switches` counts them) before it gives the terminal back, unless the switch is
// on its own thread, which it has interrupted and which never runs again.
std::atomic<bool> terminal_ending{false};
std::atomic<int> terminal_switches{0};
thread_local bool switching_on_this_thread = false;

constexpr int stop_poll_ms = 100;

// A signal that would end the process gives the terminal back first, then ends it as it would
// have (the default action, raised again).
void restore_and_reraise(int signal_number) {
    terminal_ending.store(true);
    if (!switching_on_this_thread) {
        // A switch is a single system call: a second is far more than one ever takes.
        constexpr int wait_steps = 1000;
        const timespec step{0, 1000000};
        for (int i = 0; i < wait_steps && terminal_switches.load() != 0; i++)
            nanosleep(&step, nullptr);
    }
    if (terminal_saved.load()) tcsetattr(0, TCSANOW, &saved_terminal);
    signal(signal_number, SIG_DFL);
    // Unblocked, the signal ends the process before raise returns, so no thread runs on after
    // the terminal was given back.
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(signal_number);
}

void guard_terminal_on_signals() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = restore_and_reraise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(s, &action, nullptr);
    }
}

// Fills the buffer when it is empty. Returns 1 when bytes are there, 0 when none came within
// timeout_ms (-1: wait without end), -1 at the end of input or on a read error.
int fill(int timeout_ms) {
    if (in_start < in_end) return 1;
    pollfd watch{};
    watch.fd = 0;
    watch.events = POLLIN;
    const int ready = poll(&watch, 1, timeout_ms);
    if (ready == 0) return 0;
    if (ready < 0) return errno == EINTR ? 0 : -1;
    const ssize_t n = read(0, in_buffer, sizeof in_buffer);
    if (n < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
    if (n == 0) return -1;
    in_start = 0;
    in_end = size_t(n);
    return 1;
}

} // namespace

void console_out_setup() {
    out_terminal = isatty(1) == 1;
}

void console_out_write(const uint8_t* bytes, size_t count) {
    if (count >= sizeof out_buffer - out_used) {
        drain_out_buffer();
        if (count >= sizeof out_buffer) {
            write_all(bytes, count);
            return;
        }
    }
    memcpy(out_buffer + out_used, bytes, count);
    out_used += count;
}

void console_out_byte(uint8_t byte) {
    if (out_used == sizeof out_buffer) drain_out_buffer();
    out_buffer[out_used++] = byte;
    if (byte == '\n' && out_terminal) drain_out_buffer();
}

void console_out_flush() {
    fflush(stdout);
    drain_out_buffer();
}

bool console_in_is_terminal() {
    // Asked at every INKEY$: the answer cannot change while the process runs.
    static const bool terminal = isatty(0) == 1;
    return terminal;
}

int console_in_byte(uint8_t* byte, bool wait) {
    for (;;) {
        int got = 0;
        if (!wait) {
            got = fill(0);
            if (got == 0) return console_in_none;
        } else {
            while ((got = fill(stop_poll_ms)) == 0)
                if (stop_requested()) return console_in_stopping;
        }
        if (got < 0) return console_in_end;
        const uint8_t b = in_buffer[in_start++];
        const bool folded_lf = b == 10 && after_cr;
        after_cr = b == 13;
        if (folded_lf) continue;
        *byte = b == 10 ? 13 : b;
        return console_in_got;
    }
}

namespace {

void switch_terminal(bool keys) {
    if (!terminal_saved.load()) {
        if (tcgetattr(0, &saved_terminal) != 0) return;
        terminal_saved.store(true);
        guard_terminal_on_signals();
    }
    if (!keys) {
        console_restore_terminal();
        return;
    }
    termios keys_terminal = saved_terminal;
    // Enter arrives as 13, the character a key press of Enter gives; signals keep working.
    keys_terminal.c_lflag &= tcflag_t(~(ICANON | ECHO));
    keys_terminal.c_iflag &= tcflag_t(~ICRNL);
    keys_terminal.c_cc[VMIN] = 1;
    keys_terminal.c_cc[VTIME] = 0;
    if (tcsetattr(0, TCSANOW, &keys_terminal) == 0) terminal_in_key_mode.store(true);
}

} // namespace

void console_in_key_mode(bool keys) {
    if (!console_in_is_terminal() || terminal_in_key_mode.load() == keys) return;
    switching_on_this_thread = true;
    terminal_switches.fetch_add(1);
    if (!terminal_ending.load()) switch_terminal(keys);
    terminal_switches.fetch_sub(1);
    switching_on_this_thread = false;
}

void console_restore_terminal() {
    if (!terminal_saved.load() || !terminal_in_key_mode.load()) return;
    tcsetattr(0, TCSANOW, &saved_terminal);
    terminal_in_key_mode.store(false);
}

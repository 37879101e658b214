// A program that is somewhere awkward when the process is asked to end, for the exit tests.
//
// Usage: exit_probe MODE
//   window_wait  asks for the window position before any window exists (started without one)
//   query_wait   asks for the window position while nobody answers window requests
//   queue_full   queues more window requests than the queue holds while nobody carries them out
//   stuck        never reaches a check point again
//   alert        shows an "Alert" box from the main thread, then prints "returned"
//   dialog       raises error 5 in a statement at line 4, with a real window open
// Every mode but dialog starts without a window; the program prints "waiting" just before its
// wait, and SIGUSR1 then plays the window's close button (the main thread calls close_hook).
// In dialog mode the close button is the window's own. Nothing else ends the process.
#include "runtime/core/errors.h"
#include "runtime/core/run_state.h"
#include "runtime/display/window_statements.h"
#include "runtime/platform/threads.h"
#include "runtime/process/startup.h"

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

volatile sig_atomic_t close_signal = 0;

void on_close_signal(int) {
    close_signal = 1;
}

void say(const char* line) {
    printf("%s\n", line);
    fflush(stdout);
}

// The statement frame's check point after each statement.
void statement_end(int32_t line) {
    if (event_pending.load() != 0) statement_event_check(line);
}

void window_wait_program() {
    say("waiting");
    printf("x=%d\n", int(window_x()));
    statement_end(1);
    say("went on");
}

void queue_full_program() {
    say("waiting");
    for (int i = 0; i < 1000; i++) {
        show_window();
        statement_end(1);
    }
    say("went on");
}

void stuck_program() {
    say("waiting");
    for (;;)
        sleep_ms(100);
}

void idle_program() {
    for (;;) {
        statement_end(1);
        sleep_ms(10);
    }
}

void dialog_program() {
    raise_error(5);
    statement_end(4);
    say("continued");
    exit_requested.store(1);
    park_program_thread();
}

struct probe_mode {
    const char* name;
    void (*program)();
    bool window_exists; // pretend the window exists although nobody serves its requests
};

const probe_mode modes[] = {
    {"window_wait", window_wait_program, false},
    {"query_wait", window_wait_program, true},
    {"queue_full", queue_full_program, true},
    {"stuck", stuck_program, false},
    {"alert", idle_program, false},
};

} // namespace

int main(int argc, char** argv) {
    const char* name = argc == 2 ? argv[1] : "";
    if (strcmp(name, "dialog") == 0) return runtime_main(1, argv, dialog_program);
    const probe_mode* mode = nullptr;
    for (const probe_mode& m : modes)
        if (strcmp(m.name, name) == 0) mode = &m;
    if (!mode) {
        fprintf(stderr, "usage: exit_probe window_wait|query_wait|queue_full|stuck|alert|dialog\n");
        return 2;
    }
    signal(SIGUSR1, on_close_signal);
    runtime_prepare(1, argv);
    if (mode->window_exists) window_created.store(1);
    runtime_start_threads(mode->program);
    if (strcmp(name, "alert") == 0) {
        alert("An alert from the main thread");
        say("returned");
    }
    for (;;) {
        if (close_signal) close_hook();
        sleep_ms(10);
    }
}

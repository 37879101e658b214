// Starts the runtime without a window and reports what start-up set up: the working directory,
// COMMAND$ and the tick rate seen by the program thread; then ends the program the way END does,
// so the exit sequence ends the process.
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/process/startup.h"
#include "runtime/platform/threads.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t read_ticks() {
    return uint32_t(emu_load8(bios_tick_count)) | uint32_t(emu_load8(bios_tick_count + 1)) << 8 |
           uint32_t(emu_load8(bios_tick_count + 2)) << 16;
}

// Waits the way INPUT waits for a key: parks as soon as the exit sequence asks it to.
void waiting_program() {
    printf("waiting\n");
    fflush(stdout);
    for (;;) {
        if (stop_program.load() != 0) park_program_thread();
        sleep_ms(10);
    }
}

void probe_program() {
    // Measure across whole tick changes so the result does not depend on where in a tick we start.
    const uint32_t start = read_ticks();
    uint32_t first = start;
    while ((first = read_ticks()) == start) sleep_ms(1);
    const int64_t t0 = clock_ms();
    uint32_t last = first;
    while (clock_ms() - t0 < 3000) {
        sleep_ms(1);
        last = read_ticks();
    }
    printf("ticks_per_3s=%u\n", last - first);
    fflush(stdout);
    exit_requested.store(1);
    park_program_thread();
}

} // namespace

int main(int argc, char** argv) {
    runtime_prepare(argc, argv);
    char cwd[4096];
    printf("cwd=%s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    printf("command=[%.*s]\n", int(command_line->len), reinterpret_cast<char*>(command_line->data));
    fflush(stdout);
    const char* mode = getenv("PROBE_MODE");
    if (mode && strcmp(mode, "close") == 0) {
        // The window's close button, pressed while the program waits.
        runtime_start_threads(waiting_program);
        sleep_ms(300);
        close_hook();
    } else {
        runtime_start_threads(probe_program);
    }
    for (;;) sleep_ms(100);
}

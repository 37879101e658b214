// Storage of the run-state flags and the emulated memory block, and the two places where the
// program thread and the window layer hand control to the exit sequence.
#include "runtime/core/run_state.h"
#include "runtime/core/timer_rest.h"
#include "runtime/platform/threads.h"

program_options options = {false, false, false, false, 0};

std::atomic<uint8_t> exit_requested{0};
std::atomic<uint8_t> stop_program{0};
std::atomic<uint8_t> hold_program{0};
std::atomic<uint32_t> close_requested{0};
std::atomic<uint32_t> close_intercepted{0};
std::atomic<uint32_t> parked_threads{0};
std::atomic<uint32_t> window_wanted{0};
std::atomic<uint32_t> window_created{0};
std::atomic<uint32_t> auto_display{1};
std::atomic<uint32_t> blink_counter{0};
std::atomic<uint32_t> retrace_pulse{0};
std::atomic<uint32_t> retrace_active{0};
std::atomic<int32_t> program_exit_code{0};

std::atomic<int32_t> full_screen_mode{0};
std::atomic<int32_t> full_screen_request{-1};
std::atomic<int32_t> full_screen_smooth{0};
std::atomic<int32_t> force_rebuild{0};

rt_str* command_line = nullptr;
int32_t env_count = 0;

uint8_t* emulated_memory = nullptr;

void park_program_thread() {
    parked_threads.fetch_or(parked_program_thread);
    while (stop_program.load() == 0)
        sleep_ms(16);
    for (;;)
        sleep_ms(16);
}

void close_hook() {
    close_requested.fetch_or(1);
    timer_nudge();
}

namespace {
thread_local bool is_program_thread = false;
}

void mark_program_thread() {
    is_program_thread = true;
}

bool on_program_thread() {
    return is_program_thread;
}

// The display statements: switching automatic display off and on, building on request and
// waiting for a build.
//
// auto_display decides which thread builds: the timer thread while it is non-zero, the program
// thread (here) while it is 0. Switching off goes through -1, which the timer thread's next build
// turns into 0, so the two never build at once and the hand-over orders their shadow accesses.
// Both waits run on the program thread and give way to the exit sequence.
#include "runtime/core/run_state.h"
#include "runtime/display/frame_ring.h"
#include "runtime/platform/threads.h"

namespace {

constexpr uint32_t auto_display_switching_off = uint32_t(-1);

// The exit sequence stops the timer thread's builds before it waits for this thread to park, so
// a wait for a build must give way to it.
void wait_step() {
    if (stop_program.load() != 0) park_program_thread();
    sleep_ms(1);
}

} // namespace

void display_now() {
    if (!options.hosted_mode && screen_hidden.load() != 0) return;
    if (auto_display.load() != 0) {
        auto_display.store(auto_display_switching_off);
        while (auto_display.load() != 0)
            wait_step();
        return;
    }
    build_frame();
}

void auto_display_on() {
    auto_display.store(1);
}

void wait_for_frame() {
    if (auto_display.load() != 0) {
        frame_built.store(0);
        while (frame_built.load() == 0)
            wait_step();
        return;
    }
    build_frame();
}

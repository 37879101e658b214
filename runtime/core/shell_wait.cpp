// The two words of the display's rest during a SHELL wait, one per writer (see shell_wait.h).
#include "runtime/core/shell_wait.h"
#include "runtime/core/invariant.h"

#include <atomic>

namespace {

std::atomic<uint32_t> wait_serial{0}; // program thread; odd while a wait runs
std::atomic<uint32_t> rested_wait{0}; // timer thread; the wait whose last frame is built

} // namespace

void shell_wait_begin() {
    const uint32_t serial = wait_serial.load();
    rt_invariant(serial % 2 == 0);
    wait_serial.store(serial + 1);
}

void shell_wait_end() {
    const uint32_t serial = wait_serial.load();
    rt_invariant(serial % 2 == 1);
    wait_serial.store(serial + 1);
}

bool shell_waiting() {
    return wait_serial.load() % 2 == 1;
}

shell_display_look shell_display_check() {
    const uint32_t serial = wait_serial.load();
    if (serial % 2 == 0) return {shell_display::live, serial};
    if (rested_wait.load() == serial) return {shell_display::rest, serial};
    return {shell_display::last_frame, serial};
}

void shell_display_rested(uint32_t wait) {
    rested_wait.store(wait);
}

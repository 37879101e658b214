// The first X connection with its retries, and the handler for lost connections (see
// x11_connection.h).
//
// The handler runs on the thread whose Xlib call found the connection gone, with that
// connection's lock held, so it only writes its message and hands over to the hook; it never
// returns to Xlib, whose next step would be exit().
#include "runtime/platform/x11_connection.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/process.h"
#include "runtime/platform/threads.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace {

constexpr int64_t connect_retry_ms = 1000;
constexpr uint32_t connect_pause_ms = 50;

std::atomic<void (*)()> connection_lost_hook{nullptr};
std::atomic<bool> loss_reported{false};

int on_connection_lost(Display*) {
    if (!loss_reported.exchange(true)) {
        static const char message[] = "The connection to the X server was lost.\n";
        [[maybe_unused]] const ssize_t n = write(2, message, sizeof message - 1);
    }
    if (void (*const lost)() = connection_lost_hook.load()) lost();
    end_process(1);
}

} // namespace

Display* x11_open_display_retrying() {
    const char* name = getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    const int64_t give_up_ms = monotonic_ms() + connect_retry_ms;
    for (;;) {
        if (Display* display = XOpenDisplay(nullptr)) return display;
        if (monotonic_ms() >= give_up_ms) return nullptr;
        sleep_ms(connect_pause_ms);
    }
}

void x11_set_connection_lost_hook(void (*lost)()) {
    connection_lost_hook.store(lost);
    XSetIOErrorHandler(on_connection_lost);
}

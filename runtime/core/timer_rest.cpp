// The timer thread's rest word and the program thread's waiting flag.
#include "runtime/core/timer_rest.h"

#include <condition_variable>
#include <mutex>

std::atomic<uint32_t> program_waiting{0};

namespace {

std::atomic<bool> nudged{false};
std::mutex rest_mutex;
std::condition_variable rest_signal;

} // namespace

void timer_nudge() {
    // A nudge already up needs no second notify, since the resting thread will see the flag in its
    // predicate. Notifying under the mutex keeps a nudge given between the predicate test and the
    // wait.
    if (nudged.exchange(true, std::memory_order_acq_rel)) return;
    const std::lock_guard<std::mutex> hold(rest_mutex);
    rest_signal.notify_one();
}

bool timer_nudge_take() {
    return nudged.exchange(false, std::memory_order_acq_rel);
}

bool timer_rest_until(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(rest_mutex);
    rest_signal.wait_until(hold, deadline, [] { return nudged.load(); });
    // Lowering the nudge here means a nudge that comes just after the deadline passes is still
    // reported.
    return timer_nudge_take();
}

void program_wait_begin() {
    program_waiting.store(1, std::memory_order_release);
}

void program_wait_end(bool woken) {
    program_waiting.store(0, std::memory_order_release);
    if (woken) timer_nudge();
}

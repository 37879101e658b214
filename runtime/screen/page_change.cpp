// The shown-page change word: an atomic flag for the cheap raise, and a mutex with a condition
// variable for the waiter. The raise stores the flag before it takes the mutex to notify, and the
// waiter tests the flag under the mutex, so no raise is lost between the test and the wait.
#include "runtime/screen/page_change.h"
#include "runtime/screen/image.h"
#include "runtime/core/timer_rest.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::atomic<bool> change_raised{false};
std::mutex change_mutex;
std::condition_variable change_signal;

} // namespace

void shown_page_changed() {
    if (change_raised.exchange(true, std::memory_order_acq_rel)) return;
    {
        const std::lock_guard<std::mutex> hold(change_mutex);
        change_signal.notify_one();
    }
    // The timer thread may be resting while the program waits for a key.
    timer_nudge();
}

void shown_page_touched(const img_rec* img) {
    if (img && img == display_image()) shown_page_changed();
}

bool shown_page_change_wait(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> hold(change_mutex);
    change_signal.wait_until(hold, deadline, [] { return change_raised.load(); });
    return shown_page_change_take();
}

bool shown_page_change_take() {
    return change_raised.exchange(false, std::memory_order_acq_rel);
}

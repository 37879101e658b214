// Waiting in tests for something another thread does: polls the condition every millisecond and
// gives up after the timeout, so a fault shows as a failed check instead of a hung test.
#pragma once

#include <chrono>
#include <thread>

template <typename F> bool wait_until(F done, int timeout_ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

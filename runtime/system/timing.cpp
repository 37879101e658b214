// TIMER, delays and the frame limiter over the runtime clock.
//
// The time of day comes from the 64-bit sum of the clock base (runtime_clock), so TIMER keeps its
// value after the process has run for weeks. Bad lengths and rates are error 5 before anything
// waits: a NaN would otherwise compare false everywhere and wait for ever.
#include "runtime/system/timing.h"
#include "runtime/core/errors.h"
#include "runtime/core/runtime_clock.h"
#include "runtime/platform/clock.h"
#include "runtime/platform/console_io.h"
#include "runtime/platform/threads.h"

#include <cmath>

namespace {

constexpr double ticks_per_s = 18.2;
constexpr double longest_delay_s = 2147483.647;
constexpr double longest_period_ms = 60000.0;
constexpr double late_pass_grace_ms = 32.0;
constexpr uint32_t wait_step_ms = 9;
// Past 2^53 a double no longer holds every integer, so the grid cannot be applied.
constexpr double exact_integer_limit = 9007199254740992.0;

void check_events() {
    statement_event_check(0);
}

// What is left of a delay in whole milliseconds, rounded up so the last sleep never ends it early.
uint32_t remaining_ms_up(double remaining_ns) {
    const double whole = std::ceil(remaining_ns / 1e6);
    if (whole < 1) return 1;
    return whole > 4294967295.0 ? 4294967295u : uint32_t(whole);
}

// What is left of a wait in whole milliseconds, never zero (a wait that is due sleeps once more).
uint32_t remaining_whole_ms(double remaining_ms) {
    const double whole = std::trunc(remaining_ms);
    if (whole < 1) return 1;
    return whole > 4294967295.0 ? 4294967295u : uint32_t(whole);
}

} // namespace

timing_hooks timing = {clock_ms, monotonic_ns, sleep_ms, check_events};
double limit_last_ms = 0;

void timing_use_runtime_clock() {
    timing = {clock_ms, monotonic_ns, sleep_ms, check_events};
}

double timer_seconds(double accuracy_s, bool given) {
    if (pending_error.load() != 0) return 0;
    double per_s = ticks_per_s;
    if (given) {
        if (!(accuracy_s > 0) || std::isinf(accuracy_s)) {
            raise_error(error_illegal_function_call);
            return 0;
        }
        per_s = 1.0 / accuracy_s;
    }
    const double s = time_of_day_at(timing.now_ms()) / 1000.0;
    const double scaled = s * per_s;
    // A grid finer than a double can count (or an accuracy so small its reciprocal is infinite)
    // leaves the plain seconds.
    if (!(scaled < exact_integer_limit)) return given ? s : double(float(s));
    const double v = double(int64_t(std::nearbyint(scaled)));
    const double result = v / per_s;
    return given ? result : double(float(result));
}

void delay_statement(double seconds) {
    // Nanoseconds are the clock's own resolution: no part of a unit has gone by unseen at the
    // start.
    int64_t start = timing.now_ns();
    if (pending_error.load() != 0) return;
    if (!(seconds >= 0 && seconds <= longest_delay_s)) {
        raise_error(error_illegal_function_call);
        return;
    }
    const double target_ns = seconds * 1e9;
    // A console program's output so far is seen while it waits, even through a pipe.
    console_out_flush();
    int64_t prev = start;
    for (;;) {
        const int64_t now = timing.now_ns();
        const double elapsed = double(now - start);
        // The clock went back: what was already waited still counts.
        if (elapsed < 0) start = now - (prev - start);
        prev = now;
        if (elapsed >= target_ns) return;
        const uint32_t remaining_ms = remaining_ms_up(target_ns - elapsed);
        if (remaining_ms <= wait_step_ms) {
            timing.sleep(remaining_ms);
            return;
        }
        timing.sleep(wait_step_ms);
        timing.event_check();
        if (pending_error.load() != 0) return;
    }
}

void frame_limit(double rate_per_s) {
    if (pending_error.load() != 0) return;
    if (!(rate_per_s > 0)) {
        raise_error(error_illegal_function_call);
        return;
    }
    const double period_ms = 1000.0 / rate_per_s;
    if (period_ms > longest_period_ms) {
        raise_error(error_illegal_function_call);
        return;
    }
    for (;;) {
        const double now = double(timing.now_ms());
        if (limit_last_ms == 0 || limit_last_ms > now) {
            limit_last_ms = now;
            return;
        }
        const double elapsed = now - limit_last_ms;
        if (elapsed == period_ms) {
            limit_last_ms += period_ms;
            return;
        }
        if (elapsed > period_ms) {
            // Late by a little keeps the cadence; later than that starts it afresh from now.
            limit_last_ms =
                elapsed <= period_ms + late_pass_grace_ms ? limit_last_ms + period_ms : now;
            return;
        }
        const uint32_t remaining_ms = remaining_whole_ms(period_ms - elapsed);
        if (remaining_ms <= wait_step_ms) {
            timing.sleep(remaining_ms);
            continue;
        }
        timing.sleep(wait_step_ms);
        timing.event_check();
        if (pending_error.load() != 0) return;
    }
}

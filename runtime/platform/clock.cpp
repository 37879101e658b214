// Clocks on POSIX. The millisecond clock is CLOCK_MONOTONIC measured from the first call, which
// start-up makes before any thread runs; clock() would count CPU time and stand still while the
// program waits.
#include "runtime/platform/clock.h"

#include <time.h>

namespace {

int64_t monotonic_raw_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Initialised during static construction, so it is fixed before any thread reads it.
const int64_t process_start_ns = monotonic_raw_ns();

} // namespace

int64_t monotonic_ms() {
    return monotonic_ns() / 1000000;
}

int64_t monotonic_ns() {
    return monotonic_raw_ns() - process_start_ns;
}

bool wall_clock_now(int64_t* seconds, int32_t* millis) {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
    *seconds = now.tv_sec;
    *millis = int32_t(now.tv_nsec / 1000000);
    return true;
}

bool local_seconds_since_midnight(int64_t epoch_seconds, int32_t* seconds) {
    const time_t t = time_t(epoch_seconds);
    tm local{};
    if (!localtime_r(&t, &local)) return false;
    *seconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return true;
}

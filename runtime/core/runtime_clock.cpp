// The runtime clock and the time-of-day base. The base is read from the sub-second real-time
// clock instead of waiting for the calendar second to change: the time of day it yields is the
// same and start-up does not spin.
#include "runtime/core/runtime_clock.h"
#include "runtime/core/run_state.h"
#include "runtime/platform/clock.h"

int64_t clock_base_ms = 0;
int64_t midnight_base_ms = 0;

namespace {
constexpr int64_t day_ms = 86400000;
}

int64_t clock_ms() {
    return monotonic_ms();
}

void take_clock_base() {
    int64_t seconds = 0;
    int32_t millis = 0;
    const int64_t now_ms = clock_ms();
    if (!wall_clock_now(&seconds, &millis)) {
        seconds = 0;
        millis = 0;
    }
    // The process clock at the start of the current calendar second.
    clock_base_ms = now_ms - millis;
    int32_t since_midnight_s = 0;
    midnight_base_ms =
        local_seconds_since_midnight(seconds, &since_midnight_s) ? since_midnight_s * 1000LL : 0;
}

uint32_t time_of_day_at(int64_t clock_value_ms) {
    const int64_t t = (clock_value_ms - clock_base_ms + midnight_base_ms) % day_ms;
    return uint32_t(t < 0 ? t + day_ms : t);
}

uint32_t time_of_day_ms() {
    return time_of_day_at(clock_ms());
}

uint32_t ticks_for_time_of_day(uint32_t time_of_day_ms) {
    return uint32_t(int64_t(double(time_of_day_ms) * 0.0182));
}

void update_bios_tick_count() {
    const uint32_t ticks = ticks_for_time_of_day(time_of_day_ms());
    emu_store8(bios_tick_count, uint8_t(ticks));
    emu_store8(bios_tick_count + 1, uint8_t(ticks >> 8));
    emu_store8(bios_tick_count + 2, uint8_t(ticks >> 16));
}

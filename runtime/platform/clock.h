// Clocks: a monotonic millisecond counter since process start, and the wall clock read once to
// anchor the time of day.
#pragma once

#include <cstdint>

// Milliseconds since the process started, on CLOCK_MONOTONIC (keeps counting while we sleep).
int64_t monotonic_ms();
// Nanoseconds on the same clock, the resolution it has: for waits that must not end before their
// length.
int64_t monotonic_ns();
// Wall-clock time now: whole seconds since the epoch and the milliseconds into that second.
// Returns false if the clock cannot be read.
bool wall_clock_now(int64_t* seconds, int32_t* millis);
// Seconds since local midnight for an epoch second; false if the conversion fails.
bool local_seconds_since_midnight(int64_t epoch_seconds, int32_t* seconds);

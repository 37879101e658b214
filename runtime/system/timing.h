// TIMER, the delay statement and the frame limiter: the program thread's reads of the time of
// day and its waits.
//
// Waits sleep in steps of at most 9 ms and run the statement event check between steps, so event
// handlers, the Pause key and a stop request are served during a long wait. Every time comes from
// the runtime clock through timing_hooks, which tests replace with a clock of their own.
#pragma once

#include <cstdint>

// Where the waits get the time and how they sleep and check for events; the defaults are
// clock_ms, the same clock in nanoseconds, sleep_ms and statement_event_check(0).
struct timing_hooks {
    int64_t (*now_ms)();
    int64_t (*now_ns)(); // the delay's clock: a start read in whole milliseconds could be late
    void (*sleep)(uint32_t delay_ms);
    void (*event_check)();
};
extern timing_hooks timing;
void timing_use_runtime_clock();

// The clock_ms value at which the frame limiter last let a pass through; 0 before the first.
extern double limit_last_ms;

// TIMER: seconds since midnight on the 18.2 Hz tick grid, rounded to single precision; with an
// accuracy given, on a grid of that many seconds, in double precision.
double timer_seconds(double accuracy_s, bool given);
// Waits the given seconds (0 to 2147483.647) while events keep being served; never returns
// before that time has gone by.
void delay_statement(double seconds);
// Returns when the next of rate passes per second may start.
void frame_limit(double rate_per_s);

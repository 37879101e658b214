// Process start-up, the runtime clock, COMMAND$ and the runtime threads.
//
// Start-up runs single-threaded until the threads start; after that the tables it built are only
// changed by the threads that own them. runtime_prepare_headless() is the table half of start-up
// (no window, no threads) for tests and tools; it runs once per process however often called.
#pragma once

#include <cstdint>

struct rt_str;

// Milliseconds since the process started (monotonic).
int64_t clock_ms();
// The clock base taken at start-up: clock_ms at the start of a calendar second, and the
// milliseconds from local midnight to that second.
extern int64_t clock_base_ms;
extern int64_t midnight_base_ms;
// Milliseconds since local midnight, 0 to 86399999, now or at a given clock_ms value. The sum is
// taken in 64 bits: a 32-bit one would wrap after 49.7 days.
uint32_t time_of_day_ms();
uint32_t time_of_day_at(int64_t clock_value_ms);

// COMMAND$: the arguments after the program name joined by single blanks.
extern rt_str* command_line;

// Steps of start-up that need no window and start no thread, for the given arguments. The first
// call does the work; later calls return at once.
void runtime_prepare(int argc, char** argv);
void runtime_prepare_headless();
// Starts the program thread (running program_entry), the on-timer thread and the timer thread.
// A thread that cannot start is a critical error: its box is shown and the process ends.
void runtime_start_threads(void (*program_entry)());
// The whole process entry: prepare, start the threads, then the window; never returns normally.
int runtime_main(int argc, char** argv, void (*program_entry)());

// Entries in the process environment, the terminating empty entry included.
extern int32_t env_count;

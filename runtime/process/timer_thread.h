// The timer thread: frame offers, the blink, the retrace flags, lock-key upkeep and the orderly
// exit.
#pragma once

#include "runtime/core/runtime_clock.h"

#include <atomic>
#include <cstdint>

// Frames built at once after a change to the shown page, between the regular offers (counted for
// tests and measurements).
extern std::atomic<uint32_t> early_frame_builds;
// Rests begun while the program waited for a key (counted for tests).
extern std::atomic<uint32_t> idle_rests;

// The thread's loop; never returns (it ends the process through the exit sequence).
[[noreturn]] void timer_thread_main();
// Stops the other threads and ends the process with the program's exit code.
[[noreturn]] void exit_sequence();
// The X server went away: the process ends with exit code 1 through the exit sequence. Runs on
// whichever thread noticed and never returns: the timer thread runs the sequence itself, the
// program thread parks, any other thread waits for the end.
[[noreturn]] void connection_lost_exit();

// The timer thread: the BIOS tick count, frame offers, lock-key upkeep and the orderly exit.
#pragma once

#include <atomic>
#include <cstdint>

// Frames built at once after a change to the shown page, between the regular offers (counted for
// tests and measurements).
extern std::atomic<uint32_t> early_frame_builds;

// The tick count for a time of day: 18.2 ticks a second since midnight.
uint32_t ticks_for_time_of_day(uint32_t time_of_day_ms);
// Writes the current tick count into the three bytes at 0x46C.
void update_bios_tick_count();
// The thread's loop; never returns (it ends the process through the exit sequence).
[[noreturn]] void timer_thread_main();
// Stops the other threads and ends the process with the program's exit code.
[[noreturn]] void exit_sequence();
// The X server went away: the process ends with exit code 1 through the exit sequence. Runs on
// whichever thread noticed and never returns: the timer thread runs the sequence itself, the
// program thread parks, any other thread waits for the end.
[[noreturn]] void connection_lost_exit();

// The runtime's clock: milliseconds since the process started, and the time of day derived from
// a base taken once at start-up.
//
// clock_ms is monotonic, so timers, blink and delays never jump when the wall clock is set. The
// base pairs a clock_ms value with the local time of day it stood for; every later time of day is
// that base plus elapsed milliseconds, summed in 64 bits (a 32-bit sum would wrap after 49.7 days).
#pragma once

#include <cstdint>

// Milliseconds since the process started (monotonic).
int64_t clock_ms();
// The clock base taken at start-up: clock_ms at the start of a calendar second, and the
// milliseconds from local midnight to that second.
extern int64_t clock_base_ms;
extern int64_t midnight_base_ms;
// Reads the base from the sub-second real-time clock (start-up, once).
void take_clock_base();
// Milliseconds since local midnight, 0 to 86399999, now or at a given clock_ms value.
uint32_t time_of_day_ms();
uint32_t time_of_day_at(int64_t clock_value_ms);

// The tick count for a time of day: 18.2 ticks a second since midnight.
uint32_t ticks_for_time_of_day(uint32_t time_of_day_ms);
// Writes the current tick count into the three bytes at 0x46C. No thread keeps the count running:
// it is brought up to the clock at start-up and whenever the program reads it (emu_read8), so it
// is exact at every read and has one writer, the program thread.
void update_bios_tick_count();

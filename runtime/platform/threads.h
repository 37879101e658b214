// Threads and sleeps. Runtime threads are detached and named; a thread that cannot be started is
// reported to the caller, which treats it as a critical failure.
#pragma once

#include <cstdint>

// Starts a detached thread running entry(); returns false if it could not be created.
bool start_thread(const char* name, void (*entry)());
// Sleeps for the given milliseconds; 0 yields the processor.
void sleep_ms(uint32_t delay_ms);

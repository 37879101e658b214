// Threads, sleeps and the stop test. Runtime threads are detached and named; a thread that cannot
// be started is reported to the caller, which treats it as a critical failure.
//
// The stop test is how a wait in this layer learns that the process is ending: the layer above
// installs it (the run state's stop flag) and every wait that could otherwise last for ever polls
// it. Until one is installed nothing counts as stopped.
#pragma once

#include <cstdint>

// Starts a detached thread running entry(); returns false if it could not be created.
bool start_thread(const char* name, void (*entry)());
// The same for an entry that takes one argument.
bool start_thread_with_arg(const char* name, void (*entry)(void*), void* arg);
// Sleeps for the given milliseconds; 0 yields the processor.
void sleep_ms(uint32_t delay_ms);
// Installs the stop test; null removes it.
void set_stop_test(bool (*stopping)());
// True once the installed stop test says the process is ending.
bool stop_requested();

// DATE$ and TIME$: the local date and time in their fixed forms, mm-dd-yyyy and hh:mm:ss.
//
// DATE$ is always 10 characters and TIME$ always 8, whatever the year: a year outside 0-9999 keeps
// its last four digits. Program thread only; an empty string while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

// Seconds since the epoch that DATE$ and TIME$ show; tests replace it with a clock of their own.
extern int64_t (*date_time_now_s)();
void date_time_use_system_clock();

rt_str* date_function();
rt_str* time_function();

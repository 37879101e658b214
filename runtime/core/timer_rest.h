// The timer thread's rest while the program waits for a key.
//
// While the program thread sits in a key wait, nothing it shows can change except by the blink or
// by a write that raises the shown-page word, so the timer thread sleeps from one blink change to
// the next instead of cycling every 16 ms. Whatever needs it sooner nudges it: a key that ends
// the wait, an exit or close request, a write to the shown page. A nudge is a flag under a small
// mutex with a condition variable, so one given between the thread's test and its wait is kept.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

// 1 while the program thread waits for a key with a long timeout. Written by the program thread
// only; read by the timer and main threads to choose their idle cadence.
extern std::atomic<uint32_t> program_waiting;

// Wakes the timer thread from its rest (any thread; cheap when it is not resting).
void timer_nudge();
// Lowers the nudge; returns whether it was up.
bool timer_nudge_take();
// Waits until nudged or the deadline passed; returns whether it was nudged (and lowers the nudge).
bool timer_rest_until(std::chrono::steady_clock::time_point deadline);

// The program thread's key wait brackets its sleep with these. A wait that ended for a key or a
// nudge wakes the timer thread, so the echo is built at once; one that merely timed out does not
// (the program looks again and waits on, and the screen did not change).
void program_wait_begin();
void program_wait_end(bool woken);

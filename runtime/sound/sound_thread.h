// The sound thread: takes items off the tone queue, turns them into a square wave like the PC
// speaker's and hands the samples to the output.
//
// The output is chosen when the thread starts: the capture file when a test opened one, else the
// audio device, else none. The device paces the thread by blocking its writes; without one (and
// for the capture file) the thread sleeps until each chunk's time has come, so a program runs
// with the same timing, silently. While the queue is empty the thread sleeps on the queue's
// condition: nothing polls. An item counts as played once its last chunk's time has come.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int16_t sound_amplitude = 8000;

void sound_thread_main();
// Steady-clock nanoseconds at which the first chunk of the newest item reached the output (0
// before any); the latency benchmark compares it with the moment the statement ran.
extern std::atomic<int64_t> sound_first_chunk_ns;
// Fills count samples of a square wave of frequency, starting at sample first of the tone (phase
// 0 at its start); frequencies the rate cannot carry (at or above half of it) are silence.
void square_wave(double frequency, int64_t first, int16_t* out, uint32_t count);

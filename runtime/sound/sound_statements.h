// The sound statements and functions: BEEP, SOUND, PLAY, PLAY(n), ON PLAY(n) and PLAY ON, OFF and
// STOP; and the sound subsystem's start-up.
//
// Music is foreground (MF, from the start) or background (MB), a setting PLAY changes and SOUND
// follows: a foreground statement holds the program until its sound has played, a background one
// returns once its notes are queued (waiting only while the queue is full). BEEP and CHR$(7) are
// always heard to the end before the program goes on. Program thread only; every operation
// returns at once while an error is pending.
//
// How generated code uses it: BEEP -> beep_statement(); SOUND f, d -> sound_statement(f, d);
// PLAY a$ -> play_statement(a$) (X and "=" take VARPTR$ references); PLAY(n) -> play_function(n);
// ON PLAY(4) GOSUB 900 -> on_play_gosub(4, id_of_900); PLAY ON / OFF / STOP -> play_on(),
// play_off(), play_stop().
#pragma once

#include <cstdint>

struct rt_str;

// Start-up: the capture file a test named, and the beep of PRINT CHR$(7). Starts no thread (the
// sound thread starts with the first sound).
void sound_startup();

// BEEP: 800 Hz for a quarter of a second.
void beep_statement();
// SOUND frequency, duration: 37 to 32767 Hz for duration clock ticks (18.2 a second, up to
// 65535). Duration 0 stops what plays and empties the queue. Error 5 outside the ranges.
void sound_statement(double frequency, double duration);
// PLAY commands: error 5 (6 for X nested too deep) for a bad string, with nothing played from it.
void play_statement(const rt_str* commands);
// PLAY(n): notes waiting in the background queue; n is not used.
int32_t play_function(int32_t n);
// ON PLAY(threshold) GOSUB handler: the handler runs when the background queue falls below
// threshold notes (1 to 32, else error 5); handler 0 removes it.
void on_play_gosub(int32_t threshold, int32_t handler);
// PLAY ON, PLAY OFF, PLAY STOP.
void play_on();
void play_off();
void play_stop();

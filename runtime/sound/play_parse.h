// The music macro language of PLAY: notes, pauses and the settings that shape them, read from a
// command string (and the strings its X commands name) into queue items.
//
// The settings persist between statements in a play_settings record. Parsing never queues
// anything itself: it hands each item to the caller's sink, so a statement can read its whole
// string once to check it (nothing is played from a bad string) and again to queue it. Every
// duration is bounded by max_note_seconds, so no command makes an endless note.
#pragma once

#include "runtime/sound/sound_queue.h"

#include <cstdint>

enum class articulation : uint8_t { normal, legato, staccato };

struct play_settings {
    int32_t octave; // 0 to 6
    int32_t length; // 1 to 64: a note is 1/length of a whole note
    int32_t tempo;  // 32 to 255 quarter notes a minute
    articulation style;
    bool background; // MB: the program runs on while the music plays
};
constexpr play_settings default_play_settings{4, 4, 120, articulation::normal, false};

// The longest SOUND: 65535 clock ticks of 18.2 a second.
constexpr double ticks_per_second = 18.2;
constexpr double max_note_seconds = 65535 / ticks_per_second;

// Frequency of note n (1 to 84): note 34, the A of octave 2, is 440 Hz; octave 2 begins with
// middle C.
double note_frequency(int32_t n);

// Receives each item in order; returns false to stop the parse (the process is stopping).
using play_sink = bool (*)(void* context, const sound_item& item);

// Reads the command string with the settings, handing items to sink. Returns 0, or the error:
// 5 for any malformed command or value out of range, 6 for X nested too deep.
int32_t play_parse(const uint8_t* bytes, int32_t length, play_settings& settings, play_sink sink,
                   void* context);

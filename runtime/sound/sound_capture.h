// The capture sink: the samples that would be played, written to a WAV file instead (16-bit
// little-endian mono PCM at sound_rate), so a test can check what is heard.
//
// A test chooses it, either through sound_capture_open or by naming the file in the environment
// variable RT_SOUND_CAPTURE, read once at start-up. The header's two size fields are rewritten
// after every write, so the file is a whole WAV file at every moment, also after the process ends
// with _exit. The file is written by the sound thread and reopened by the program thread only
// while nothing plays; a small mutex keeps the two apart.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t wav_header_size = 44;

// Start-up: opens the file RT_SOUND_CAPTURE names, if any.
void sound_capture_startup();
// Starts a new capture file at path (emptied); null ends capturing. False when it cannot be made.
bool sound_capture_open(const char* path);
bool sound_capture_active();
// Appends samples; false when the file could not take them.
bool sound_capture_write(const int16_t* samples, size_t count);
// The 44-byte header of a file holding data_bytes bytes of samples.
void wav_header(uint8_t out[wav_header_size], uint32_t data_bytes);

// The audio device: 16-bit signed mono samples handed to PulseAudio's simple API.
//
// The library is loaded when the device is first opened, not linked, so a machine without
// PulseAudio, or with the library but no server to reach, runs the same program silently: opening
// just answers false, and nothing is printed. Only one thread (the sound thread) opens and writes.
#pragma once

#include <cstddef>
#include <cstdint>

// Opens the default output for mono 16-bit little-endian samples at rate samples a second, with
// a short buffer (about two of the caller's chunks) so a sound starts soon after it is written.
// False when there is no library, no server or no device.
bool audio_device_open(uint32_t rate, uint32_t chunk_samples);
// Plays count samples; blocks while the device's buffer is full, which paces the caller. False
// when the device failed (the caller then goes on without it).
bool audio_device_write(const int16_t* samples, size_t count);

// The WAV capture file: header, samples, and the header's sizes kept current.
#include "runtime/sound/sound_capture.h"

#include "runtime/core/byte_order.h"
#include "runtime/platform/file_io.h"
#include "runtime/sound/sound_queue.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

// Guards capture_fd and data_bytes, since the sound thread appends samples while the program
// thread may reopen or close the file.
std::mutex capture_mutex;
// -1 means no capture file is open; sound_capture_active and sound_capture_write test for it.
int capture_fd = -1;
uint32_t data_bytes = 0; // sample bytes written so far

// Rebuilds the header for the current data_bytes but rewrites only the RIFF size at offset 4 and
// the data size at offset 40; callers hold capture_mutex. False if either write fails.
bool write_sizes() {
    uint8_t header[wav_header_size];
    wav_header(header, data_bytes);
    uint64_t done = 0;
    return fio_write_at(capture_fd, 4, header + 4, 4, &done) == 0 &&
           fio_write_at(capture_fd, 40, header + 40, 4, &done) == 0;
}

} // namespace

void wav_header(uint8_t out[wav_header_size], uint32_t bytes) {
    const uint32_t channels = 1;
    const uint32_t bits = 16;
    std::memcpy(out, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the other 36 header bytes plus the
    // samples; one 441-sample chunk (882 bytes) gives 918.
    store_le(out + 4, 36 + uint64_t(bytes), 4);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    store_le(out + 16, 16, 4); // size of the format block
    store_le(out + 20, 1, 2);  // integer PCM
    store_le(out + 22, channels, 2);
    store_le(out + 24, sound_rate, 4);
    // Bytes a second: 44100 × 1 × 16 / 8 = 88200; the block below is 2 bytes per sample frame.
    store_le(out + 28, sound_rate * channels * bits / 8, 4);
    store_le(out + 32, channels * bits / 8, 2);
    store_le(out + 34, bits, 2);
    std::memcpy(out + 36, "data", 4);
    store_le(out + 40, bytes, 4);
}

void sound_capture_startup() {
    const char* path = getenv("RT_SOUND_CAPTURE");
    if (path && *path) sound_capture_open(path);
}

bool sound_capture_open(const char* path) {
    std::lock_guard<std::mutex> lock(capture_mutex);
    // Any earlier file is closed first, so a null path ends capturing and still returns true.
    if (capture_fd >= 0) fio_close(capture_fd);
    capture_fd = -1;
    data_bytes = 0;
    if (!path) return true;
    fio_handle handle{};
    if (fio_open(path, 2, true, false, &handle) != 0) return false;
    // Emptied so samples left from an earlier file cannot follow the new header.
    if (fio_truncate(handle.fd) != 0) {
        fio_close(handle.fd);
        return false;
    }
    uint8_t header[wav_header_size];
    wav_header(header, 0);
    uint64_t done = 0;
    if (fio_write_at(handle.fd, 0, header, wav_header_size, &done) != 0) {
        fio_close(handle.fd);
        return false;
    }
    // Set only once the header is written, so a failed open leaves capturing off.
    capture_fd = handle.fd;
    return true;
}

bool sound_capture_active() {
    std::lock_guard<std::mutex> lock(capture_mutex);
    return capture_fd >= 0;
}

bool sound_capture_write(const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(capture_mutex);
    if (capture_fd < 0) return false;
    // A WAV file holds at most 4 GiB of samples (about 13 hours); later samples are not kept.
    const uint64_t bytes = uint64_t(count) * 2;
    // Keeps the RIFF size (36 plus data) within 32 bits; a call that would pass it writes none of
    // its samples.
    if (uint64_t(data_bytes) + bytes > 0xFFFFFFFFull - 36) return false;
    uint8_t buffer[sound_chunk * 2];
    size_t at = 0;
    while (at < count) {
        const size_t n = count - at < sound_chunk ? count - at : sound_chunk;
        for (size_t i = 0; i < n; ++i)
            store_le(buffer + 2 * i, uint16_t(samples[at + i]), 2);
        uint64_t done = 0;
        if (fio_write_at(capture_fd, wav_header_size + data_bytes, buffer, n * 2, &done) != 0)
            return false;
        data_bytes += uint32_t(n * 2);
        at += n;
    }
    // The size fields are rewritten once per call, after all pieces are written.
    return write_sizes();
}

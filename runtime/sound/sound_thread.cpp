// The sound thread's loop, the square-wave generator and the pacing of the outputs.
#include "runtime/sound/sound_thread.h"

#include "runtime/platform/audio_output.h"
#include "runtime/sound/sound_capture.h"
#include "runtime/sound/sound_queue.h"

#include <chrono>
#include <cmath>
#include <thread>

std::atomic<int64_t> sound_first_chunk_ns{0};

namespace {

using steady = std::chrono::steady_clock;

enum class output_kind { none, capture, device };
output_kind output = output_kind::none;

// Pacing without a device: the chunks written since base, and the moment base stands for.
steady::time_point pace_base;
int64_t paced_samples = 0;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(steady::now().time_since_epoch())
        .count();
}

bool device_tried = false;

// A capture file, when a test opened one, wins over the device; the device is tried once.
void choose_output() {
    if (sound_capture_active()) {
        output = output_kind::capture;
        return;
    }
    if (output == output_kind::capture) output = output_kind::none;
    if (!device_tried) {
        device_tried = true;
        if (audio_device_open(sound_rate, sound_chunk)) output = output_kind::device;
    }
}

// After a rest the clock has run on without samples: pacing starts again from now.
void pace_restart() {
    const auto due = pace_base + std::chrono::nanoseconds(paced_samples * 1000000000 / sound_rate);
    if (steady::now() > due) {
        pace_base = steady::now();
        paced_samples = 0;
    }
}

void emit(const int16_t* samples, uint32_t count) {
    if (output == output_kind::device) {
        if (audio_device_write(samples, count)) return;
        // The device went away: the rest of the program runs silently, with the same timing.
        output = output_kind::none;
        pace_restart();
    } else if (output == output_kind::capture) {
        sound_capture_write(samples, count);
    }
    paced_samples += count;
    std::this_thread::sleep_until(
        pace_base + std::chrono::nanoseconds(paced_samples * 1000000000 / sound_rate));
}

// Plays one item chunk by chunk; false when a flush dropped it on the way.
bool play(const sound_item& item, uint64_t generation) {
    int16_t chunk[sound_chunk];
    const int64_t total = item.tone_samples + item.gap_samples;
    bool first = true;
    for (int64_t at = 0; at < total;) {
        if (sound_flush_generation() != generation) return false;
        const int64_t left = total - at;
        const uint32_t n = uint32_t(left < int64_t(sound_chunk) ? left : int64_t(sound_chunk));
        for (uint32_t i = 0; i < n;) {
            const int64_t sample = at + i;
            if (sample < item.tone_samples) {
                const int64_t tone_left = item.tone_samples - sample;
                const uint32_t m = uint32_t(tone_left < int64_t(n - i) ? tone_left : n - i);
                square_wave(item.frequency, sample, chunk + i, m);
                i += m;
            } else {
                chunk[i++] = 0;
            }
        }
        if (first) sound_first_chunk_ns.store(now_ns());
        first = false;
        emit(chunk, n);
        at += n;
    }
    return true;
}

} // namespace

void square_wave(double frequency, int64_t first, int16_t* out, uint32_t count) {
    const bool audible = frequency > 0 && frequency < sound_rate / 2.0;
    const double cycles_per_sample = audible ? frequency / sound_rate : 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!audible) {
            out[i] = 0;
            continue;
        }
        const double phase = double(first + i) * cycles_per_sample;
        out[i] = phase - std::floor(phase) < 0.5 ? sound_amplitude : int16_t(-sound_amplitude);
    }
}

void sound_thread_main() {
    pace_base = steady::now();
    for (;;) {
        sound_item item{};
        uint64_t serial = 0;
        uint64_t generation = 0;
        sound_take(item, serial, generation);
        choose_output();
        if (output != output_kind::device) pace_restart();
        if (play(item, generation)) sound_item_played(serial, generation);
    }
}

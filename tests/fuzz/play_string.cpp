// Fuzz target for PLAY strings. The input is a length byte, that many bytes (at most 128) placed
// in the low string area for "=" and X references to reach, and then the PLAY string, read with
// settings taken from the block's first bytes. The string is only read, not played (playing runs
// in real time). What must hold: no crash, no access outside the string or the low area, only
// the errors PLAY can raise (5, 6), and every item a bounded note: a frequency of the note table
// or silence, and no more samples than the longest SOUND.
#include "fuzz_runtime.h"
#include "runtime/core/rt_string.h"
#include "runtime/sound/play_parse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The first string made after start-up: low-area offset 257 (the seeds point there).
constexpr uint32_t low_block_size = 128;

uint8_t* low_block() {
    static rt_str* block = str_new_low(low_block_size, false);
    return block->data;
}

// Bounds the work of one input: strings that run each other many times over multiply it.
struct budget {
    int64_t items;
};

bool check_item(void* context, const sound_item& item) {
    const int64_t longest = std::llround(max_note_seconds * sound_rate);
    if (!(item.frequency == 0 || (item.frequency >= 65 && item.frequency <= 7903))) std::abort();
    if (item.tone_samples < 0 || item.gap_samples < 0) std::abort();
    if (item.tone_samples + item.gap_samples > longest) std::abort();
    if (item.tone_samples + item.gap_samples == 0) std::abort();
    return --static_cast<budget*>(context)->items > 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_runtime_ready();
    if (size < 1 || size > 1 << 16) return 0;
    const uint32_t block_bytes = std::min<uint32_t>(data[0], low_block_size);
    if (size < 1 + block_bytes) return 0;
    uint8_t* block = low_block();
    std::memset(block, 0, low_block_size);
    std::memcpy(block, data + 1, block_bytes);
    // The string in a buffer of its own size, so ASan sees a read past its end.
    std::vector<uint8_t> text(data + 1 + block_bytes, data + size);
    play_settings settings = default_play_settings;
    budget limit{1 << 20};
    const int32_t error =
        play_parse(text.data(), int32_t(text.size()), settings, check_item, &limit);
    if (error != 0 && error != 5 && error != 6) std::abort();
    if (settings.octave < 0 || settings.octave > 6 || settings.length < 1 || settings.length > 64 ||
        settings.tempo < 32 || settings.tempo > 255)
        std::abort();
    return 0;
}

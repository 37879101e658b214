// Alpha-blending tables: construction and the single-precision formulas behind every entry.
//
// The tables must come out bit-identical on every build, so each product and sum is a separate
// float operation (the build forbids contraction into fused multiply-adds) and the final
// conversion uses the current rounding mode, which is round-to-nearest-even. Row-constant parts
// (f*s for the source, (1-f)*d for the destination) are computed once per alpha; that is the same
// sequence of roundings as evaluating the whole formula per entry. The 16 million entries are
// rounded by adding and taking away 1.5 * 2^23: for sums in 0..256 that leaves exactly the nearest
// integer, ties to even, as lrintf would, at a fraction of the cost of a library call each.
#include "runtime/screen/blend.h"

#include "runtime/platform/threads.h"

#include <atomic>
#include <cmath>
#include <cstdlib>

uint8_t* blend_table = nullptr;
uint8_t* alpha_table = nullptr;

namespace {

// 0 nothing asked, 1 building, 2 ended (tables present or not: blend_tables_ready tells).
std::atomic<int32_t> blend_build_state{0};
std::atomic<bool> blend_tables_ready{false};

} // namespace

static uint8_t round_to_byte(float value) {
    long n = std::lrintf(value);
    if (n < 0) n = 0;
    if (n > 255) n = 255;
    return uint8_t(n);
}

uint8_t blend_component(uint32_t alpha, uint32_t source, uint32_t destination) {
    const float f = float(alpha & 255) / 255.0f;
    const float from_source = f * float(source & 255);
    const float from_destination = (1.0f - f) * float(destination & 255);
    return round_to_byte(from_source + from_destination);
}

uint8_t blend_alpha(uint32_t alpha_a, uint32_t alpha_b) {
    const float clear_a = 1.0f - float(alpha_a & 255) / 255.0f;
    const float clear_b = 1.0f - float(alpha_b & 255) / 255.0f;
    return round_to_byte((1.0f - clear_a * clear_b) * 255.0f);
}

// Nearest integer, ties to even, of a float in 0..256 (the addition rounds away the fraction).
static inline uint8_t round_small_to_byte(float value) {
    constexpr float shifter = 12582912.0f; // 1.5 * 2^23
    const float rounded = (value + shifter) - shifter;
    const int32_t n = int32_t(rounded);
    return uint8_t(n > 255 ? 255 : n);
}

// Fills both tables and publishes them; leaves them absent when the memory cannot be had.
static void fill_blend_tables() {
    uint8_t* blend = static_cast<uint8_t*>(std::malloc(blend_table_bytes));
    uint8_t* alpha = static_cast<uint8_t*>(std::malloc(alpha_table_bytes));
    if (!blend || !alpha) {
        std::free(blend);
        std::free(alpha);
        blend_build_state.store(2, std::memory_order_release);
        return;
    }
    float from_source[256];
    float from_destination[256];
    size_t at = 0;
    for (uint32_t a = 0; a < 256; ++a) {
        const float f = float(a) / 255.0f;
        const float g = 1.0f - f;
        for (uint32_t v = 0; v < 256; ++v) {
            from_source[v] = f * float(v);
            from_destination[v] = g * float(v);
        }
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; ++d)
                blend[at++] = round_small_to_byte(from_source[s] + from_destination[d]);
    }
    at = 0;
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b)
            alpha[at++] = blend_alpha(a, b);
    blend_table = blend;
    alpha_table = alpha;
    blend_tables_ready.store(true, std::memory_order_release);
    blend_build_state.store(2, std::memory_order_release);
}

void build_blend_tables() {
    // Every blend while the tables are absent comes here: a plain load keeps that cheap.
    if (blend_build_state.load(std::memory_order_relaxed) != 0) return;
    int32_t idle = 0;
    if (!blend_build_state.compare_exchange_strong(idle, 1)) return;
    // Without a thread of their own the tables are built here, at the cost of the wait.
    if (!start_thread("blend-tables", fill_blend_tables)) fill_blend_tables();
}

bool blend_tables_asked() {
    return blend_build_state.load(std::memory_order_acquire) != 0;
}

bool blend_tables_present() {
    return blend_tables_ready.load(std::memory_order_acquire);
}

bool blend_tables_wait() {
    while (blend_build_state.load(std::memory_order_acquire) == 1)
        sleep_ms(1);
    return blend_tables_present();
}

// RND and RANDOMIZE: state := (state x 16598013 + 12820163) AND 0xFFFFFF in unsigned 32-bit
// arithmetic; RND gives state / 2^24. RANDOMIZE keeps the state's low byte and puts 16 bits of
// the seed above it. Every reading of a value's bits is a byte copy.
#include "runtime/numbers/random.h"

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/screen/line_input.h"
#include "runtime/screen/text_output.h"

#include <cstring>

uint32_t rnd_state = 0x50000;
const uint32_t rnd_start_state = 0x50000;

namespace {

constexpr uint32_t rnd_multiplier = 16598013; // 0xFD43FD
constexpr uint32_t rnd_increment = 12820163;  // 0xC39EC3
constexpr uint32_t rnd_mask = 0xFFFFFF;
constexpr float rnd_scale = 16777216.0f;
constexpr uint32_t input_type_int16 = 16;

// The upper 32 bits of the seed's double pattern, folded: h XOR (h >> 16).
uint32_t seed_bits(double seed) {
    uint64_t bits;
    std::memcpy(&bits, &seed, 8);
    const uint32_t h = uint32_t(bits >> 32);
    return h ^ (h >> 16);
}

uint32_t with_seed(uint32_t low_from, uint32_t seed16) {
    return (low_from & 0xFF) | ((seed16 & 0xFFFF) << 8);
}

} // namespace

float rnd_function(float x, int32_t given) {
    if (pending_error.load() != 0) return 0;
    if (!given) x = 1;
    if (x == 0) return float(rnd_state) / rnd_scale;
    if (x < 0) {
        uint32_t b;
        std::memcpy(&b, &x, 4);
        rnd_state = (b & rnd_mask) + (b >> 24);
    }
    rnd_state = (rnd_state * rnd_multiplier + rnd_increment) & rnd_mask;
    return float(rnd_state) / rnd_scale;
}

void randomize_statement(double seed, int32_t form) {
    if (pending_error.load() != 0) return;
    if (form == randomize_seed) {
        rnd_state = with_seed(rnd_state, seed_bits(seed));
        return;
    }
    if (form == randomize_using) {
        rnd_state = with_seed(rnd_start_state, seed_bits(seed));
        return;
    }
    static const char prompt[] = "Random-number seed (-32768 to 32767)? ";
    print_string(str_from_text(prompt, int32_t(sizeof prompt - 1)), 0);
    int16_t n = 0;
    input_types[1] = input_type_int16;
    input_vars[1] = &n;
    input_statement(1, 1);
    if (pending_error.load() != 0 || stop_program.load() != 0) return;
    rnd_state = with_seed(rnd_state, uint16_t(n));
}

// RND and RANDOMIZE: the classic 24-bit linear congruential generator, whose state is
// also the last number returned. Program thread only; both return at once while an error is
// pending (RND then gives 0).
#pragma once

#include <cstdint>

// Always below 2^24 after a step; 0x50000 at program start.
extern uint32_t rnd_state;
// 0x50000 for the whole run; RANDOMIZE USING takes its low byte.
extern const uint32_t rnd_start_state;

constexpr int32_t randomize_seed = 1;  // RANDOMIZE seed
constexpr int32_t randomize_using = 3; // RANDOMIZE USING seed
// Any other form: RANDOMIZE without a seed, which asks for one through line input.

// RND(x); given 0 when RND has no argument (as x = 1).
float rnd_function(float x, int32_t given);
void randomize_statement(double seed, int32_t form);

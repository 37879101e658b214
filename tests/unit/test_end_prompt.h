// Waiting on the end prompt's own count of looks for a key, shared by the program-end and quiz
// tests: once it returns, a key typed before the call has been seen by the wait.
#pragma once

#include "runtime/core/run_state.h"
#include "runtime/process/program_end.h"
#include "test_wait.h"

// Waits until the end prompt has looked for a key twice more (the second of those looks began
// after this call) or the wait has ended; false when neither happened.
inline bool end_prompt_looked_again() {
    const uint32_t from = end_prompt_looks.load();
    return wait_until(
        [from] { return end_prompt_looks.load() >= from + 2 || exit_requested.load() != 0; });
}

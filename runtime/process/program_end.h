// END: what the program thread does when the translated program finishes.
#pragma once

#include <atomic>
#include <cstdint>

// How many times the wait at the end prompt has looked for a key. Keys typed before the prompt
// are gone before the first look, so from then on a key ends the wait; tests watch the count
// instead of guessing how long a look takes.
extern std::atomic<uint32_t> end_prompt_looks;

// Shows "Press any key to continue" on the bottom row of the shown page, waits for a fresh key,
// then asks the timer thread to end the process and parks. Never returns; program thread only.
[[noreturn]] void end_program();

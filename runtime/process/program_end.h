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

// END and STOP statements of a translated program: the same ending (STOP of a compiled program
// ends it as END does). Never return.
[[noreturn]] void end_statement();
[[noreturn]] void stop_statement();
// SYSTEM: ends at once, files closed, without the prompt. Never returns.
[[noreturn]] void system_statement();
// The module's code ran off its end: with an error handler still running that is error 19 ("No
// RESUME"), shown by the dialog with the given line (its Yes ends the program as No does, since
// nothing follows); otherwise end_program. Never returns.
[[noreturn]] void program_fall_off_end(int32_t line);

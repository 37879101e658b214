// SHELL in its six forms: as a function returning the command's exit code or as a statement,
// shown or hidden, waiting for the command or not.
//
// Hidden means the command's standard streams go to /dev/null; shown means it inherits the
// program's. While the program thread waits, the display rests after one more frame
// (runtime/core/shell_wait.h). A command that could not be started gives exit code 1, never 0; one
// ended by a signal gives 128 + the signal number. Program thread only.
#pragma once

#include <cstdint>

struct rt_str;

// flags bit 0 (hidden for shell_statement_nowait, no wait for shell_statement_hidden), bit 1 (a
// command was written).
constexpr int32_t shell_flag_switch = 1;
constexpr int32_t shell_flag_command = 2;

int64_t shell_function(const rt_str* command);
int64_t shell_function_hidden(const rt_str* command);
void shell_statement(const rt_str* command, bool given);
void shell_statement_hidden(const rt_str* command, int32_t flags);
void shell_statement_nowait(const rt_str* command, int32_t flags);
void shell_statement_hidden_nowait(const rt_str* command, int32_t flags);

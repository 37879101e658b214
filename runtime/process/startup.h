// Process start-up: the tables, COMMAND$, the working folder and the runtime threads.
//
// Start-up runs single-threaded until the threads start; after that the tables it built are only
// changed by the threads that own them. runtime_prepare_headless() is the table half of start-up
// (no window, no threads) for tests and tools; it runs once per process however often called.
#pragma once

#include <cstdint>

struct rt_str;
struct program_options;

// Steps of start-up that need no window and start no thread, for the given arguments. The first
// call does the work; later calls return at once.
void runtime_prepare(int argc, char** argv);
void runtime_prepare_headless();
// Starts the program thread (running program_entry), the on-timer thread and the timer thread.
// A thread that cannot start is a critical error: its box is shown and the process ends.
void runtime_start_threads(void (*program_entry)());
// The whole process entry of a translated program: takes its options (run_state.h), prepares,
// starts the threads, then the window (at once, or when a console-only program shows it); never
// returns normally. A console-only program built as
//     int main(int argc, char** argv) {
//         program_options chosen{};
//         chosen.console_only = true;
//         return runtime_main(argc, argv, program_main, chosen);
//     }
// runs with standard input and output and needs no X server.
int runtime_main(int argc, char** argv, void (*program_entry)(), const program_options& chosen);
// A windowed program: every option off.
int runtime_main(int argc, char** argv, void (*program_entry)());

// The window half of start-up: waits until a window is wanted, creates it through freeglut,
// attaches the X event taps, registers the callbacks and runs the event loop on the main thread.
#pragma once

// Makes sure the display can be opened, keeping a connection to it until the window exists;
// tells the user and ends the process with exit code 1 when it cannot be.
void window_require_display();
// Never returns; the process ends from the timer thread's exit sequence (or a fatal error).
[[noreturn]] void window_start_and_run(int argc, char** argv);

// Process-level services: ending the process from any thread, the executable's path, the working
// directory, and the route from a floating-point fault signal to the runtime's error handling.
#pragma once

#include <cstddef>

// Runs the before-end hook, flushes stdio and ends the process at once with the code; safe from
// any thread.
[[noreturn]] void end_process(int code);
// What end_process runs first, from whichever thread ends the process: the file layer installs
// the write-out of its buffered output, so no ending (a critical error included) loses it.
void set_before_end_hook(void (*hook)());
// Writes the executable's full path into buf; false if it cannot be read or does not fit.
bool executable_path(char* buf, size_t size);
// Changes the working directory; false on failure.
bool change_directory(const char* path);
// Installs the SIGFPE handler. The handler itself does no GUI work: it hands the fault to a
// watcher thread, which calls on_fault() (raise_error(11) in the runtime) and never returns.
void install_fp_fault_handler(void (*on_fault)());
// Sets the x87 unit to 64-bit mantissa precision on the calling thread.
void set_extended_precision();
// A write to a connection whose other end is gone fails with EPIPE instead of killing the
// process: a lost X server is then noticed and handled by the runtime, not by the signal.
void ignore_broken_pipes();

// The process's standard streams as the console of a console program: buffered output on
// stdout, and standard input read byte by byte, as lines or as single keys.
//
// Output is buffered here and written to descriptor 1; end_process flushes it. Every writer is the
// program thread, and a flush from another thread happens only once it has stopped. Input has one
// reader, the program thread; it keeps its own buffer (bytes read ahead stay for the next read) and
// folds every line end (CR, LF or CR LF) into one 13. On a terminal, key mode (INKEY$) turns off
// the terminal's line editing and echo; line mode gives them back, and so does every way the
// process ends (end_process, or a signal that would kill it), so a shell is never left without
// echo.
#pragma once

#include <cstddef>
#include <cstdint>

// Output is written in large blocks when stdout is not a terminal, by lines when it is.
void console_out_setup();
void console_out_write(const uint8_t* bytes, size_t count);
void console_out_byte(uint8_t byte);
void console_out_flush();

bool console_in_is_terminal();

constexpr int console_in_got = 1;
constexpr int console_in_none = 0;      // nothing typed yet (only when not waiting)
constexpr int console_in_end = -1;      // end of input (or a read error)
constexpr int console_in_stopping = -2; // the process is ending (stop test)
// One byte of standard input, line ends as 13. wait: block until a byte, the end of input or the
// process's stop; otherwise answer console_in_none when nothing is there yet.
int console_in_byte(uint8_t* byte, bool wait);

// Terminal only: keys arrive one at a time without echo (true), or as edited lines (false).
void console_in_key_mode(bool keys);
// Gives the terminal its settings from before key mode; safe in a signal handler.
void console_restore_terminal();

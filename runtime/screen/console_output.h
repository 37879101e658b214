// The console image: an 80x25 text image that stands for the process's standard streams. PRINT
// to it writes standard output, INPUT to it reads standard input.
//
// The console keeps its column like a screen line does: cursor_x counts the characters written
// since the last line end, so comma zones, TAB, SPC, the PRINT pre-check and the wrap at the
// line width come out in the stream as they look on the screen. A line that fills all columns
// holds the cursor (wrap_pending) exactly as on the screen, so a full line and its line end give
// one line end, not two. Nothing is stored in the image's cells: a stream cannot be read back or
// scrolled, and cursor_y never moves. Program thread only.
#pragma once

#include <cstdint>

struct img_rec;

// Handle of the console image; 0 when the program has none.
extern int32_t console_image_handle;

// True when a console-only program's write page is its console (program thread).
bool writing_to_console();

// Start-up: with the console-window or console-only option, makes the console image; console only
// also makes it the write page, so the program's output goes to standard output from the first
// statement.
void console_startup();

// print_string on the console image (the error check and the write page are the caller's).
void console_print(img_rec* img, const uint8_t* bytes, int32_t length, int32_t newline,
                   bool controls);
// Ends the console line: a line end on standard output, column 1.
void console_newline(img_rec* img);
// CLS on the console: the next output starts on a line of its own.
void console_clear(img_rec* img);
// LOCATE with a column on the console: forward with spaces, backward by a new line first.
void console_to_column(img_rec* img, int32_t column);
// After a line was read from standard input: a terminal has echoed its line end, and a piped line
// is echoed with one, so the cursor is at column 1.
void console_line_read(img_rec* img);

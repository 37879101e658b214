// Message boxes: a small Xlib dialog on its own display connection, opened by the calling thread
// and closed when answered, so the caller can wait in it while the main thread keeps drawing.
//
// The dialog window has the class "rt_message_box"; its title is the window name and its full
// text is in the property "_RT_MESSAGE_TEXT", so tests find and read it from outside. Yes/No and
// OK buttons answer by mouse and by keys (Y, N, Enter, Space, Esc). Without a display, or when
// the box cannot be made, the title and text go to stderr and the result is 0; once the process
// is ending (the stop test of threads.h) an open box closes with result 0.
#pragma once

#include <cstdint>

constexpr const char* message_box_class = "rt_message_box";
constexpr const char* message_box_text_property = "_RT_MESSAGE_TEXT";

// buttons_yes_no false: one OK button. Returns 1 for OK, 6 for Yes, 7 for No, 0 if no box could
// be shown.
int platform_message_box(const char* text, const char* title, bool buttons_yes_no);
// Shows an OK box without waiting for it: a short-lived thread of its own shows it and ends when
// it is answered (or the process ends). For threads that must not stop; with several already
// open, or no thread to spare, the title and text go to stderr.
void platform_message_box_detached(const char* text, const char* title);
// From now on every box goes to stderr as if there were no display (console programs, whose user
// watches a terminal, not the X screen). Set before any other thread starts.
void platform_message_boxes_on_stderr();

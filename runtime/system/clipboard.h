// Clipboard text for the program: reading and setting the desktop's clipboard.
//
// The program's bytes are taken as Latin-1 text and cut at their first zero byte, in both
// directions. Both operations fail silently: no display, no owner or an owner that does not answer
// within a second reads as an empty string. Program thread only.
#pragma once

struct rt_str;

rt_str* clipboard_get();
void clipboard_set(const rt_str* text);

// Typing text and clicking the mouse as a user would, through the X server's test extension, and
// the name of the operating system.
//
// Keys go to whatever window has the focus, the click to whatever lies at the desktop position:
// not necessarily the program's own window. Program thread only.
#pragma once

#include <cstdint>

struct rt_str;

// Types the text byte by byte: letters, digits and punctuation with Shift where the keyboard
// needs it, 8, 9 and 13 as Backspace, Tab and Enter, 1-26 as Ctrl and a letter, 0 with a scan
// code as an arrow or editing key; other bytes, and characters no key carries, send nothing.
void screen_print(const rt_str* text);
// Clicks the left button at a desktop pixel; 1 when the click was sent, 0 when it could not be.
int32_t screen_click(int32_t x, int32_t y);
// "[LINUX][64BIT]".
rt_str* os_name();

// The function-key line: the bottom row of screen page 0 showing F1 to F12 as their numbers
// followed by the first characters of their soft-key texts (in reverse video on text screens),
// KEY ON, KEY OFF, KEY LIST and KEY n, text.
//
// The line is drawn only by key_line_update; nothing keeps it, so a PRINT that scrolls or writes
// on the last row may overwrite it until SCREEN, CLS, KEY ON or KEY n, text draws it again.
// Drawing borrows page 0 as the write page and gives back the program's write page, cursor,
// held wrap and colours unchanged. Program thread only.
#pragma once

#include <cstdint>

struct rt_str;

extern int32_t key_line_on;     // KEY ON sets 1, KEY OFF 0
extern int32_t key_line_shown;  // the state the line was last drawn for
extern int32_t key_line_redraw; // set by SCREEN, CLS and KEY n, text before they update

// Draws or clears the line when it must be (see the rules in key_line.cpp).
void key_line_update();
// Sets key_line_redraw and updates: what SCREEN and CLS call after changing the screen.
void key_line_request_redraw();
void key_on_statement();
void key_off_statement();
// Prints F1 to F12 with their soft-key texts on the write page.
void key_list_statement();
// KEY n, text: n 1-10 (F1-F10), 30, 31 (F11, F12) set a soft-key text of at most 15 bytes; n
// 15-29 define user trap key n (scan code from the last byte, flags from the bytes before it).
// Any other n, or a longer soft-key text, is error 5.
void key_define_statement(int32_t n, const rt_str* text);

// Puts the line's state back to off and never drawn (tests).
void key_line_reset();

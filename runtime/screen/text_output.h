// PRINT on the write page: characters at the text cursor, control codes, the held wrap at the
// right edge, scrolling of the VIEW PRINT region, the PRINT pre-check and comma zones.
//
// The cursor lives in the image record (1-based cursor_x, cursor_y); on text images and
// fixed-width fonts cursor_x is a column, on a proportional font it is pixel position + 1.
// wrap_pending 1 means a character went into the last position and the cursor is held there
// until the next non-empty print, which first starts a new line. The frame builder samples the
// display page on its own; a print to the shown page only wakes it early (page_change.h).
// Program thread only; every operation returns at once while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

// Control codes print as glyphs while either is set. control_chars_off is the program's switch;
// control_chars_suspended is held by a runtime operation around its own print_string call.
extern int32_t control_chars_off;
extern int32_t control_chars_suspended;
// The statement that sets the switch: 2 turns control codes into glyphs, anything else restores
// their actions.
void control_chars_statement(int32_t value);

// What CHR$(7) does: the sound subsystem installs its beep here at start-up. Without one the bell
// is a silent pause of a quarter second, as long as the beep lasts.
extern void (*bell_hook)();

// Prints s at the cursor; with newline 1 ends the line afterwards. s is not consumed.
void print_string(rt_str* s, int32_t newline);
// PRINT item pre-check: starts a new line when s would not fit on the rest of this one.
void print_fit_check(const rt_str* s);
// PRINT comma: on to the next 14-column zone.
void print_next_zone();
// PRINT's SPC(n): n spaces with the wrap rules; a negative n prints none, and n is taken modulo
// the line's width.
void print_spc(int32_t count);
// PRINT's TAB(n): spaces up to column n, on the next line when the cursor is already past it. n
// below 1 is 1; beyond the line's width it is taken modulo the width.
void print_tab_to(int32_t column);
// Cursor to column 1 of the next row, scrolling the region when it leaves the bottom.
void text_newline();
// Draws one character at the cursor without moving it.
void put_char(uint32_t code);
// Raw pixel of the read page: byte AND color_mask on 1-byte images, the 32-bit value on 4-byte
// images, the cell (character | attribute << 8) on text images; 0 outside the image.
uint32_t get_pixel(int32_t x, int32_t y);

// Reading the screen back: the SCREEN function (the character or colour at a text position of
// the read page), CSRLIN and POS (where the next character printed on the write page will
// appear, the held wrap included). Program thread only; 0 while an error is pending.
#pragma once

#include <cstdint>

// Character code at row, column (1-based), or with a non-zero colour_flag its colour: the cell's
// attribute on a text page; on a graphics page the character is recognised by matching the
// cell's pixels against the page's built-in font. passed: colour_flag was written.
int32_t screen_function(int32_t row, int32_t column, int32_t colour_flag, uint32_t passed);
int32_t csrlin_function();
int32_t pos_function();

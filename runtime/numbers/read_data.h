// READ from DATA: the program's DATA text is one byte string whose items are separated
// by commas; each READ takes the item at the position and moves the position past its comma.
//
// Errors: 2 "Syntax error" (a character that does not fit a number; the position goes back to the
// item's start), 4 "Out of DATA", 6 "Overflow" (also moves the position back). Program thread
// only; all return 0 (or leave the variable alone) while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

// type is the INPUT type code of the target variable (runtime/screen/line_input.h). The result
// is the value to store: a real, or an integer of the target's width held exactly in a double.
double read_data_number(const uint8_t* data, int32_t* position, int32_t length, uint32_t type);
int64_t read_data_int64(const uint8_t* data, int32_t* position, int32_t length);
uint64_t read_data_uint64(const uint8_t* data, int32_t* position, int32_t length);
// A quoted item ("a,b") keeps its commas; at the end of the DATA, or with anything but a comma
// after the closing quote, the variable becomes empty and error 4 is raised.
void read_data_string(const uint8_t* data, int32_t* position, int32_t length, rt_str* variable);

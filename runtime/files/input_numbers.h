// INPUT # of numbers: the file front end of the number reader.
//
// Blanks before a number are skipped; the first character that does not fit the number ends it
// and is handed, with the rest of its field, to the field-end skip of the text reader. A field
// that starts at the end of the file is error 62; an overflow skips to the field's end and is
// error 6. The number must be open for input (errors 52, 54, 75). Program thread only; 0 while
// an error is pending.
#pragma once

#include <cstdint>

// type: the INPUT type code of the target variable; the result is a real, or an integer of the
// target's width held exactly in a double.
double input_file_number(int32_t number, uint32_t type);
int64_t input_file_int64(int32_t number);
uint64_t input_file_uint64(int32_t number);

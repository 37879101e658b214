// Text files: PRINT # with PRINT's zones, LINE INPUT # and INPUT # of strings.
//
// Reading goes byte by byte through read_file_char, which takes Ctrl+Z (byte 26) as the end of
// the file and leaves the position on it. A line ends at CR LF, LF CR, a lone CR or a lone LF.
// A text output record's record_counter is its current column (1 after OPEN). Program thread
// only; the statements do nothing while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

constexpr int32_t file_char_end = -1;
constexpr int32_t file_char_error = -2; // the error has been raised

// One PRINT # item and its separator: blank (a blank after it), zone (a comma), newline.
void print_to_file(int32_t number, const rt_str* s, int32_t blank, int32_t zone, int32_t newline);
// LINE INPUT #number, variable (checks the number, then line_input_from_file).
void line_input_statement(int32_t number, rt_str* variable);
void line_input_from_file(int32_t index, rt_str* variable);
// One INPUT # field into a string variable.
void input_string_field(int32_t number, rt_str* variable);

// The byte reader and the field and line-end skips the number reader shares.
int32_t read_file_char(int32_t index);
void skip_line_end(int32_t index, int32_t ch);
void skip_field_end(int32_t index, int32_t ch);
// The index of number when it is open, in input mode and readable; otherwise raises 52, 54 or 75
// and gives -1.
int32_t text_input_index(int32_t number);

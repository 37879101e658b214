// STR$ of every numeric type and PRINT of a numeric item: the item's STR$ text and one blank,
// through the same fit check and comma zones as a string item.
//
// The format_* helpers write the text into a caller's buffer of at least number_text_capacity
// bytes (no terminating zero is counted in the returned length). Infinities and NaN give " INF",
// "-INF" and " NAN". Program thread only; the rt_str operations return an empty temporary, and
// the print operations do nothing, while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

constexpr int number_text_capacity = 48;

int format_int64(int64_t value, char* out);
int format_uint64(uint64_t value, char* out);
int format_single(float value, char* out);
int format_double(double value, char* out);

// STR$: signed integers of 8, 16 and 32 bits ("% i"), unsigned ones (" %u"; an unsigned byte
// is taken modulo 256), 64-bit integers, single, double, and extended (rounded to double).
rt_str* str_of_int(int32_t value);
rt_str* str_of_uint(uint32_t value);
rt_str* str_of_ubyte(uint32_t value);
rt_str* str_of_int64(int64_t value);
rt_str* str_of_uint64(uint64_t value);
rt_str* str_of_single(float value);
rt_str* str_of_double(double value);
rt_str* str_of_extended(long double value);

// PRINT of a numeric item: its STR$ text followed by one blank, pre-checked and printed like a
// string item (print_fit_check, then print_string without a line end). PRINT 5 shows " 5 ".
void print_int(int32_t value);
void print_uint(uint32_t value);
void print_int64(int64_t value);
void print_uint64(uint64_t value);
void print_single(float value);
void print_double(double value);
void print_extended(long double value);

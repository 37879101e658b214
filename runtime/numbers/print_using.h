// PRINT USING (and PRINT # USING): each item is formatted through the template. An operation
// appends the template's literal text before the item's field, the formatted item, and the
// literal text up to the next field, to result; it returns the template position where the next
// item's field starts, or 0 when the next item starts again at the beginning.
//
// Errors: 13 "Type mismatch" (a number meeting a string field or a string meeting a numeric
// field), 5 "Illegal function call" (a template without any field, or a value without digits:
// infinity, NaN). On an error nothing is appended and the result is 0. Program thread only; all
// return 0 at once while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

int32_t using_integer(const rt_str* tmpl, int32_t position, int64_t value, rt_str* result);
int32_t using_unsigned(const rt_str* tmpl, int32_t position, uint64_t value, rt_str* result);
int32_t using_single(const rt_str* tmpl, int32_t position, float value, rt_str* result);
int32_t using_double(const rt_str* tmpl, int32_t position, double value, rt_str* result);
int32_t using_extended(const rt_str* tmpl, int32_t position, long double value, rt_str* result);
int32_t using_string(const rt_str* tmpl, int32_t position, const rt_str* text, rt_str* result);

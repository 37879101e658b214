// HEX$ and OCT$: positive values with as many digits as they need, negative ones in
// two's complement at the type's width, widened to the next standard width when they do not fit.
// The real forms round ties to even at width 32 and refuse NaN and magnitudes of 2^63 or more
// with error 6 and an empty string. Program thread only; empty while an error is pending.
#pragma once

#include <cstdint>

struct rt_str;

// digits: the type's width in hexadecimal digits (4, 8 or 16).
rt_str* hex_string(int64_t value, int32_t digits);
rt_str* hex_of_real(long double x);
// bits: the type's width in bits (16, 32 or 64).
rt_str* oct_string(int64_t value, int32_t bits);
rt_str* oct_of_real(long double x);

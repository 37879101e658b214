// LOG, FIX, EXP and exponentiation with BASIC's argument checks; an argument that is an infinity
// or not a number is error 5, an infinite power of finite operands error 6 as EXP's overflow is.
// Errors: 5 "Illegal function call", 6 "Overflow"; the result is then 0. Program thread only; 0
// while an error is pending.
#pragma once

double log_function(double x);
double fix_function(double x);
long double fix_extended(long double x);
double exp_single(double x);      // EXP for a single-precision result: x > 88.02969 is error 6
double exp_double(long double x); // EXP for a double-precision result: x > 709.782712893 is error 6
double power(long double a, long double b);

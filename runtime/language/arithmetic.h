// Classic arithmetic for generated code: INTEGER (int16_t) and LONG (int32_t) operations with
// overflow as error 6, integer division and MOD, real division with error 11 for a zero divisor,
// SINGLE (float) and DOUBLE (double) operations that never hand the program an infinity or a
// NaN, the rounding conversions to the integer types, the numeric functions and the -1 / 0 truth
// values of comparisons and the logical operators.
//
// Errors are raised, not thrown: a helper that fails calls raise_error and returns 0, and the
// statement's check deals with the error. The checked paths are inline (one overflow test each);
// the raising path is out of line. Nothing here has undefined behaviour in C++ for any operands.
//
// How generated code uses it: every INTEGER or LONG +, -, *, unary -, \, MOD is one of these
// calls with the operands already converted to the operation's type; SINGLE and DOUBLE +, -, *,
// / are sng_* and dbl_*; every assignment of a real to an INTEGER or LONG variable goes through
// to_int or to_lng (the same as CINT and CLNG), of a DOUBLE to a SINGLE through to_sng.
#pragma once

#include <cmath>
#include <cstdint>

struct rt_str;

// The raising paths: error 6 ("Overflow"), 11 ("Division by zero") and 5 ("Illegal function
// call"); each returns 0 for the caller to hand on.
[[gnu::cold]] int32_t arith_overflow();
[[gnu::cold]] int32_t arith_divide_by_zero();
[[gnu::cold]] int32_t arith_illegal();

// ---- INTEGER and LONG ----------------------------------------------------------------------

inline int16_t int_add(int16_t a, int16_t b) {
    int16_t r;
    if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
        return int16_t(arith_overflow());
    return r;
}
inline int16_t int_sub(int16_t a, int16_t b) {
    int16_t r;
    if (__builtin_sub_overflow(a, b, &r)) [[unlikely]]
        return int16_t(arith_overflow());
    return r;
}
inline int16_t int_mul(int16_t a, int16_t b) {
    int16_t r;
    if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
        return int16_t(arith_overflow());
    return r;
}
inline int16_t int_neg(int16_t a) {
    if (a == INT16_MIN) [[unlikely]]
        return int16_t(arith_overflow());
    return int16_t(-a);
}
inline int32_t lng_add(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_add_overflow(a, b, &r)) [[unlikely]]
        return arith_overflow();
    return r;
}
inline int32_t lng_sub(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_sub_overflow(a, b, &r)) [[unlikely]]
        return arith_overflow();
    return r;
}
inline int32_t lng_mul(int32_t a, int32_t b) {
    int32_t r;
    if (__builtin_mul_overflow(a, b, &r)) [[unlikely]]
        return arith_overflow();
    return r;
}
inline int32_t lng_neg(int32_t a) {
    if (a == INT32_MIN) [[unlikely]]
        return arith_overflow();
    return -a;
}
// a \ b: truncates toward zero; b = 0 is error 11, -32768 \ -1 error 6.
inline int16_t int_idiv(int16_t a, int16_t b) {
    if (b == 0) [[unlikely]]
        return int16_t(arith_divide_by_zero());
    if (b == -1) return int_neg(a);
    return int16_t(a / b);
}
inline int32_t lng_idiv(int32_t a, int32_t b) {
    if (b == 0) [[unlikely]]
        return arith_divide_by_zero();
    if (b == -1) return lng_neg(a);
    return a / b;
}
// a MOD b: the remainder takes the sign of a; b = 0 is error 11.
inline int16_t int_mod(int16_t a, int16_t b) {
    if (b == 0) [[unlikely]]
        return int16_t(arith_divide_by_zero());
    return int16_t(int32_t(a) % int32_t(b));
}
inline int32_t lng_mod(int32_t a, int32_t b) {
    if (b == 0) [[unlikely]]
        return arith_divide_by_zero();
    if (b == -1) return 0;
    return a % b;
}

// ---- SINGLE and DOUBLE ----------------------------------------------------------------------

// A result that is not finite is error 6 (0 is handed on).
inline float sng_check(float r) {
    if (!std::isfinite(r)) [[unlikely]]
        return float(arith_overflow());
    return r;
}
inline double dbl_check(double r) {
    if (!std::isfinite(r)) [[unlikely]]
        return double(arith_overflow());
    return r;
}
inline float sng_add(float a, float b) {
    return sng_check(a + b);
}
inline float sng_sub(float a, float b) {
    return sng_check(a - b);
}
inline float sng_mul(float a, float b) {
    return sng_check(a * b);
}
inline double dbl_add(double a, double b) {
    return dbl_check(a + b);
}
inline double dbl_sub(double a, double b) {
    return dbl_check(a - b);
}
inline double dbl_mul(double a, double b) {
    return dbl_check(a * b);
}
// a / b: b = 0 is error 11 (0 / 0 too).
inline float sng_div(float a, float b) {
    if (b == 0) [[unlikely]]
        return float(arith_divide_by_zero());
    return sng_check(a / b);
}
inline double dbl_div(double a, double b) {
    if (b == 0) [[unlikely]]
        return double(arith_divide_by_zero());
    return dbl_check(a / b);
}
// a ^ b in single and double precision: math_checks' rules (error 5 for a negative base with a
// fractional power or 0 to a negative power, error 6 when the result overflows).
float sng_pow(float a, float b);
double dbl_pow(double a, double b);

// ---- Conversions ---------------------------------------------------------------------------

// CINT and CLNG (and every assignment of a real to an INTEGER or LONG): round half to even, error
// 6 outside the type's range.
int16_t to_int(double x);
int32_t to_lng(double x);
// A DOUBLE to SINGLE: rounds to nearest; error 6 beyond the single range.
float to_sng(double x);
// CSNG and CDBL of an integer need no check; CSNG of a DOUBLE is to_sng.

// ---- Functions -----------------------------------------------------------------------------

double int_function(double x);  // INT: the largest integer not above x
int16_t sgn_function(double x); // SGN: -1, 0 or 1
int16_t abs_int(int16_t x);     // ABS of an INTEGER (ABS(-32768) is error 6)
int32_t abs_lng(int32_t x);     // ABS of a LONG
double sqr_function(double x);  // SQR: error 5 for x < 0
double sin_function(double x);
double cos_function(double x);
double tan_function(double x); // error 6 when the result is not finite
double atn_function(double x);
// VAL: leading blanks, tabs and line feeds skipped, blanks inside the number ignored, &H and &O
// (and & alone) for hexadecimal and octal, D or E exponents, stops at the first character that
// cannot continue the number; never an error (text without a number gives 0; a value beyond the
// double range gives the largest double of its sign).
double val_function(const rt_str* s);

// ---- Truth values and logical operators ----------------------------------------------------

inline int16_t truth(bool b) {
    return b ? int16_t(-1) : int16_t(0);
}
inline int16_t int_not(int16_t a) {
    return int16_t(~a);
}
inline int32_t lng_not(int32_t a) {
    return ~a;
}
inline int16_t int_eqv(int16_t a, int16_t b) {
    return int16_t(~(a ^ b));
}
inline int32_t lng_eqv(int32_t a, int32_t b) {
    return ~(a ^ b);
}
inline int16_t int_imp(int16_t a, int16_t b) {
    return int16_t(~a | b);
}
inline int32_t lng_imp(int32_t a, int32_t b) {
    return ~a | b;
}
// AND, OR and XOR are C++'s &, | and ^ on the integers.

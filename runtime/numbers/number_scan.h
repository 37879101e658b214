// The number reader's scanner and converters, shared by READ and INPUT #.
//
// The scanner takes one character at a time and collects the significant digits and a decimal
// exponent (or hexadecimal or octal digits) without rounding; the converters then make a real,
// a signed or an unsigned 64-bit integer, and number_for_type checks a real against a target's
// type code. A front end decides what ends a number: READ stops at "," or the end of the DATA
// text and takes a character that does not fit as a syntax error; INPUT # skips leading blanks,
// stops at the first character that does not fit (scan_stop) and hands it to the field-end skip.
#pragma once

#include <cstdint>

constexpr int32_t scan_digit_capacity = 256;

struct scanned_number {
    uint8_t negative;
    uint8_t base;  // 10, 16 or 8
    uint8_t state; // scanner state; see number_scan.cpp
    int32_t count; // digits stored (leading decimal zeros are not)
    char digits[scan_digit_capacity];
    int64_t decimal_exponent; // the power of ten of digits[0]
    int64_t exponent;         // the value written after D or E
    uint8_t exponent_negative;
    int32_t exponent_digits; // significant exponent digits so far
};

// Results of scan_char.
constexpr int32_t scan_taken = 0;    // the character belongs to the number
constexpr int32_t scan_stop = 1;     // it does not fit the rules; the number ends before it
constexpr int32_t scan_overflow = 2; // a 257th digit or a 19th significant exponent digit

void scan_start(scanned_number* n);
int32_t scan_char(scanned_number* n, uint8_t c);
// True while the scan is just after "&" (READ takes "&" then "," or the end as 0; INPUT # takes
// "&" then anything else as 0).
bool scan_after_ampersand(const scanned_number* n);
// Adds the written exponent to the decimal exponent; no stored digit makes the number 0.
void scan_finish(scanned_number* n);

// Converters: false when the number overflows the result.
bool number_to_real(const scanned_number* n, double* value);
bool number_to_int64(const scanned_number* n, int64_t* value);
bool number_to_uint64(const scanned_number* n, uint64_t* value);
// The value for a target of the given INPUT type code (real: as is or checked against single;
// integer: rounded ties to even and range-checked; a hexadecimal or octal number fills the
// unsigned range and reads as negative in a signed target with its top bit set). False on
// overflow.
bool number_for_type(double value, bool prefixed, uint32_t type, double* result);

// INPUT and LINE INPUT: one line typed at the text cursor of the write page, checked at every
// keystroke against the variables it goes into, and stored into them while it is typed.
//
// The caller fills input_types[1..count] and input_vars[1..count] (entry k for the k-th
// variable: an rt_str* for a string, the variable's memory for a number) and calls
// input_statement. Program thread only.
#pragma once

#include <cstdint>

constexpr int32_t input_target_capacity = 256;

// Type code bits of an input target.
constexpr uint32_t input_size_mask = 0x1FF;         // size in bits; 256 = extended real
constexpr uint32_t input_line_mode_bit = 0x200;     // with the string bit on target 1: LINE INPUT
constexpr uint32_t input_no_byte_copy = 0x1000000;  // not zeroed at start; small ints not stored
constexpr uint32_t input_unsigned_bit = 0x10000000; // unsigned integer
constexpr uint32_t input_float_bit = 0x20000000;    // floating point
constexpr uint32_t input_string_bit = 0x40000000;   // string
// LINE INPUT's target 1 is retyped to this (still a string type).
constexpr uint32_t input_line_mode_type = 0xFFFFFE00;

// 1-based: entry 0 is unused.
extern uint32_t input_types[input_target_capacity + 1];
extern void* input_vars[input_target_capacity + 1];

// count targets; end_line 1 ends the line on Enter (INPUT without a trailing semicolon). Returns
// at once with an error pending; returns early, leaving things as they are, when stop_program is
// set while it waits (the caller then parks the program thread).
void input_statement(int32_t count, int32_t end_line);

// Results of parse_prefixed_number.
constexpr int32_t prefixed_invalid = -1;
constexpr int32_t prefixed_none = 0;
constexpr int32_t prefixed_octal = 8;
constexpr int32_t prefixed_hex = 16;

// Reads an "&H" / "&O" number: the base (16 or 8) with the value, prefixed_none when the text is
// not such a number, prefixed_invalid when it is one with a bad digit or too many digits. An
// empty text and "&" alone are hexadecimal 0.
int32_t parse_prefixed_number(const uint8_t* text, int32_t len, uint64_t* value);

// Checks a field's text against a target type; when it is acceptable, stores its value into the
// variable and returns true. Number targets only (strings are stored by the editor).
bool input_number_accept(uint32_t type, void* var, const uint8_t* text, int32_t len);
// Resets a number target before typing starts: its own bytes become 0 unless input_no_byte_copy.
void input_number_reset(uint32_t type, void* var);

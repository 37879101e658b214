// VARPTR, VARPTR$ and SADD: references to variables that lie in the low area (the 64 KB window of
// emulated memory at segment 0x50 that DRAW, PLAY, PEEK / POKE with DEF SEG and CALL ABSOLUTE
// address with 16-bit offsets).
//
// A numeric variable the program addresses this way is placed in the low area for its whole life
// (low_*_variable, allocated downwards beside the string descriptors and never moved); a string
// variable is made with low_string_variable, whose descriptor is fixed and whose bytes the string
// store keeps in the low area. Program thread only.
//
// How generated code uses it: a variable whose address is taken anywhere in the program is
// declared as a reference to its low-area home (`int16_t& x = *low_int_variable();` at program
// start); DRAW "X" + VARPTR$(a$) -> str_concat(literal("X"), varptr_text_string(a)).
#pragma once

#include <cstdint>

struct rt_str;

int16_t* low_int_variable();
int32_t* low_lng_variable();
float* low_sng_variable();
double* low_dbl_variable();
rt_str* low_string_variable();

// VARPTR of a numeric variable: its offset in the low area; error 5 (and 0) for one that is not
// there.
int32_t varptr_number(const void* variable);
// VARPTR of a string: the offset of its 4-byte descriptor; error 5 for a string without one.
int32_t varptr_string(const rt_str* s);
// SADD: the offset of the string's bytes; error 5 when they are not in the low area.
int32_t sadd_function(const rt_str* s);
// VARPTR$: the three bytes DRAW and PLAY read (type byte, offset low byte, high byte), as a
// temporary string. type is one of the ref_* bytes of graphics/draw_reference.h.
rt_str* varptr_text_number(uint8_t type, const void* variable);
rt_str* varptr_text_string(const rt_str* s);

// ENVIRON$ and ENVIRON: reading the process environment by name or by number, and setting or
// removing a variable.
//
// The environment is changed only through setenv and unsetenv, which copy, so no buffer of the
// program's stays referenced. Program thread only.
#pragma once

#include <cstdint>

struct rt_str;

// The variable's value, or an empty string when it does not exist.
rt_str* environ_by_name(const rt_str* name);
// The n-th entry as NAME=value (n from 1), or an empty string past the end; n < 1 is error 5.
rt_str* environ_by_number(int32_t n);
// NAME=value sets the variable, NAME= removes it; a text without "=" or with an empty name is
// ignored.
void environ_statement(const rt_str* text);

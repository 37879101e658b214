// Texts crossing between BASIC strings and the operating system's zero-terminated ones, for the
// system services.
#pragma once

#include <cstddef>
#include <string>

struct rt_str;

// The bytes of s up to its first zero byte (the operating system's texts cannot hold one); an
// empty text for a missing string.
std::string text_up_to_zero(const rt_str* s);
// A temporary string holding a copy of the bytes.
rt_str* temporary_copy(const char* bytes, size_t len);

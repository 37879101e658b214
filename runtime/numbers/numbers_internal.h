// Helpers the numbers files share; not for translated programs.
#pragma once

#include <cstdint>

struct rt_str;

// A new temporary holding text[0, len); an empty temporary while an error is pending or for a
// length of 0 or less.
rt_str* number_text_string(const char* text, int len);

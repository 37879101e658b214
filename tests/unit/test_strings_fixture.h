// Small helpers the string tests share: a string's bytes as std::string, literals and variables.
#pragma once

#include "runtime/core/rt_string.h"

#include <string>

inline std::string text_of(const rt_str* s) {
    return std::string(reinterpret_cast<char*>(s->data), size_t(s->len));
}

// Literal wrappers keep pointing at their text, which must outlive them.
inline rt_str* lit(const char* text) {
    return str_from_cstring(text);
}
inline rt_str* lit(const std::string& text) {
    return str_from_text(text.data(), int32_t(text.size()));
}

// A variable (not a temporary) holding a copy of the text.
inline rt_str* variable(const std::string& text) {
    return str_assign(str_new(0, false), lit(text));
}

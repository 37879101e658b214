// Conversions between rt_str and the texts of the C library and X for the system services.
#include "runtime/system/system_text.h"
#include "runtime/core/rt_string.h"

#include <cstring>

std::string text_up_to_zero(const rt_str* s) {
    if (s == nullptr || s->data == nullptr || s->len <= 0) return std::string();
    const char* bytes = reinterpret_cast<const char*>(s->data);
    const void* zero = std::memchr(bytes, 0, size_t(s->len));
    const size_t len = zero ? size_t(static_cast<const char*>(zero) - bytes) : size_t(s->len);
    return std::string(bytes, len);
}

rt_str* temporary_copy(const char* bytes, size_t len) {
    // str_new refuses lengths past the string limit with its own error.
    rt_str* s = str_new(uint32_t(len > 0x7fffffffu ? 0x80000000u : len), true);
    if (len > 0 && s->data != nullptr && size_t(s->len) == len) std::memcpy(s->data, bytes, len);
    return s;
}

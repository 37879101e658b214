// The code-page-437 to Unicode table: which Unicode character each one-byte code stands for.
// Fonts draw through it, the program may change it (screen/cp437.h has the BASIC operations),
// and the keyboard maps typed characters back through it to codes.
//
// It starts as the IBM mapping with the graphic symbols for codes 1-31 and 127, and with 0 and
// 255 mapped to U+0020. The program thread may change entries at any time while other threads
// read them, so entries are atomic (relaxed: each entry stands alone, no ordering between
// entries is promised).
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint16_t> cp437_to_unicode[256];

// The code point for a one-byte character code (only the low 8 bits of code count).
inline uint16_t unicode_of_code(uint32_t code) {
    return cp437_to_unicode[code & 0xFF].load(std::memory_order_relaxed);
}

// The lowest code from first_code up whose entry is code_point; -1 when none is.
int32_t cp437_code_for(uint32_t code_point, int32_t first_code);

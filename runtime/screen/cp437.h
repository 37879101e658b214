// Code page 437 to Unicode: the table loaded fonts look characters up in, and the BASIC
// operations that read and change it.
//
// cp437_to_unicode starts as the IBM mapping with the graphic symbols for codes 1-31 and 127,
// and with 0 and 255 mapped to U+0020. The program thread may change entries at any time; a
// frame builder drawing a loaded font reads them from its own thread, so entries are atomic
// (relaxed: each entry stands alone, no ordering between entries is promised).
#pragma once

#include <atomic>
#include <cstdint>

extern std::atomic<uint16_t> cp437_to_unicode[256];

// The code point for a one-byte character code (only the low 8 bits of code count).
inline uint16_t unicode_of_code(uint32_t code) {
    return cp437_to_unicode[code & 0xFF].load(std::memory_order_relaxed);
}

// BASIC operations (program thread). Out-of-range arguments are error 5.
void set_unicode_mapping(int32_t code_point, int32_t code);
int32_t unicode_mapping_of(int32_t code);
// The lowest code whose entry is code_point, 0 when none is (code 0 itself maps to U+0020).
int32_t code_for_unicode(int32_t code_point);

// Text kinds and unit widths for convert_text.
constexpr int32_t text_kind_cp437 = 1;
constexpr int32_t text_kind_utf16 = 16;
constexpr int32_t text_kind_utf32 = 32;

// Turns text of one-byte codes (kind 1, through cp437_to_unicode), 16-bit units (kind 16) or
// 32-bit units (kind 32) into 16-bit or 32-bit units (target_width 16 or 32), native byte order,
// followed by a zero unit that is not counted. source_bytes is rounded down to whole units. A
// code point that does not fit a 16-bit unit keeps its low 16 bits, so the target never needs
// more than (units + 1) * target_width / 8 bytes. Returns the bytes written before the zero unit;
// 0 and nothing written for an unknown kind or width.
int32_t convert_text(int32_t kind, const void* source, int32_t source_bytes, int32_t target_width,
                     void* target);

// Code page 437 to Unicode: the BASIC operations that read and change the table loaded fonts
// look characters up in (the table itself lives in runtime/core/cp437_table.h, where the keyboard
// reaches it too), and text conversions through it.
#pragma once

#include "runtime/core/cp437_table.h"

#include <cstdint>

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

// The keyboard translation table: how a key code becomes the character and scan-code pair the
// PC BIOS would put into its type-ahead buffer, for each modifier state.
//
// 528 rows of ten values, built at compile time and never changed: rows 0-255 are characters,
// row 256 + s the extended key with scan code s, rows 512-527 the keypad keys. A result of 0 means
// the key produces nothing; a result with any bit in 0xFF00 stands for character 0 with scan code
// result / 256; any other result is a character whose scan code is the row's hardware scan code.
#pragma once

#include <array>
#include <cstdint>

constexpr int key_table_rows = 528;
constexpr int key_table_columns = 10;
constexpr int key_row_extended = 256;
constexpr int key_row_keypad = 512;

enum key_column : int {
    key_col_identity = 0, // the character (letters folded to lower case), or the scan code
    key_col_scan = 1,     // hardware scan code; 0 = the row has no translation
    key_col_normal = 2,
    key_col_shift = 3,
    key_col_ctrl = 4,
    key_col_alt = 5,
    key_col_num_lock = 6,       // keypad digit rows
    key_col_num_lock_shift = 9, // keypad digit rows
};

using key_table_type = std::array<std::array<int32_t, key_table_columns>, key_table_rows>;
extern const key_table_type key_table;

// True when a table result stands for an extended key (character 0, scan = result / 256).
inline bool key_result_is_extended(int32_t result) {
    return (result & 0xFF00) != 0;
}

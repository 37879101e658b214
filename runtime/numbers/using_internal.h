// PRINT USING's parts: the digit form of a number, a parsed numeric field, the field parsers,
// the two formatters and the template scanner. They work on plain bytes and report errors as
// numbers, so they run (and are fuzzed) without the string system.
#pragma once

#include <cstdint>
#include <string>

// The decimal digits of a magnitude: the value is digits x 10^point_shift. A "% .255E" text has
// 256 digits; one more place takes a rounding carry.
constexpr int32_t using_digit_capacity = 260;

struct using_digits {
    char digits[using_digit_capacity];
    int32_t count;
    int32_t point_shift;
    bool negative;
    char letter; // exponent letter: E, D or F
};

struct using_field {
    int32_t end; // template index after the field
    bool lead_plus;
    bool dollar;
    bool star_fill;
    int32_t integer_positions;
    bool comma;
    bool point;
    int32_t fraction_positions;
    int32_t exponent_digits; // 0, 2 or 3
    bool trailing_plus;
    bool trailing_minus;
};

// Digit forms; false when the conversion text cannot be read (infinity, NaN).
void using_digits_of_int64(int64_t value, using_digits* d);
void using_digits_of_uint64(uint64_t value, using_digits* d);
bool using_digits_of_text(const char* text, char letter, using_digits* d);

// A numeric field starting at index at; false when there is none.
bool using_parse_numeric(const uint8_t* t, int32_t len, int32_t at, using_field* f);
// A string field starting at at: its width (0 for &, the whole text) and end; false when none.
bool using_parse_string(const uint8_t* t, int32_t len, int32_t at, int32_t* width, int32_t* end);

// Appends the number formatted into the field.
void using_format_number(const using_field& f, using_digits d, std::string& out);

// The item a template scan places: a number (its digit form) or a string.
struct using_item {
    const using_digits* number; // null for a string item
    const uint8_t* text;
    int32_t text_len;
};

// Scans the template from position for the item's field, appending literal text and the item to
// out. Returns the next field's position (0: start again) and sets *error to 0, 5 or 13.
int32_t using_scan(const uint8_t* t, int32_t len, int32_t position, const using_item& item,
                   std::string& out, int32_t* error);

// The command text a DRAW statement reads: the current string and its read position, the stack
// of strings that X commands left part-read, and the number reader.
//
// Lengths and positions are 32-bit everywhere, on the stack too, so a string of any length the
// runtime can hold resumes exactly where its X command left it. The position never passes the
// length; bytes are only read below it. The stack holds at most draw_stack_depth entries. Program
// thread only (one DRAW statement reads at a time).
#pragma once

#include <cstdint>

struct draw_text {
    const uint8_t* bytes;
    int32_t length;
    int32_t position;
};

constexpr int32_t draw_stack_depth = 8192;

struct draw_reader {
    draw_text current;
    int32_t depth; // entries on the stack
};

// Starts reading a statement's string with an empty stack.
void reader_start(draw_reader& r, const uint8_t* bytes, int32_t length);
inline bool reader_at_end(const draw_reader& r) {
    return r.current.position >= r.current.length;
}
// The byte at the read position (the caller has checked reader_at_end).
inline uint8_t reader_peek(const draw_reader& r) {
    return r.current.bytes[r.current.position];
}
inline int32_t reader_left(const draw_reader& r) {
    return r.current.length - r.current.position;
}
// Goes back to the string an X command left; false when the outermost string is used up.
bool reader_resume(draw_reader& r);
// X: saves the current string with its position and goes on with another from its first byte.
// false when the stack is full (nothing changes).
bool reader_enter(draw_reader& r, const uint8_t* bytes, int32_t length);
// Skips blanks and tabs.
void reader_skip_blanks(draw_reader& r);

// What draw_number read: error when the text is malformed, none when no digit was read.
struct draw_number_result {
    double value;
    bool error;
    bool none;
};
// Reads a number from the read position of the current string, with its quirks: blanks and tabs
// inside it are skipped, signs may repeat before the first digit, and "=" followed by a variable
// reference gives that variable's value. Leaves the position at the first byte not used. A value
// that is not finite (too many digits, or a variable holding an infinity or a NaN) is an error,
// so no command ever sees one.
draw_number_result draw_number(draw_reader& r);

// The frame a translated program puts around each of its statements, and the shapes of PRINT it
// uses. A statement ends by releasing the temporary strings it made (everything above the
// program's mark) and, when an event is pending, by the statement check with its BASIC line
// number; the check may ask for the statement to run again.
//
// One translated program runs in a process: it takes program_temp_mark once at its entry
// (temp_mark_now(), after start-up's permanent strings) and every statement releases down to it.
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/language/frame.h"
#include "runtime/screen/text_output.h"

#include <cstdint>

// The end of every statement. True when the statement must run again.
inline bool statement_end(int32_t line) {
    temp_release(program_temp_mark, 0);
    if (event_pending.load() == 0) return false;
    statement_event_check(line);
    return retry_statement.load() != 0;
}

// The top of a THEN or ELSE block: the IF line's own check. True when the condition must be
// evaluated again.
inline bool then_block_check(int32_t line) {
    if (event_pending.load() == 0) return false;
    statement_event_check(line);
    return retry_statement.load() != 0;
}

// PRINT of one literal text and the line end.
inline void print_line(const char* text) {
    if (print_item(literal(text))) print_string(empty_string, 1);
}

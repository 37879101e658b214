// The frame of translated code: program start, the end of every statement, the THEN check, and
// PRINT's items.
//
// A statement ends by releasing the temporary strings it made (everything above the program's
// mark) and, when an event is pending, by the statement check with its id and BASIC line, which
// hands back where to go next (core/error_trap.h: 0 on, an id, id | resume_next_bit, or
// frame_leave). Program thread only.
//
// How generated code uses it (module function `void NAME(int32_t entry)`, globals for every
// module-level variable, since events and error handlers re-enter the function):
//   void prog(int32_t entry) {
//       int32_t jump = entry;
//       if (jump != 0) goto dispatch;
//       program_begin(prog);
//   s1: ...body...;
//       if ((jump = stmt_end(1, 10)) != 0) goto dispatch;
//       ...
//       program_fall_off_end(line_of_last);   // never returns
//   dispatch:
//       if (jump == frame_leave) return;
//       switch (jump) { case 1: goto s1; ... case 1 | resume_next_bit: goto s2; ... }
//       return; // an id this function does not know: cannot happen
//   }
// A procedure has the same shape (without program_begin) and opens with `procedure_frame frame;`.
#pragma once

#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"

#include <cstdint>
#include <cstring>

// temp_list count at the program's start; every statement releases down to it.
inline int32_t program_temp_mark = 0;

// The program's module function, entered with 0 at the start and with a statement id to run an
// event's GOSUB handler there.
using module_function = void (*)(int32_t entry);
extern module_function program_module;

// The first thing the module function does on entry 0: the temporary mark, the main routine's
// lock, the module function for event handlers, an empty GOSUB stack and no error trap.
void program_begin(module_function module);

inline rt_str* literal(const char* text) {
    return str_from_text(text, int32_t(std::strlen(text)));
}

// The end of statement id at line: 0 to go on, else where to jump.
inline int32_t stmt_end(int32_t id, int32_t line) {
    temp_release(program_temp_mark, 0);
    if (event_pending.load(std::memory_order_relaxed) == 0) [[likely]]
        return 0;
    return statement_check(id, line);
}

// The statement check is due at a statement's end: an event, an error or a stop is pending. The
// generated end of a statement is `if (check_due() && (jump = statement_check(id, line)) != 0)`,
// with a retry (jump == id) going back to the statement and anything else to the dispatch.
[[gnu::always_inline]] inline bool check_due() {
    return __builtin_expect(event_pending.load(std::memory_order_relaxed) != 0, 0);
}

// Frees the temporary strings of the statement that ends (all above the program's mark).
[[gnu::always_inline]] inline void release_temporaries() {
    if (temp_list_count > program_temp_mark) temp_release(program_temp_mark, 0);
}

// The top of a THEN or ELSE block: the IF statement's own check (a retry re-evaluates the
// condition, so it hands back the IF's id).
inline int32_t then_check(int32_t if_id, int32_t line) {
    if (event_pending.load(std::memory_order_relaxed) == 0) [[likely]]
        return 0;
    return statement_check(if_id, line);
}

// PRINT: each item is one call; a comma is print_comma(), the line end print_end(). An item made
// while an error is pending prints nothing; false when an error is pending (the rest of the
// statement is then skipped).
bool print_item(rt_str* value);
bool print_item(int16_t value);
bool print_item(int32_t value);
bool print_item(float value);
bool print_item(double value);
void print_comma();
void print_end();

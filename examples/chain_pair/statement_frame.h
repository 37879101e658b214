// The frame the translator puts around every statement of MENU.BAS and LEVEL2.BAS, and the
// shapes of PRINT it uses: each statement releases its temporaries and, when an event is
// pending, runs the statement check with its BASIC line number (a retry runs it again).
#pragma once

#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/screen/text_output.h"

#include <cstring>

namespace chain_pair {

inline int32_t temp_mark = 0;

inline rt_str* literal(const char* text) {
    return str_from_text(text, int32_t(std::strlen(text)));
}

inline bool statement_end(int32_t line) {
    temp_release(temp_mark, 0);
    if (event_pending.load() == 0) return false;
    statement_event_check(line);
    return retry_statement.load() != 0;
}

// One PRINT item through a holder; false when an error is pending after the copy.
inline bool print_item(rt_str* value) {
    rt_str* holder = str_assign(str_new(0, false), value);
    if (pending_error.load() != 0) {
        str_free(holder);
        return false;
    }
    print_fit_check(holder);
    print_string(holder, 0);
    str_free(holder);
    return true;
}

inline void print_line(const char* text) {
    if (print_item(literal(text))) print_string(empty_string, 1);
}

} // namespace chain_pair

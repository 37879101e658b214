// TRON and TROFF: the trace switch and the "[n]" it prints.
#include "runtime/language/line_trace.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/language/frame.h"

#include <cstdio>

bool line_trace_on = false;

void tron_statement() {
    if (pending_error.load() != 0) return;
    line_trace_on = true;
}

void troff_statement() {
    if (pending_error.load() != 0) return;
    line_trace_on = false;
}

void trace_line_print(int32_t line) {
    if (pending_error.load() != 0) return;
    char text[16];
    const int n = snprintf(text, sizeof text, "[%d]", int(line));
    // The line's own statement may be a jump that releases no temporaries: this one goes here.
    const int32_t mark = temp_mark_now();
    print_item(str_from_text(text, n));
    temp_release(mark, 0);
}

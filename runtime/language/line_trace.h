// TRON and TROFF: the trace of the line numbers a program runs through.
//
// While the trace is on, every numbered line entered from its start (by falling into it or by a
// jump to its number) prints "[n]" where the cursor stands, as PRINT would with a semicolon; a
// loop, a RETURN or a RESUME that comes back into the middle of a line prints nothing. The trace
// survives RUN. Program thread only.
//
// How generated code uses it (only in programs with TRON): after the label of line 100,
// `trace_line(100);`; TRON -> tron_statement(); TROFF -> troff_statement().
#pragma once

#include <cstdint>

extern bool line_trace_on;

void tron_statement();
void troff_statement();
void trace_line_print(int32_t line);

[[gnu::always_inline]] inline void trace_line(int32_t line) {
    if (line_trace_on) [[unlikely]]
        trace_line_print(line);
}

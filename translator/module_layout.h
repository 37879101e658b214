// How the module-level code of a large program is laid out as several C++ functions. A compiler
// spends time that grows faster than linearly with one function's size (every statement has a
// retry label and the function's dispatch), so the module's code is cut into parts of a bounded
// size, each a function `int32_t kv_part_N(int32_t jump)` with a dispatch of its own, and
// `kv_module(entry)` becomes a small trampoline that runs the part holding the statement id it
// is handed.
//
// Invariants the layout keeps:
// - the statements' text is unchanged; only a `goto LABEL;` whose label lies in another part
//   becomes `return ID;`, and that part's dispatch sends ID to the label;
// - an id the runtime can hand back (a statement, a RESUME NEXT place, a GOSUB return point) is
//   listed in exactly one part's dispatch, and the trampoline's table sends it there; an id in no
//   dispatch leaves the module function, as with one function;
// - a part falls off its end into the next part through a fresh id, so execution order is that
//   of the single function.
// The caller cuts only where no block, loop or braces are open, and puts every module variable
// at file scope, since a part's locals would not outlive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One entry of a dispatch: id goes to label s_ID, or id | resume_next_bit to n_ID.
struct dispatch_case {
    int32_t id = 0;
    bool after = false; // the place after statement id (RESUME NEXT)
};

struct module_parts {
    std::string body;                 // the module's statements, as for one function
    std::vector<size_t> cuts;         // offsets into body where a new part starts, ascending
    std::vector<dispatch_case> cases; // what one function's dispatch would list
    int32_t next_id = 0;              // the first id no statement uses
    std::string start;                // run on entry 0 before the first statement
    std::string finish;               // after the last statement (it does not return)
};

// The C++ of one function's dispatch: jump to the cases' labels, leave for anything else.
std::string dispatch_text(const std::vector<dispatch_case>& cases, const std::string& leave);

// The module as parts and the trampoline kv_module. False when the text does not have the shape
// the layout needs (then the caller keeps one function).
bool lay_out_module_parts(const module_parts& in, std::string* out);

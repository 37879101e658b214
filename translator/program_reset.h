// The reset of a translated program's state for RUN and CLEAR: one generated function,
// `void kv_reset(bool run)`, that puts every module variable, array, COMMON variable and
// procedure STATIC variable back to its start.
//
// Invariants: every symbol with storage that outlives a procedure call (the module's, SHARED and
// COMMON ones, and STATIC ones of procedures, all at namespace scope) is reset by it; a string
// keeps its descriptor (only its text goes), so the start code, which makes descriptors only
// where there are none, finds them again. Arrays: see reset_plan; an erased array used without
// DIM gets its 0 to 10 again (from RUN's start code, or here for CLEAR).
#pragma once

#include "translator/symbols.h"

#include <string>
#include <vector>

struct reset_plan {
    // The module's plain numbers are locals of its function: the restart makes them anew, and
    // the function has no CLEAR (which could not reach them).
    bool module_locals = false;
    // An old listing: RUN and CLEAR erase every array, as the interpreters did. Otherwise a
    // static array (which a compiled program has from its start to its end) is emptied in
    // place, and only dynamic arrays are erased.
    bool old_listing = false;
};

std::string program_reset_function(const std::vector<symbol>& syms, const reset_plan& plan);

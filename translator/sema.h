// The semantic pass: what the parsed program means, checked over the whole tree after the parser
// and before the code generator, with the classic messages. It is split by concept:
//   sema_flow.cpp        labels and jumps, and where a statement may stand (EXIT within its
//                        block, RESUME at module level, SHARED and STATIC in a procedure,
//                        COMMON at module level)
//   sema_procedures.cpp  procedures defined once, DECLAREs that match them, a SUB never used as
//                        a function
//   sema_fold.cpp        constant arithmetic of literals folded into typed literals
// Invariants: the pass reports and rewrites foldable expressions in place, nothing else; every
// node keeps its source position. A statement cut short by a syntax error (fewer expressions than
// its kind has) is not checked further here nor generated.
#pragma once

#include "translator/ast.h"

#include <cstddef>

void check_program(program& prog, diagnostics& diags);

// The expressions a statement of this kind always has when it parsed whole.
size_t expressions_needed(sk kind);

void check_flow(const program& prog, diagnostics& diags);
void check_procedures(const program& prog, diagnostics& diags);
void fold_constants(program& prog, diagnostics& diags);

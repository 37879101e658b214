// Arguments that must be written in one shape: LBOUND and UBOUND name an array, never one of its
// elements (the subscripts would otherwise be dropped without a word).
//
// Invariants: reads the tree only.
#include "translator/sema.h"

void check_argument_shapes(const program& prog, diagnostics& diags) {
    for (const expr& e : prog.exprs) {
        if (e.kind != ek::builtin || (e.text != "LBOUND" && e.text != "UBOUND") || e.args.empty())
            continue;
        const expr& a = prog.exprs[size_t(e.args[0])];
        if (a.kind == ek::name && !a.args.empty())
            diags.error(a.pos, "Expected: " + e.text + "(array [, dimension])");
    }
}

// The semantic pass's order: procedures first (what a name can call), then control flow, then
// folding, which rewrites expressions the others only read.
#include "translator/sema.h"

void check_program(program& prog, diagnostics& diags) {
    check_procedures(prog, diags);
    check_flow(prog, diags);
    fold_constants(prog, diags);
}

size_t expressions_needed(sk kind) {
    switch (kind) {
    case sk::if_:
    case sk::while_:
    case sk::do_:
    case sk::select:
    case sk::randomize:
    case sk::line_input:
    case sk::error_:
    case sk::on_goto:
    case sk::on_event:
        return 1;
    case sk::open:
        return 4;
    case sk::get_put:
    case sk::lock:
        return 3;
    case sk::lset:
    case sk::seek:
        return 2;
    case sk::field:
    case sk::chain:
        return 1;
    case sk::let:
    case sk::swap:
        return 2;
    case sk::for_:
    case sk::mid_assign:
        return 4;
    default:
        return 0;
    }
}

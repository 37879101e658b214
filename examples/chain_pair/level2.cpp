// LEVEL2.BAS, translated in the shape of generated code: statement ids, the statement end with
// its jump, and the dispatch.
#include "examples/chain_pair/chain_pair.h"

#include "runtime/basic_runtime.h"

namespace {

void level2_program(int32_t entry) {
    int32_t jump = entry;
    if (jump != 0) goto dispatch;
    program_begin(level2_program);
s1:
    if (print_item(literal("LEVEL2 runs with COMMAND$ = ")) && print_item(command_line))
        print_end();
    if ((jump = stmt_end(1, 20)) != 0) goto dispatch;
s2:
    files_statement(literal("LEVEL2"), 1);
    if ((jump = stmt_end(2, 30)) != 0) goto dispatch;
    program_fall_off_end(30);
dispatch:
    if (jump == frame_leave) return;
    switch (jump) {
    case 1:
        goto s1;
    case 2:
        goto s2;
    case 1 | resume_next_bit:
        goto s2;
    case 2 | resume_next_bit:
        program_fall_off_end(30);
    }
}

} // namespace

void level2_main() {
    level2_program(0);
    // Entry 0 never returns (the program's end does not); this keeps the promise if it did.
    end_program();
}

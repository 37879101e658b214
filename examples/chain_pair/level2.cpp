// LEVEL2.BAS, statement by statement.
#include "examples/chain_pair/chain_pair.h"

#include "runtime/core/run_state.h"
#include "runtime/files/file_system.h"
#include "runtime/process/program_end.h"
#include "runtime/process/statement_frame.h"

void level2_main() {
    program_temp_mark = temp_mark_now();
    do {
        if (print_item(literal("LEVEL2 runs with COMMAND$ = ")) && print_item(command_line))
            print_string(empty_string, 1);
    } while (statement_end(20));
    do
        files_statement(literal("LEVEL2"), 1);
    while (statement_end(30));
    end_program();
}

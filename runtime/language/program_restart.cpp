// RUN and CLEAR: the restart request, and the runtime state both put back to the start.
#include "runtime/language/program_restart.h"
#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/core/invariant.h"
#include "runtime/files/open_close.h"
#include "runtime/language/event_statements.h"
#include "runtime/language/frame.h"
#include "runtime/language/gosub.h"
#include "runtime/numbers/random.h"

namespace {

int32_t restart_start_id = 0;

// What RUN and CLEAR both put back: files closed, no error trap, no event trap.
void reset_program_state() {
    close_statement(0, 0);
    error_trap_reset();
    event_traps_all_off();
}

} // namespace

void run_statement(int32_t start_id) {
    if (pending_error.load() != 0) return;
    rt_invariant(start_id >= 0);
    // No trap may fire between here and the new start.
    event_traps_all_off();
    int32_t none = 0;
    if (!pending_error.compare_exchange_strong(none, program_restart_mark)) return;
    restart_start_id = start_id;
    event_pending.store(1);
}

int32_t program_restart_take(bool fresh_random) {
    if (pending_error.load() != program_restart_mark) return -1;
    pending_error.store(0);
    const int32_t at = restart_start_id;
    restart_start_id = 0;
    temp_release(program_temp_mark, 0);
    gosub_reset();
    reset_program_state();
    if (fresh_random) rnd_state = rnd_start_state;
    return at;
}

bool clear_statement() {
    if (pending_error.load() != 0) return false;
    if (procedure_depth > 0 || event_gosub_depth() > 0) {
        raise_error(error_illegal_function_call);
        return false;
    }
    reset_program_state();
    return pending_error.load() == 0;
}

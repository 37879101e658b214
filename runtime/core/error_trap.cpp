// The error trap and the statement check of frames with statement ids: where a pending error, an
// event handler's RETURN line or a retry sends the translated program next.
//
// A trapped error at module level goes to the handler at once. In a procedure the error stays
// pending (so the rest of each caller's statement does nothing) and every frame returns until the
// module's, whose statement (the CALL) becomes the failing one; ERL keeps the line where the
// error was raised. Program thread only.
#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/invariant.h"

int32_t trap_handler = 0;
bool trap_handler_running = false;
int32_t trap_err = 0;
int32_t trap_erl = 0;
int32_t trap_failing_id = 0;
int32_t procedure_depth = 0;
bool trap_unwinding = false;
int32_t trap_pending_jump = 0;
int32_t trap_dialog_line = 0;

void error_trap_reset() {
    trap_handler = 0;
    trap_handler_running = false;
    trap_err = 0;
    trap_erl = 0;
    trap_failing_id = 0;
    procedure_depth = 0;
    trap_unwinding = false;
    trap_pending_jump = 0;
    trap_dialog_line = 0;
}

namespace {

// Keeps the frames on the way out calling the check.
int32_t leave_frame() {
    trap_unwinding = true;
    event_pending.store(1);
    return frame_leave;
}

int32_t trapped_error(int32_t id, int32_t line) {
    if (!trap_unwinding) {
        trap_err = pending_error.load();
        trap_erl = line;
    }
    if (procedure_depth > 0) return leave_frame();
    trap_unwinding = false;
    trap_failing_id = id;
    trap_handler_running = true;
    pending_error.store(0);
    rt_invariant(trap_failing_id != 0);
    return trap_handler;
}

// A RUN is on its way to the program's start: every frame returns, and keeps the frames below
// it checking on their way out.
int32_t leave_for_restart() {
    event_pending.store(1);
    return frame_leave;
}

} // namespace

int32_t statement_check(int32_t id, int32_t line) {
    statement_check_hold();
    if (pending_error.load() == program_restart_mark) return leave_for_restart();
    if (pending_error.load() != 0) {
        if (id > 0 && error_trap_wanted()) return trapped_error(id, line);
        trap_unwinding = false;
        error_line = uint32_t(trap_dialog_line != 0 ? trap_dialog_line : line);
        trap_dialog_line = 0;
        error_dialog();
        return 0;
    }
    dispatch_events();
    if (pending_error.load() == program_restart_mark) return leave_for_restart();
    if (pending_error.load() != 0) {
        // A handler's own statements end with their own checks; an error left here came from
        // the dispatch itself and is this statement's.
        event_pending.store(1);
        return 0;
    }
    if (trap_pending_jump != 0) {
        if (procedure_depth > 0) return leave_frame();
        const int32_t jump = trap_pending_jump;
        trap_pending_jump = 0;
        trap_unwinding = false;
        return jump;
    }
    if (retry_statement.load() != 0) return id;
    return 0;
}

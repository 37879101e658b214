// ON ERROR GOTO, RESUME in its forms, ERROR, ERR and ERL.
//
// RESUME clears ERR (ERL keeps the line) and ends the handler; ON ERROR GOTO 0 inside a running
// handler raises the error being handled again, shown by the dialog with the failing line.
#include "runtime/language/error_statements.h"
#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/language/language_errors.h"

#include <cmath>

namespace {

// The end of the handler: false (and error 20) when no handler is running.
bool leave_handler() {
    if (pending_error.load() != 0) return false;
    if (!trap_handler_running) {
        raise_error(language_errors::resume_without_error);
        return false;
    }
    trap_handler_running = false;
    trap_err = 0;
    return true;
}

} // namespace

void on_error_goto(int32_t handler_id) {
    if (pending_error.load() != 0) return;
    trap_handler = handler_id > 0 ? handler_id : 0;
    if (handler_id > 0 || !trap_handler_running) return;
    trap_handler_running = false;
    trap_dialog_line = trap_erl;
    raise_error(trap_err);
}

int32_t resume_same() {
    return leave_handler() ? trap_failing_id : 0;
}

int32_t resume_next() {
    return leave_handler() ? (trap_failing_id | resume_next_bit) : 0;
}

int32_t resume_to(int32_t target_id) {
    return leave_handler() ? target_id : 0;
}

void error_statement(double n) {
    if (pending_error.load() != 0) return;
    const double k = std::nearbyint(n);
    if (!(k >= 1 && k <= 255)) {
        raise_error(error_illegal_function_call);
        return;
    }
    raise_error(int32_t(k));
}

int16_t err_function() {
    return int16_t(trap_err);
}

int32_t erl_function() {
    return trap_erl;
}

void handler_end_check(int32_t line) {
    if (!trap_handler_running) return;
    raise_error(language_errors::no_resume);
    // The dialog, whatever the trap: a running handler never takes an error.
    statement_check(0, line);
}

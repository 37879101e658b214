// The program's error trap and the frame state of translated code: ON ERROR's handler, ERR and
// ERL, the statement that failed, procedure nesting, and the jump the statement check hands back
// to the frame of the statement it ran for.
//
// Statements of translated code carry a small positive id (unique within their C++ function);
// every function of translated code has a dispatch `switch (jump) { case id: goto s_id; ... }`.
// statement_check returns one of:
//   0                   go on with the next statement
//   id                  run statement id (a retry of the same statement, the error handler, a
//                       RESUME, the target of RETURN line)
//   id | resume_next_bit  run the statement that follows statement id (RESUME NEXT)
//   frame_leave         return from the current C++ function at once: a procedure being unwound
//                       towards the module's error handler, or the end of an event's GOSUB
//
// Invariants: trap_handler_running implies trap_failing_id != 0; procedure_depth >= 0; while
// trap_unwinding is set pending_error (or trap_pending_jump) is non-zero and event_pending stays
// set, so every frame on the way out calls the check. Program thread only.
#pragma once

#include <cstdint>

constexpr int32_t resume_next_bit = 0x40000000;
constexpr int32_t frame_leave = -1;

// ON ERROR GOTO's handler (the statement id of its label in the module function), 0 for none.
extern int32_t trap_handler;
// True from the jump to the handler until RESUME (or ON ERROR GOTO 0).
extern bool trap_handler_running;
// ERR and ERL: the number and line of the last error handed to the handler.
extern int32_t trap_err;
extern int32_t trap_erl;
// The module-level statement that failed (a CALL when the error came from a procedure).
extern int32_t trap_failing_id;
// Procedures (SUB, FUNCTION, DEF FN) entered and not yet left; 0 in module-level code (and in an
// event's GOSUB handler, which runs as module code).
extern int32_t procedure_depth;
// Set while a procedure returns at once because its module must take over (a trapped error, or
// the target of an event handler's RETURN line).
extern bool trap_unwinding;
// A module-level statement id the unwinding carries (RETURN line from an event handler), or 0.
extern int32_t trap_pending_jump;

// RUN: while the program's frames return towards its start, pending_error holds this number (no
// error has it), so each statement on the way does nothing and every statement check hands back
// frame_leave; the program's outermost call then starts it again (language/program_restart.h).
constexpr int32_t program_restart_mark = 0x7FFF0001;

// The line the dialog shows for the error being re-raised by ON ERROR GOTO 0 inside the handler
// (the failing statement's line), 0 when the check's own line is meant.
extern int32_t trap_dialog_line;

// True when a pending error would go to the program's handler rather than the dialog.
inline bool error_trap_wanted() {
    return trap_handler != 0 && !trap_handler_running;
}

// The statement check of a frame that knows its statement id: the hold loop, the error trap (or
// the dialog), event handlers, unwinding. Returns the jump described above. Program thread only.
int32_t statement_check(int32_t id, int32_t line);
// Forgets the handler and every trap state (a new program start, tests).
void error_trap_reset();

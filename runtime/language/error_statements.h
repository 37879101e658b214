// ON ERROR GOTO, RESUME, ERROR, ERR and ERL (the state lives in core/error_trap.h).
//
// A trapped error reaches the handler at the statement check: ERR and ERL are set, the error is
// cleared and the frame jumps to the handler's statement id. Inside a procedure the check makes
// the frame return at once (frame_leave) with the error kept, and every caller does the same until
// module level, where the CALL is the failing statement. While the handler runs a further error
// shows the dialog. Program thread only.
//
// How generated code uses it:
//   ON ERROR GOTO 500:  on_error_goto(id_of_500);     ON ERROR GOTO 0: on_error_goto(0);
//   RESUME / RESUME 0:  jump = resume_same();        if (jump) goto dispatch;  then the end
//   RESUME NEXT:        jump = resume_next();        (dispatch maps id | resume_next_bit)
//   RESUME 300:         jump = resume_to(id_of_300);
//   ERROR n:            error_statement(n);
//   ERR, ERL:           err_function(), erl_function()
//   the module's last statement falls into program_fall_off_end (process/program_end.h), which
//   raises error 19 ("No RESUME") when a handler is still running.
#pragma once

#include <cstdint>

void on_error_goto(int32_t handler_id);
int32_t resume_same();
int32_t resume_next();
int32_t resume_to(int32_t target_id);
// ERROR n: n rounded as CINT; 1 to 255 raises n (numbers without a message show "Unprintable
// error"); anything else is error 5.
void error_statement(double n);
int16_t err_function();
int32_t erl_function();
// The module's code ran off its end: with a handler still running that is error 19 ("No RESUME"),
// shown by the dialog with the line given (program_fall_off_end calls it before the ending).
void handler_end_check(int32_t line);

// RUN and CLEAR: starting the program again, and putting its state back without a jump.
//
// RUN hands pending_error the restart mark (core/error_trap.h), so the rest of the running
// statement does nothing and every frame, procedures and event handlers included, returns
// through its statement check; the program's outermost call (`kv_program`) then takes the
// restart, resets its variables and calls the module function again. The restart closes every
// file (their buffered output written first), empties the GOSUB stack, switches error and event
// trapping off and forgets every procedure frame; the screen, its mode and TRON stay as they
// are. CLEAR resets the same state without a jump, at module level only: with a procedure or an
// event handler running beneath it, variables they hold by reference could be freed.
//
// Invariant: restart_start_id is 0 unless a RUN is on its way out. Program thread only.
//
// How generated code uses it:
//   RUN:        run_statement(0);      RUN 100: run_statement(id_of_100);  then the statement end
//   kv_program: kv_module(0); while ((at = program_restart_take(old)) >= 0) { kv_reset(true);
//               kv_start_at = at; kv_module(0); }
//   CLEAR:      if (clear_statement()) kv_reset(false);
#pragma once

#include <cstdint>

// RUN [line]: start_id is the module statement to start at, 0 for the first.
void run_statement(int32_t start_id);
// Whether a RUN reached the outermost call: -1 when not, else the statement id to start at (0
// for the first). Takes the request and resets the runtime's side of the program state;
// fresh_random also starts RND's sequence again, as the interpreters did.
int32_t program_restart_take(bool fresh_random);
// The runtime's part of CLEAR: false (with error 5 when it is the cause) when it may not run here.
bool clear_statement();

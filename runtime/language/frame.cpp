// Program start for translated code: the module function, the temporary mark, the main routine's
// lock, and the event runner that enters the module function for GOSUB handlers.
#include "runtime/language/frame.h"
#include "runtime/core/error_trap.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/lock_pool.h"
#include "runtime/language/gosub.h"

module_function program_module = nullptr;

void program_begin(module_function module) {
    program_temp_mark = temp_mark_now();
    if (!main_routine_lock) take_main_routine_lock();
    program_module = module;
    event_gosub_runner = module ? run_event_gosub : nullptr;
    gosub_reset();
    error_trap_reset();
}

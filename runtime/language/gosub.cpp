// The GOSUB return stack, procedure frames and the GOSUB of an event handler.
//
// Invariants: 0 <= gosub_top <= gosub_depth_limit; every entry above a procedure frame's base
// carries that frame's serial or a newer one; an entry with return id 0 is an event's, and is the
// first entry of its frame.
#include "runtime/language/gosub.h"
#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/language/language_errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/core/invariant.h"
#include "runtime/core/lock_pool.h"
#include "runtime/language/frame.h"

#include <cmath>
#include <cstdlib>

gosub_stack_state gosub_state = {nullptr, 0, 0, 0};

namespace {

gosub_entry*& gosub_stack = gosub_state.stack;
int32_t& gosub_capacity = gosub_state.capacity;
int32_t& gosub_top = gosub_state.top;
int32_t& current_frame = gosub_state.frame;
int32_t frame_counter = 0;
int32_t event_handlers_running = 0;

bool gosub_reserve() {
    if (gosub_top < gosub_capacity) return true;
    if (gosub_capacity >= gosub_depth_limit) return false;
    int32_t want = gosub_capacity == 0 ? 256 : gosub_capacity * 2;
    if (want > gosub_depth_limit) want = gosub_depth_limit;
    auto* grown =
        static_cast<gosub_entry*>(realloc(gosub_stack, size_t(want) * sizeof(gosub_entry)));
    if (!grown) return false;
    gosub_stack = grown;
    gosub_capacity = want;
    return true;
}

bool push_entry(int32_t return_id) {
    if (gosub_top >= gosub_depth_limit || !gosub_reserve()) {
        raise_error(error_out_of_memory);
        return false;
    }
    gosub_stack[gosub_top++] = {return_id, current_frame};
    return true;
}

// Pops this frame's top entry: its return id (0 for an event's), or -1 with error 3.
int32_t pop_entry() {
    if (gosub_top == 0 || gosub_stack[gosub_top - 1].frame != current_frame) {
        raise_error(language_errors::return_without_gosub);
        return -1;
    }
    return gosub_stack[--gosub_top].return_id;
}

} // namespace

bool gosub_push_slow(int32_t return_id) {
    if (pending_error.load() != 0) return false;
    rt_invariant(return_id > 0);
    return push_entry(return_id);
}

int32_t gosub_return_slow() {
    if (pending_error.load() != 0) return 0;
    const int32_t id = pop_entry();
    if (id < 0) return 0;
    return id == 0 ? frame_leave : id;
}

int32_t gosub_return_to(int32_t target_id) {
    if (pending_error.load() != 0) return 0;
    const int32_t id = pop_entry();
    if (id < 0) return 0;
    if (id != 0) return target_id;
    // From an event's handler: leave it, and let the interrupted frames unwind to the module,
    // which then goes on at the target.
    trap_pending_jump = target_id;
    event_pending.store(1);
    return frame_leave;
}

int32_t event_gosub_depth() {
    return event_handlers_running;
}

int32_t gosub_depth() {
    return gosub_top;
}

int32_t gosub_frame() {
    return current_frame;
}

void gosub_reset() {
    gosub_top = 0;
    current_frame = 0;
    frame_counter = 0;
}

int32_t on_select(double n, int32_t count) {
    if (pending_error.load() != 0) return 0;
    const double k = std::nearbyint(n);
    if (!(k >= 0 && k <= 255)) {
        raise_error(error_illegal_function_call);
        return 0;
    }
    const int32_t i = int32_t(k);
    return i <= count ? i : 0;
}

procedure_frame::procedure_frame()
    : saved_frame(current_frame), gosub_base(gosub_top), lock(nullptr), ok(true) {
    current_frame = ++frame_counter;
    ++procedure_depth;
    if (procedure_depth > procedure_depth_limit) {
        raise_error(error_out_of_memory);
        ok = false;
        return;
    }
    lock = routine_lock_enter();
}

procedure_frame::~procedure_frame() {
    routine_lock_leave(lock);
    // Entries this procedure's GOSUBs left behind go with it.
    if (gosub_top > gosub_base) gosub_top = gosub_base;
    current_frame = saved_frame;
    --procedure_depth;
    rt_invariant(procedure_depth >= 0);
}

void run_event_gosub(int32_t handler_id) {
    if (!program_module) return;
    const int32_t saved_frame = current_frame;
    const int32_t saved_depth = procedure_depth;
    const int32_t base = gosub_top;
    current_frame = ++frame_counter;
    procedure_depth = 0;
    ++event_handlers_running;
    if (push_entry(0)) program_module(handler_id);
    --event_handlers_running;
    if (gosub_top > base) gosub_top = base;
    current_frame = saved_frame;
    procedure_depth = saved_depth;
}

// GOSUB and RETURN, procedure frames, ON ... GOTO / GOSUB selection.
//
// The return stack holds statement ids. Each entry carries the frame it was pushed in (a serial
// that every procedure call and every event's GOSUB takes anew), so a RETURN in a procedure never
// pops the module's entries (error 3), and entries a procedure leaves behind are dropped when it
// returns. The stack is bounded: a GOSUB beyond gosub_depth_limit is error 7 ("Out of memory"),
// never a crash. Program thread only.
//
// How generated code uses it (jump and dispatch as in core/error_trap.h):
//   GOSUB 100 (statement 7, followed by statement 8):
//       s7: if (gosub_push(8)) goto s_of_100;
//           if ((jump = stmt_end(7, line)) != 0) goto dispatch;
//   RETURN:       jump = gosub_return();        if (jump) goto dispatch;  then the statement end
//   RETURN 300:   jump = gosub_return_to(id_of_300); if (jump) goto dispatch; then the statement
//   end dispatch:     if (jump == frame_leave) return ...; switch (jump) { ... } ON n GOTO a, b, c:
//   switch (on_select(n, 3)) { case 1: goto sa; case 2: ... } (0 falls through) ON n GOSUB a, b: k
//   = on_select(n, 2); if (k && gosub_push(next)) switch (k) { ... } every SUB, FUNCTION and DEF FN
//   opens with `procedure_frame frame;` (its destructor runs on every return path).
#pragma once

#include "runtime/core/errors.h"

#include <atomic>
#include <cstdint>

struct lock_record;

constexpr int32_t gosub_depth_limit = 65536;

// The return stack, visible for the inline paths below: entries [0, top) of stack, which has room
// for capacity (never more than gosub_depth_limit); frame is the serial of the running frame.
struct gosub_entry {
    int32_t return_id; // 0: pushed by an event's GOSUB
    int32_t frame;
};
struct gosub_stack_state {
    gosub_entry* stack;
    int32_t top;
    int32_t capacity;
    int32_t frame;
};
extern gosub_stack_state gosub_state;

bool gosub_push_slow(int32_t return_id);
int32_t gosub_return_slow();

// Pushes a return point; false with error 7 when the stack is full (or an error is pending).
inline bool gosub_push(int32_t return_id) {
    gosub_stack_state& g = gosub_state;
    if (g.top < g.capacity && pending_error.load(std::memory_order_relaxed) == 0) [[likely]] {
        g.stack[g.top++] = {return_id, g.frame};
        return true;
    }
    return gosub_push_slow(return_id);
}
// RETURN: the id to continue at, frame_leave when the entry was pushed by an event (the generated
// module function then returns to the runtime), 0 with error 3 when this frame pushed nothing.
inline int32_t gosub_return() {
    gosub_stack_state& g = gosub_state;
    if (g.top > 0 && pending_error.load(std::memory_order_relaxed) == 0) [[likely]] {
        const gosub_entry e = g.stack[g.top - 1];
        if (e.frame == g.frame && e.return_id != 0) [[likely]] {
            --g.top;
            return e.return_id;
        }
    }
    return gosub_return_slow();
}
// RETURN line: pops as RETURN does, then continues at target_id (from an event's GOSUB, after the
// interrupted procedures have been left).
int32_t gosub_return_to(int32_t target_id);
// Entries on the stack (tests, the depth benchmark).
int32_t gosub_depth();
void gosub_reset();

// ON n GOTO / GOSUB with count targets: n rounded as CINT; 0 or above count falls through (0), a
// negative n or one above 255 is error 5.
int32_t on_select(double n, int32_t count);

// A procedure's frame: entering takes a fresh GOSUB frame, counts procedure_depth and the
// routine's lock; leaving restores them and drops the GOSUB entries of the frame. Procedures
// nested beyond procedure_depth_limit raise error 7 at entry and the frame reports it through
// ok (the generated procedure then returns at once; the statement check unwinds).
constexpr int32_t procedure_depth_limit = 20000;
struct procedure_frame {
    int32_t saved_frame;
    int32_t gosub_base;
    lock_record* lock;
    bool ok;
    procedure_frame();
    ~procedure_frame();
    procedure_frame(const procedure_frame&) = delete;
    procedure_frame& operator=(const procedure_frame&) = delete;
};

// The current GOSUB frame serial (tests).
int32_t gosub_frame();

// An event's GOSUB: runs the module function at handler_id as module-level code in a frame of its
// own, with an entry that makes its RETURN hand back frame_leave; returns when that RETURN ran
// (or the handler left the module function some other way). Installed as the event dispatch for
// programs that register a module function with program_begin.
void run_event_gosub(int32_t handler_id);
// Event GOSUB handlers running (nested ones counted each); 0 in the program's own flow.
int32_t event_gosub_depth();

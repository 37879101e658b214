// GOSUB and RETURN, ON ERROR with every RESUME form, errors in handlers and in procedures, and
// event handlers entered through the module function: small programs written by hand in the
// shape the translator generates (statement ids, a dispatch, the statement end).
#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/language/arithmetic.h"
#include "runtime/language/error_statements.h"
#include "runtime/language/event_statements.h"
#include "runtime/language/frame.h"
#include "runtime/language/gosub.h"
#include "runtime/process/startup.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Shared trace that every hand-written program appends to; tests compare its whole content, so
// each note ends with a space, and SetUp clears it.
std::string trace;
void note(const std::string& s) {
    trace += s;
    trace += ' ';
}

// Message boxes fall back to stderr without a display and answer as Yes does.
class flow : public testing::Test {
  protected:
    // take_error drops any error a previous test left pending. Capture starts last so that every
    // message box shown by the test's program lands in dialogs().
    void SetUp() override {
        runtime_prepare_headless();
        take_error();
        if (const char* d = getenv("DISPLAY")) saved_display = d;
        unsetenv("DISPLAY");
        trace.clear();
        capture();
    }
    // Ends the capture only if the test left one running, because dialogs() ends it and some tests
    // start a new one afterwards. program_begin(nullptr) leaves no module function registered for
    // the next test.
    void TearDown() override {
        if (capturing) dialogs();
        if (!saved_display.empty()) setenv("DISPLAY", saved_display.c_str(), 1);
        take_error();
        program_begin(nullptr);
    }
    void capture() {
        testing::internal::CaptureStderr();
        capturing = true;
    }
    // What the message boxes said since the capture began; ends the capture.
    std::string dialogs() {
        capturing = false;
        return testing::internal::GetCapturedStderr();
    }
    bool capturing = false;
    std::string saved_display;
};

// 10 GOSUB 100 / 20 PRINT "back" / 30 RETURN / 40 CALL inner / 50 END
// 100 PRINT "sub" / 110 RETURN
// SUB inner: RETURN (its frame pushed nothing: error 3 even with the module's entries below)
void inner_return() {
    // The frame marks a new procedure level, so the RETURN below finds no GOSUB entry of its own
    // even though the module pushed one.
    procedure_frame frame;
    int32_t jump = 0;
p1:
    jump = gosub_return();
    if (jump) goto dispatch;
    // stmt_end(id, line) returns 0 to carry on, or a statement id or frame_leave to jump to; the
    // line is the one ERL and the dialogs show.
    if ((jump = stmt_end(1, 1000)) != 0) goto dispatch;
p2:
    note("inner");
    if ((jump = stmt_end(2, 1010)) != 0) goto dispatch;
    return;
dispatch:
    // frame_leave unwinds this procedure back to its caller's next stmt_end.
    if (jump == frame_leave) return;
    switch (jump) {
    case 1:
        goto p1;
    case 2:
        goto p2;
    }
}

// Entry 0 runs from the top and registers this function with program_begin; a nonzero entry jumps
// straight to that statement through the dispatch.
void gosub_program(int32_t entry) {
    int32_t jump = entry;
    if (jump != 0) goto dispatch;
    program_begin(gosub_program);
s1:
    // A successful push records statement 2 as the return point and jumps to the subroutine. A
    // refused push returns false and falls through with error 7 pending.
    if (gosub_push(2)) goto s10;
    if ((jump = stmt_end(1, 10)) != 0) goto dispatch;
s2:
    note("back");
    if ((jump = stmt_end(2, 20)) != 0) goto dispatch;
s3:
    jump = gosub_return();
    if (jump) goto dispatch;
    if ((jump = stmt_end(3, 30)) != 0) goto dispatch;
s4:
    note("end");
    return;
s10:
    note("sub");
    if ((jump = stmt_end(10, 100)) != 0) goto dispatch;
s11:
    inner_return();
    if ((jump = stmt_end(11, 105)) != 0) goto dispatch;
s12:
    // Pops the entry pushed at s1, so jump is 2 and the dispatch resumes at s2 ("back").
    jump = gosub_return();
    if (jump) goto dispatch;
    if ((jump = stmt_end(12, 110)) != 0) goto dispatch;
    return;
dispatch:
    if (jump == frame_leave) return;
    switch (jump) {
    case 1:
        goto s1;
    case 2:
        goto s2;
    case 3:
        goto s3;
    case 4:
        goto s4;
    case 10:
        goto s10;
    case 11:
        goto s11;
    case 12:
        goto s12;
    }
}

// Trace: s10 "sub", then inner's RETURN fails (dialog at 1000) and Yes continues to "inner". s12
// returns to s2 "back", s3's RETURN fails at 30, and s4 writes "end".
TEST_F(flow, gosub_returns_to_its_caller_and_return_without_gosub_is_error_3_in_every_frame) {
    gosub_program(0);
    EXPECT_EQ(trace, "sub inner back end ");
    const std::string shown = dialogs();
    EXPECT_NE(shown.find("Unhandled Error #3\nLine:1000\nRETURN without GOSUB"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Unhandled Error #3\nLine:30\nRETURN without GOSUB"), std::string::npos)
        << shown;
    EXPECT_EQ(gosub_depth(), 0);
}

// Pushes until a push is refused. The refused push raises 7 and adds nothing, so exactly
// gosub_depth_limit pops return 1, and one more returns 0 with error 3.
TEST_F(flow, gosub_depth_ends_in_out_of_memory_not_a_crash) {
    program_begin(nullptr);
    int32_t pushed = 0;
    while (gosub_push(1))
        ++pushed;
    EXPECT_EQ(pushed, gosub_depth_limit);
    EXPECT_EQ(take_error(), 7);
    for (int32_t k = 0; k < pushed; ++k)
        ASSERT_EQ(gosub_return(), 1);
    EXPECT_EQ(gosub_return(), 0);
    EXPECT_EQ(take_error(), 3);
}

// on_select rounds half to even: 2.5 picks 2, and 3.5 becomes 4, which is past the 3 targets, so
// it falls through with 0. -0.4 rounds to 0 and also falls through. Values that round outside
// 0..255, such as -1, 256 and 1e300, raise error 5.
TEST_F(flow, on_select_picks_a_target_falls_through_or_raises_5) {
    struct row {
        double n;
        int32_t pick;
        int32_t error;
    };
    const row rows[] = {{1, 1, 0},   {3, 3, 0},  {2.5, 2, 0}, {3.5, 0, 0},  {0, 0, 0},
                        {255, 0, 0}, {-1, 0, 5}, {256, 0, 5}, {-0.4, 0, 0}, {1e300, 0, 5}};
    for (const row& r : rows) {
        EXPECT_EQ(on_select(r.n, 3), r.pick) << r.n;
        EXPECT_EQ(take_error(), r.error) << r.n;
    }
}

// The error-trap program. The handler's last statement depends on the mode.
enum class resume_mode { next, same, line, error_in_handler, trap_off_in_handler, none };
// Globals persist across tests. mode picks the handler's statement at s91, divisor 0 makes
// statement 2 fail with error 11, and sub_failures_left counts how many more calls of failing_sub
// raise error 5.
resume_mode mode = resume_mode::next;
int16_t divisor = 0;
int16_t result = 0;
int32_t sub_failures_left = 1000;

// SUB fail: 500 ERROR 5 / 510 PRINT "p2"
void failing_sub() {
    procedure_frame frame;
    int32_t jump = 0;
p1:
    if (sub_failures_left-- > 0) error_statement(5);
    if ((jump = stmt_end(1, 500)) != 0) goto dispatch;
p2:
    note("p2");
    if ((jump = stmt_end(2, 510)) != 0) goto dispatch;
    return;
dispatch:
    if (jump == frame_leave) return;
    switch (jump) {
    case 1:
        goto p1;
    case 2:
        goto p2;
    // A RESUME NEXT aimed at statement 1 of this frame continues at the statement after it.
    case 1 | resume_next_bit:
        goto p2;
    }
}

void trap_program(int32_t entry) {
    int32_t jump = entry;
    if (jump != 0) goto dispatch;
    program_begin(trap_program);
s1:
    // Arms the handler that starts at statement id 90.
    on_error_goto(90);
    if ((jump = stmt_end(1, 10)) != 0) goto dispatch;
s2:
    // With divisor 0 this raises error 11 and result reads 0 afterwards (the trace shows "r0").
    result = int_idiv(100, divisor);
    if ((jump = stmt_end(2, 20)) != 0) goto dispatch;
s3:
    note("r" + std::to_string(result));
    if ((jump = stmt_end(3, 30)) != 0) goto dispatch;
s4:
    failing_sub();
    if ((jump = stmt_end(4, 40)) != 0) goto dispatch;
s5:
    note("end");
    if ((jump = stmt_end(5, 50)) != 0) goto dispatch;
    return;
s90:
    // Records ERR and ERL of the error being handled, e.g. "h11@20" for the division.
    note("h" + std::to_string(err_function()) + "@" + std::to_string(erl_function()));
    if ((jump = stmt_end(90, 900)) != 0) goto dispatch;
s91:
    switch (mode) {
    case resume_mode::next:
        // Returns the failing statement's id with resume_next_bit set; the dispatch maps that to
        // the following statement.
        jump = resume_next();
        break;
    case resume_mode::same:
        // The divisor changes before RESUME so that the re-run division gives 100 / 4 = 25.
        divisor = 4;
        jump = resume_same();
        break;
    case resume_mode::line:
        jump = resume_to(5);
        break;
    case resume_mode::error_in_handler:
        result = int_mul(300, 300);
        jump = 0;
        break;
    case resume_mode::trap_off_in_handler:
        on_error_goto(0);
        jump = 0;
        break;
    case resume_mode::none:
        jump = 0;
        break;
    }
    if (jump) goto dispatch;
    if ((jump = stmt_end(91, 910)) != 0) goto dispatch;
s92:
    // Reached only in the modes whose s91 leaves jump at 0.
    note("handler end");
    jump = resume_next();
    if (jump) goto dispatch;
    if ((jump = stmt_end(92, 920)) != 0) goto dispatch;
    return;
dispatch:
    if (jump == frame_leave) return;
    switch (jump) {
    case 1:
        goto s1;
    case 2:
        goto s2;
    case 3:
        goto s3;
    case 4:
        goto s4;
    case 5:
        goto s5;
    case 90:
        goto s90;
    case 91:
        goto s91;
    case 92:
        goto s92;
    // Each statement n resumed with NEXT continues at n + 1; statement 5 is the last one, so it
    // returns.
    case 1 | resume_next_bit:
        goto s2;
    case 2 | resume_next_bit:
        goto s3;
    case 3 | resume_next_bit:
        goto s4;
    case 4 | resume_next_bit:
        goto s5;
    case 5 | resume_next_bit:
        return;
    }
}

TEST_F(flow, resume_next_goes_on_after_the_failing_statement_and_procedures_unwind_to_the_call) {
    mode = resume_mode::next;
    divisor = 0;
    trap_program(0);
    // ERL of the error in the SUB is the SUB's line; the CALL is the statement RESUME NEXT
    // passes, so "p2" never runs.
    EXPECT_EQ(trace, "h11@20 r0 h5@500 end ");
    EXPECT_EQ(dialogs(), "");
    EXPECT_EQ(err_function(), 0) << "RESUME clears ERR";
    // ERL keeps the last error's line even though RESUME cleared ERR.
    EXPECT_EQ(erl_function(), 500);
}

TEST_F(flow, resume_runs_the_failing_statement_again) {
    mode = resume_mode::same;
    divisor = 0;
    // Only the first call of failing_sub fails, so the re-run CALL succeeds and prints "p2".
    sub_failures_left = 1;
    trap_program(0);
    // RESUME re-runs the division (now by 4), and the CALL, whose SUB succeeds the second time.
    EXPECT_EQ(trace, "h11@20 r25 h5@500 p2 end ");
    // Restores the default so that later tests keep failing in the SUB.
    sub_failures_left = 1000;
}

TEST_F(flow, resume_line_jumps_to_its_target) {
    mode = resume_mode::line;
    divisor = 0;
    trap_program(0);
    // RESUME 5 skips statements 3 and 4 entirely, so no "r" note and no handler pass for the SUB.
    EXPECT_EQ(trace, "h11@20 end ");
}

// Each of the two trapped errors runs the handler, fails at 910, shows the dialog, and then
// reaches s92's RESUME NEXT.
TEST_F(flow, an_error_inside_the_handler_shows_the_dialog) {
    mode = resume_mode::error_in_handler;
    divisor = 0;
    trap_program(0);
    const std::string shown = dialogs();
    EXPECT_NE(shown.find("Unhandled Error #6\nLine:910\nOverflow"), std::string::npos) << shown;
    // After Yes the handler goes on and its RESUME NEXT returns to the program.
    EXPECT_EQ(trace, "h11@20 handler end r0 h5@500 handler end end ");
}

TEST_F(flow, on_error_goto_0_inside_the_handler_shows_the_error_being_handled) {
    mode = resume_mode::trap_off_in_handler;
    divisor = 0;
    trap_program(0);
    const std::string shown = dialogs();
    EXPECT_NE(shown.find("Unhandled Error #11\nLine:20\nDivision by zero"), std::string::npos)
        << shown;
    // The handler's RESUME NEXT then finds no error being handled: error 20.
    EXPECT_NE(shown.find("Unhandled Error #20\nLine:920\nRESUME without error"), std::string::npos)
        << shown;
}

// With no handler running, handler_end_check says nothing. After arming statement 5 and raising
// 53, statement_check returns the handler's id 5 and marks the handler running, so running off its
// end at 70 reports 19.
TEST_F(flow, resume_without_error_and_a_handler_running_off_the_end) {
    program_begin(nullptr);
    EXPECT_EQ(resume_next(), 0);
    EXPECT_EQ(take_error(), 20);
    handler_end_check(70);
    EXPECT_EQ(dialogs(), "") << "no handler running: nothing to say";
    capture();
    on_error_goto(5);
    raise_error(53);
    EXPECT_EQ(statement_check(3, 30), 5);
    EXPECT_TRUE(trap_handler_running);
    handler_end_check(70);
    const std::string shown = dialogs();
    EXPECT_NE(shown.find("Unhandled Error #19\nLine:70\nNo RESUME"), std::string::npos) << shown;
    capture();
}

// Integers 1..255 raise themselves; 0, 256, negatives and 1e300 raise 5; 6.5 rounds to 6. Number
// 200 has no message text, so its dialog reads "Unprintable error", and statement_check returns 0
// after Yes.
TEST_F(flow, error_statement_raises_its_number_and_unknown_numbers_are_unprintable) {
    program_begin(nullptr);
    struct row {
        double n;
        int32_t error;
    };
    const row rows[] = {{200, 200}, {11, 11}, {1, 1},     {255, 255}, {0, 5},
                        {256, 5},   {-3, 5},  {1e300, 5}, {6.5, 6}};
    for (const row& r : rows) {
        error_statement(r.n);
        EXPECT_EQ(take_error(), r.error) << r.n;
    }
    raise_error(200);
    EXPECT_EQ(statement_check(1, 77), 0);
    const std::string shown = dialogs();
    EXPECT_NE(shown.find("Unhandled Error #200\nLine:77\nUnprintable error"), std::string::npos)
        << shown;
    capture();
}

// Event handlers: ON KEY(1) GOSUB 50, fired at module level and inside a SUB; a STOPped trap
// keeps its event for KEY(1) ON; RETURN line from a handler leaves the SUB it interrupted.
bool return_to_line = false;

// Counts one more pending key-1 event and sets the global flag, so the next statement check runs
// the bound handler.
void fire_key_1() {
    on_key_row& row = on_key_table[1];
    trap_store(row.pending, uint8_t(trap_load(row.pending) + 1));
    event_pending.store(1);
}

// The event fires inside a procedure frame; its handler still runs as the module's statement 50 at
// this SUB's stmt_end.
void sub_with_event() {
    procedure_frame frame;
    int32_t jump = 0;
p1:
    fire_key_1();
    note("in sub");
    if ((jump = stmt_end(1, 300)) != 0) goto dispatch;
p2:
    note("sub after");
    if ((jump = stmt_end(2, 310)) != 0) goto dispatch;
    return;
dispatch:
    if (jump == frame_leave) return;
    switch (jump) {
    case 1:
        goto p1;
    case 2:
        goto p2;
    }
}

void event_program(int32_t entry) {
    int32_t jump = entry;
    if (jump != 0) goto dispatch;
    program_begin(event_program);
s1:
    // Binds key 1 to statement 50 and enables it. Both are needed before fire_key_1 has any
    // effect.
    on_key_gosub(1, 50);
    key_trap_on(1);
    if ((jump = stmt_end(1, 10)) != 0) goto dispatch;
s2:
    // "s2" is noted before the handler runs, because events are taken at stmt_end.
    fire_key_1();
    note("s2");
    if ((jump = stmt_end(2, 20)) != 0) goto dispatch;
s3:
    sub_with_event();
    if ((jump = stmt_end(3, 30)) != 0) goto dispatch;
s4:
    // While stopped, the event stays pending; key_trap_on at s5 delivers it at that statement's
    // end, which gives "on key1".
    key_trap_stop(1);
    fire_key_1();
    note("stopped");
    if ((jump = stmt_end(4, 40)) != 0) goto dispatch;
s5:
    key_trap_on(1);
    note("on");
    if ((jump = stmt_end(5, 45)) != 0) goto dispatch;
s6:
    return_to_line = true;
    // This time the handler's RETURN 7 leaves the interrupted SUB, so "sub after" and "not here"
    // are skipped.
    sub_with_event();
    if ((jump = stmt_end(6, 46)) != 0) goto dispatch;
    note("not here");
s7:
    note("line 47");
    return;
s50:
    // gosub_frame() is nonzero inside an event handler, so the note reads "key1".
    note("key" + std::to_string(gosub_frame() != 0));
    if ((jump = stmt_end(50, 500)) != 0) goto dispatch;
s51:
    jump = return_to_line ? gosub_return_to(7) : gosub_return();
    if (jump) goto dispatch;
    if ((jump = stmt_end(51, 510)) != 0) goto dispatch;
    return;
dispatch:
    if (jump == frame_leave) return;
    switch (jump) {
    case 1:
        goto s1;
    case 2:
        goto s2;
    case 3:
        goto s3;
    case 4:
        goto s4;
    case 5:
        goto s5;
    case 6:
        goto s6;
    case 7:
        goto s7;
    case 50:
        goto s50;
    case 51:
        goto s51;
    }
}

TEST_F(flow, event_handlers_run_as_module_gosubs_wherever_the_event_fires) {
    return_to_line = false;
    event_program(0);
    EXPECT_EQ(trace, "s2 key1 in sub key1 sub after stopped on key1 in sub key1 line 47 ");
    EXPECT_EQ(dialogs(), "");
    EXPECT_EQ(procedure_depth, 0);
    EXPECT_EQ(gosub_depth(), 0);
    // Unbinds and disables key 1 so that no binding leaks into other tests.
    on_key_gosub(1, 0);
    key_trap_off(1);
}

TEST_F(flow, event_statements_check_their_numbers) {
    program_begin(nullptr);
    // Key numbers -1, 32 and 1000 are refused by both statements, and 0 is refused by
    // on_key_gosub.
    const int32_t bad_keys[] = {-1, 32, 1000};
    for (int32_t n : bad_keys) {
        on_key_gosub(n, 5);
        EXPECT_EQ(take_error(), 5) << n;
        key_trap_on(n);
        EXPECT_EQ(take_error(), 5) << n;
    }
    on_key_gosub(0, 5);
    EXPECT_EQ(take_error(), 5);
    // Timer intervals 0, 0.5, 86401, -1 and 1e300 are each refused with error 5.
    for (double s : {0.0, 0.5, 86401.0, -1.0, 1e300}) {
        on_timer_gosub(s, 5);
        EXPECT_EQ(take_error(), 5) << s;
    }
    on_device_gosub(0, 0, 5);
    EXPECT_EQ(take_error(), 5);
    on_device_gosub(1, 256, 5);
    EXPECT_EQ(take_error(), 5);
    device_trap_on(257, 0);
    EXPECT_EQ(take_error(), 5);
}

// program_begin registers event_program so that the timer handler can enter it at statement 50.
TEST_F(flow, a_due_timer_runs_its_handler_once_and_wakes_sleep) {
    program_begin(event_program);
    on_timer_gosub(2, 50);
    timer_on();
    return_to_line = false;
    on_timer_row& row = on_timer_table.load()[0];
    // row.last holds the start time set by timer_on. With a 2 second interval, the scan at start +
    // 1 is not due and the scan at start + 2.5 is.
    const double start = std::atomic_ref<double>(row.last).load();
    EXPECT_GT(start, 0);
    on_timer_scan(start + 1);
    EXPECT_EQ(trap_load(row.pending), 0);
    on_timer_scan(start + 2.5);
    EXPECT_EQ(trap_load(row.pending), 1);
    // The handler's RETURN pops the event's own entry: it is left at the handler's frame.
    gosub_push(1);
    sleep_wake.store(0);
    // The check runs the handler ("key1"), wakes a sleep by setting sleep_wake to 1, and still
    // returns 0 to the interrupted statement.
    EXPECT_EQ(statement_check(1, 10), 0);
    EXPECT_EQ(trace, "key1 ");
    EXPECT_EQ(sleep_wake.load(), 1u);
    EXPECT_EQ(gosub_depth(), 1);
    timer_off();
    on_timer_gosub(1, 0);
}

} // namespace

// RUN and CLEAR in the runtime: a RUN inside a procedure leaves every frame through its statement
// check and reaches the outermost call with the program's state put back; CLEAR is refused where
// a procedure or an event handler runs beneath it. Small programs written by hand in the shape
// the translator generates.
#include "runtime/core/error_trap.h"
#include "runtime/core/errors.h"
#include "runtime/core/event_traps.h"
#include "runtime/language/error_statements.h"
#include "runtime/language/event_statements.h"
#include "runtime/language/frame.h"
#include "runtime/language/gosub.h"
#include "runtime/language/program_restart.h"
#include "runtime/process/startup.h"
#include "test_take_error.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string trace;

class restart : public testing::Test {
  protected:
    void SetUp() override {
        runtime_prepare_headless();
        take_error();
        trace.clear();
    }
    void TearDown() override {
        take_error();
        program_begin(nullptr);
    }
};

// SUB deep: RUN, then a statement that must not run.
void deep() {
    procedure_frame frame;
    int32_t jump = 0;
    run_statement(7);
    if ((jump = stmt_end(1, 100)) != 0) goto dispatch;
    trace += "after-run ";
    return;
dispatch:
    if (jump == frame_leave) return;
}

// 10 ON ERROR GOTO 90: ON KEY(1) GOSUB 90: KEY(1) ON / 20 GOSUB 30 / 30 CALL deep / 40 END
void module(int32_t entry) {
    int32_t jump = entry;
    if (jump != 0) goto dispatch;
    program_begin(module);
    on_error_goto(9);
    on_key_gosub(1, 9);
    key_trap_on(1);
    if (gosub_push(3)) goto s3;
s3:
    trace += "calls ";
    deep();
    if ((jump = stmt_end(3, 30)) != 0) goto dispatch;
    trace += "after-call ";
    return;
dispatch:
    if (jump == frame_leave) return;
    trace += "dispatched ";
}

TEST_F(restart, run_in_a_procedure_leaves_every_frame_and_the_outer_call_starts_again) {
    module(0);
    EXPECT_EQ(trace, "calls ");
    EXPECT_EQ(procedure_depth, 0);
    EXPECT_EQ(program_restart_take(false), 7);
    EXPECT_EQ(pending_error.load(), 0);
    EXPECT_EQ(gosub_depth(), 0);
    EXPECT_EQ(trap_handler, 0);
    EXPECT_EQ(on_key_table[1].handler, 0);
    EXPECT_EQ(trap_load(on_key_table[1].state), trap_off);
    // Taken once: nothing more to restart.
    EXPECT_EQ(program_restart_take(false), -1);
}

TEST_F(restart, a_wait_inside_a_statement_gives_up_without_a_dialog) {
    testing::internal::CaptureStderr();
    run_statement(0);
    statement_event_check(10);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(event_pending.load(), 0);
    EXPECT_EQ(statement_check(1, 10), frame_leave);
    EXPECT_EQ(program_restart_take(false), 0);
}

void clearing_handler(int32_t) {
    EXPECT_FALSE(clear_statement());
    EXPECT_EQ(take_error(), 5);
}

TEST_F(restart, clear_is_refused_under_a_procedure_or_an_event_handler) {
    program_begin(clearing_handler);
    {
        procedure_frame frame;
        EXPECT_FALSE(clear_statement());
        EXPECT_EQ(take_error(), 5);
    }
    run_event_gosub(5);
    on_error_goto(9);
    EXPECT_TRUE(clear_statement());
    EXPECT_EQ(trap_handler, 0);
    // Nothing runs while an error is pending.
    pending_error.store(6);
    EXPECT_FALSE(clear_statement());
    EXPECT_EQ(take_error(), 6);
}

} // namespace

// The end of the program: the closing prompt on the bottom row, typed-ahead keys thrown away,
// which keys end the wait, and the hand-over to the exit sequence. end_program never returns, so
// each test runs it on a detached thread playing the program thread and watches the flags it
// sets; the thread stays parked afterwards, as it does in the process.
#include "runtime/process/program_end.h"
#include "runtime/core/run_state.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"
#include "test_end_prompt.h"
#include "test_text_fixture.h"
#include "test_wait.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

void tap(int32_t code) {
    key_down_event(code);
    key_up_event(code);
}

class ProgramEnd : public TextScreen {
  protected:
    void SetUp() override {
        TextScreen::SetUp();
        keyboard_reset_state();
        exit_requested.store(0);
        stop_program.store(0);
        parked_threads.store(0);
        close_intercepted.store(1);
        auto_display.store(0);
    }
    void TearDown() override {
        exit_requested.store(0);
        stop_program.store(0);
        parked_threads.store(0);
        close_intercepted.store(0);
        auto_display.store(1);
        TextScreen::TearDown();
    }
    static void start_end_program() {
        std::thread([] { end_program(); }).detach();
    }
    // The prompt is up, the typed-ahead keys are gone and automatic display is back on: the last
    // step before the wait, so from here a key ends it.
    static bool prompt_shown() {
        return row_text(25) == "Press any key to continue" &&
               emu_load8(0x41A) == emu_load8(0x41C) && auto_display.load() == 1;
    }
    static bool parked() {
        return exit_requested.load() == 1 && (parked_threads.load() & parked_program_thread);
    }
};

TEST_F(ProgramEnd, prompt_on_the_bottom_row_and_only_a_fresh_key_ends_the_wait) {
    fill_rows_with_letters();
    at(3, 10);
    tap('q'); // typed while the last line was printed
    tap('w');
    start_end_program();
    ASSERT_TRUE(wait_until(prompt_shown));
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(char_at(row, 80), 'A' + row - 1) << row;
    EXPECT_EQ(attr_at(25, 1), 0x07);
    EXPECT_EQ(close_intercepted.load(), 0u);

    ASSERT_TRUE(end_prompt_looked_again());
    EXPECT_EQ(exit_requested.load(), 0) << "a typed-ahead key ended the wait";
    key_down_event(key_left_shift);
    key_up_event(key_left_shift);
    tap(key_caps_lock);
    ASSERT_TRUE(end_prompt_looked_again());
    EXPECT_EQ(exit_requested.load(), 0) << "Shift or Caps Lock alone ended the wait";
    tap(' ');
    EXPECT_TRUE(wait_until(parked));
}

TEST_F(ProgramEnd, the_key_after_pause_only_resumes) {
    start_end_program();
    ASSERT_TRUE(wait_until(prompt_shown));
    tap(key_pause);
    tap('a');
    ASSERT_TRUE(end_prompt_looked_again());
    EXPECT_EQ(exit_requested.load(), 0) << "the key that ended the pause also ended the wait";
    tap(key_f1); // an extended key counts
    EXPECT_TRUE(wait_until(parked));
}

TEST_F(ProgramEnd, stop_request_during_the_wait_parks) {
    start_end_program();
    ASSERT_TRUE(wait_until(prompt_shown));
    stop_program.store(1);
    EXPECT_TRUE(wait_until([] { return (parked_threads.load() & parked_program_thread) != 0; }));
    EXPECT_EQ(exit_requested.load(), 0);
}

TEST_F(ProgramEnd, ctrl_break_during_the_wait_ends_the_program) {
    start_end_program();
    ASSERT_TRUE(wait_until(prompt_shown));
    tap(key_break);
    // Break reaches the exit sequence through exit_requested even though the program had
    // intercepted close requests: the end switched interception off.
    EXPECT_EQ(exit_requested.load(), 1);
    EXPECT_EQ(close_requested.load(), 0u);
    stop_program.store(1); // what the timer thread's exit sequence does next
    EXPECT_TRUE(wait_until([] { return (parked_threads.load() & parked_program_thread) != 0; }));
}

} // namespace

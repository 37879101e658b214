// The quiz end to end without a window: the program runs on a thread of its own, keys go in
// through the keyboard entry points as the window's callbacks would send them, and what the user
// sees is read back from the text page in emulated video memory (row 1 at 0xB8000).
//
// quiz_main never returns. In the table of paths it runs on a detached thread that plays the
// program thread; the end shows as exit_requested set and the thread parked, and the parked thread
// simply stays asleep while the next case starts a fresh one. The process endings themselves
// (timer thread, exit sequence, exit code) are death tests: the child starts the real runtime
// threads, and whatever it wants the parent to know it writes to stderr before the process ends.
#include "program/quiz.h"
#include "runtime/core/errors.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/process/startup.h"
#include "runtime/input/key_callbacks.h"
#include "runtime/input/key_codes.h"
#include "runtime/input/key_events.h"
#include "runtime/screen/image.h"
#include "../unit/test_end_prompt.h"
#include "../unit/test_wait.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::Not;

constexpr size_t text_page_offset = 0xB8000;
constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

const std::string first_prompt = "Do you want to take the stupid test? ";
const std::string name_prompt = "What is your name? ";
const std::string sky_prompt = "What is the color of the sky? ";
const std::string question_prompt = "What was the first question I asked you? ";
const std::string first_question = "Do you want to take the stupid test?";
const std::string end_prompt = "Press any key to continue";

// The 80 characters of a 1-based row of the shown text page, blanks included.
std::string row_cells(int row) {
    std::string s;
    for (int column = 0; column < screen_columns; ++column)
        s += char(emu_load8(text_page_offset + size_t((row - 1) * screen_columns + column) * 2));
    return s;
}

uint8_t row_attribute(int row, int column) {
    return emu_load8(text_page_offset + size_t((row - 1) * screen_columns + column - 1) * 2 + 1);
}

std::string padded(const std::string& text) {
    return text + std::string(size_t(screen_columns) - text.size(), ' ');
}

std::string screen_text() {
    std::string s;
    for (int row = 1; row <= screen_rows; ++row)
        s += row_cells(row) + "\n";
    return s;
}

bool queue_empty() {
    return emu_load8(bios_keyboard_head) == emu_load8(bios_keyboard_tail);
}

// One key stroke as the window's character callbacks report it.
void strike(uint8_t key) {
    character_key_event(key, 1, 0);
    character_key_event(key, 0, 0);
}

// Types the text a key at a time, each once the program has taken the one before, so an answer
// longer than the fifteen-key type-ahead buffer arrives whole.
void type_line(const std::string& text) {
    for (const char c : text) {
        wait_until(queue_empty);
        strike(uint8_t(c));
    }
    wait_until(queue_empty);
    strike('\r');
}

// Waits until the row reads the prompt (the program is now at that INPUT), then answers it.
bool answer(int row, const std::string& prompt, const std::string& text) {
    if (!wait_until([&] { return row_cells(row) == padded(prompt); })) return false;
    type_line(text);
    return true;
}

// A fresh start-up screen, an empty keyboard and the run-state flags of a process that has just
// started.
void fresh_process_state() {
    runtime_prepare_headless();
    images_startup();
    screen_startup();
    keyboard_reset_state();
    pending_error.store(0);
    event_pending.store(0);
    exit_requested.store(0);
    stop_program.store(0);
    hold_program.store(0);
    close_requested.store(0);
    close_intercepted.store(0);
    parked_threads.store(0);
    auto_display.store(1);
    end_prompt_looks.store(0);
}

// The end prompt is up and its wait has looked for a key: the keys typed before it are gone, so
// a key struck now is a fresh one.
bool at_end_prompt() {
    return row_cells(25) == padded(end_prompt) && end_prompt_looks.load() > 0;
}

struct quiz_path {
    const char* what;
    std::vector<std::string> answers;
    // Rows 1 to 6 as they must read; rows 7 to 24 stay blank.
    std::vector<std::string> rows;
};

std::vector<std::string> bye_rows(const std::string& answer_text) {
    return {first_prompt + answer_text, "OK BYE"};
}

std::vector<std::string> quiz_rows(const std::string& take, const std::string& name,
                                   const std::string& sky, const std::string& question,
                                   const std::string& verdict) {
    return {first_prompt + take,        "OK",   name_prompt + name, sky_prompt + sky,
            question_prompt + question, verdict};
}

void PrintTo(const quiz_path& path, std::ostream* out) {
    *out << path.what;
}

const std::string idiot = "Congratulations! You are a true idiot.";

quiz_path taken(const char* what, const std::string& take, const std::string& name,
                const std::string& question, const std::string& verdict) {
    return {what, {take, name, "blue", question}, quiz_rows(take, name, "blue", question, verdict)};
}

const quiz_path paths[] = {
    taken("yes, then the first question exactly", "yes", "Ann", first_question, "Good Job, Ann"),
    taken("Yes with a capital", "Yes", "Bob", first_question, "Good Job, Bob"),
    taken("an empty name is praised alone", "yes", "", first_question, "Good Job, "),
    {"the sky answer changes nothing",
     {"yes", "Cy", "", first_question},
     quiz_rows("yes", "Cy", "", first_question, "Good Job, Cy")},
    taken("question with a trailing blank", "yes", "Di", first_question + " ", idiot),
    taken("question in other case", "Yes", "Di", "do you want to take the stupid test?", idiot),
    taken("question without its mark", "yes", "Di", "Do you want to take the stupid test", idiot),
    {"YES in capitals", {"YES"}, bye_rows("YES")},
    {"a single y", {"y"}, bye_rows("y")},
    {"an empty answer", {""}, bye_rows("")},
    {"yes after a blank", {" yes"}, bye_rows(" yes")},
    {"yes before a blank", {"yes "}, bye_rows("yes ")},
};

class Quiz : public testing::TestWithParam<quiz_path> {
  protected:
    void SetUp() override { fresh_process_state(); }
    void TearDown() override {
        // The quiz thread of this case stays parked. One that a failure left waiting for a key
        // is made to park too, so it cannot take the next case's keys.
        if (HasFailure()) {
            stop_program.store(1);
            EXPECT_TRUE(wait_until([] { return (parked_threads.load() & parked_program_thread); }))
                << "the quiz thread did not park on the stop";
        }
        exit_requested.store(0);
        pending_error.store(0);
        event_pending.store(0);
    }
};

TEST_P(Quiz, rows_as_typed_then_the_end_prompt_and_a_fresh_key_ends_it) {
    const quiz_path& path = GetParam();
    std::thread(quiz_main).detach();

    const std::string prompts[] = {first_prompt, name_prompt, sky_prompt, question_prompt};
    const int prompt_rows[] = {1, 3, 4, 5};
    for (size_t i = 0; i < path.answers.size(); ++i) {
        ASSERT_TRUE(answer(prompt_rows[i], prompts[i], path.answers[i]))
            << "no prompt \"" << prompts[i] << "\" on row " << prompt_rows[i] << ":\n"
            << screen_text();
    }
    // Struck while the last line is printed: thrown away, they must not end the wait. The prompt
    // is thrown away only once it is whole on row 25, so keys struck before it reads there whole
    // were typed before it. A test thread held up long enough for the program to reach its wait
    // first cannot tell, and that run checks only the rows and the ending.
    strike('z');
    strike('\r');
    const bool struck_before_prompt = row_cells(25) != padded(end_prompt);
    ASSERT_TRUE(wait_until(at_end_prompt)) << screen_text();

    for (int row = 1; row <= 24; ++row) {
        const std::string expected = size_t(row) <= path.rows.size() ? path.rows[row - 1] : "";
        EXPECT_EQ(row_cells(row), padded(expected)) << "row " << row;
        for (int column = 1; column <= screen_columns; ++column)
            if (row_attribute(row, column) != 0x07) {
                ADD_FAILURE() << "attribute at row " << row << " column " << column;
                break;
            }
    }
    EXPECT_EQ(row_cells(25), padded(end_prompt));

    ASSERT_TRUE(end_prompt_looked_again());
    if (struck_before_prompt) {
        EXPECT_EQ(exit_requested.load(), 0) << "a key typed before the prompt ended the wait";
        EXPECT_EQ(parked_threads.load(), 0u);
    }

    strike(' ');
    EXPECT_TRUE(wait_until([] {
        return exit_requested.load() == 1 && (parked_threads.load() & parked_program_thread);
    }));
}

INSTANTIATE_TEST_SUITE_P(Paths, Quiz, testing::ValuesIn(paths),
                         [](const testing::TestParamInfo<quiz_path>& info) {
                             std::string name;
                             for (const char* p = info.param.what; *p; ++p)
                                 name += std::isalnum(uint8_t(*p)) ? *p : '_';
                             return name;
                         });

// The process endings, with the real runtime threads in a child process. The child reports on
// stderr; the process ends from the timer thread, so the child's test body never finishes.
class QuizProcess : public testing::Test {
  protected:
    static void start_process() {
        fresh_process_state();
        runtime_start_threads(quiz_main);
    }
    static void report(const std::string& text) {
        fprintf(stderr, "%s\n", text.c_str());
        fflush(stderr);
    }
    // After the step that should end the process: report it if the end prompt ever shows, then
    // give up after a while (the death test then fails because the child lived).
    static void watch_for_end_prompt(int seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool reported = false;
        while (std::chrono::steady_clock::now() < end) {
            if (!reported && row_cells(25) == padded(end_prompt)) {
                report("END PROMPT SHOWN");
                reported = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

using QuizProcessDeathTest = QuizProcess;

TEST_F(QuizProcessDeathTest, full_run_ends_with_code_0_after_the_key) {
    EXPECT_EXIT(
        {
            start_process();
            answer(1, first_prompt, "yes");
            answer(3, name_prompt, "Eve");
            answer(4, sky_prompt, "grey");
            answer(5, question_prompt, first_question);
            if (wait_until(at_end_prompt)) report("SCREEN\n" + screen_text());
            strike(' ');
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        testing::ExitedWithCode(0),
        HasSubstr("SCREEN\n" + padded(first_prompt + "yes") + "\n" + padded("OK") + "\n" +
                  padded(name_prompt + "Eve") + "\n" + padded(sky_prompt + "grey") + "\n" +
                  padded(question_prompt + first_question) + "\n" + padded("Good Job, Eve") +
                  "\n"));
}

TEST_F(QuizProcessDeathTest, close_at_a_question_ends_with_code_0_and_no_end_prompt) {
    EXPECT_EXIT(
        {
            start_process();
            answer(1, first_prompt, "yes");
            if (wait_until([] { return row_cells(3) == padded(name_prompt); }))
                report("AT NAME QUESTION");
            close_hook();
            watch_for_end_prompt(5);
        },
        testing::ExitedWithCode(0),
        testing::AllOf(HasSubstr("AT NAME QUESTION"), Not(HasSubstr("END PROMPT SHOWN"))));
}

TEST_F(QuizProcessDeathTest, ctrl_break_at_a_question_ends_with_code_0_and_no_end_prompt) {
    EXPECT_EXIT(
        {
            start_process();
            if (wait_until([] { return row_cells(1) == padded(first_prompt); }))
                report("AT FIRST QUESTION");
            strike('y'); // half an answer: the line is still being edited
            wait_until(queue_empty);
            key_down_event(key_left_ctrl);
            pause_break_hook(key_break, 1);
            pause_break_hook(key_break, 0);
            key_up_event(key_left_ctrl);
            watch_for_end_prompt(5);
        },
        testing::ExitedWithCode(0),
        testing::AllOf(HasSubstr("AT FIRST QUESTION"), Not(HasSubstr("END PROMPT SHOWN"))));
}

TEST_F(QuizProcessDeathTest, close_at_the_end_prompt_ends_with_code_0) {
    EXPECT_EXIT(
        {
            start_process();
            answer(1, first_prompt, "no");
            if (wait_until(at_end_prompt)) report("AT END PROMPT");
            close_hook();
            std::this_thread::sleep_for(std::chrono::seconds(5));
        },
        testing::ExitedWithCode(0), HasSubstr("AT END PROMPT"));
}

} // namespace

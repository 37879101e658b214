// The quiz, statement by statement. Each statement runs its body, releases the temporaries it
// made and, when an event is pending, runs the statement check with its source line number; the
// check may ask for the statement to run again. Line numbers are those of the BASIC source: lines
// 9, 11, 12 and 14 hold ELSE and END IF and have no checks.
#include "program/quiz.h"

#include "runtime/core/errors.h"
#include "runtime/core/lock_pool.h"
#include "runtime/process/program_end.h"
#include "runtime/core/rt_string.h"
#include "runtime/core/run_state.h"
#include "runtime/screen/line_input.h"
#include "runtime/screen/text_output.h"
#include "runtime/process/statement_frame.h"

#include <atomic>
#include <cstring>

rt_str* take_test_answer = nullptr;
rt_str* name_answer = nullptr;
rt_str* sky_answer = nullptr;
rt_str* first_question_answer = nullptr;

namespace {

constexpr uint32_t input_type_string = 0x40000000;

void input_line(const char* prompt, rt_str* variable) {
    print_string(literal(prompt), 0);
    input_types[1] = input_type_string;
    input_vars[1] = variable;
    input_statement(1, 1);
    if (stop_program.load() != 0) park_program_thread();
}

rt_str* make_variable(rt_str* existing) {
    return existing ? existing : str_new(0, false);
}

void program_entry() {
    program_temp_mark = temp_mark_now();
    take_main_routine_lock();
    take_test_answer = make_variable(take_test_answer);
    name_answer = make_variable(name_answer);
    sky_answer = make_variable(sky_answer);
    first_question_answer = make_variable(first_question_answer);
}

} // namespace

void quiz_main() {
    program_entry();

    do
        input_line("Do you want to take the stupid test? ", take_test_answer);
    while (statement_end(1));

    bool take_then = false;
    do {
        int64_t condition = str_equal(take_test_answer, literal("yes"));
        condition |= str_equal(take_test_answer, literal("Yes"));
        condition = temp_release(program_temp_mark, condition);
        take_then = condition != 0 || pending_error.load() != 0;
    } while (take_then && then_block_check(2));

    if (take_then) {
        do
            print_line("OK");
        while (statement_end(3));
        do
            input_line("What is your name? ", name_answer);
        while (statement_end(4));
        do
            input_line("What is the color of the sky? ", sky_answer);
        while (statement_end(5));
        do
            input_line("What was the first question I asked you? ", first_question_answer);
        while (statement_end(6));

        bool praise = false;
        do {
            int64_t condition =
                str_equal(first_question_answer, literal("Do you want to take the stupid test?"));
            condition = temp_release(program_temp_mark, condition);
            praise = condition != 0 || pending_error.load() != 0;
        } while (praise && then_block_check(7));

        if (praise) {
            do {
                if (print_item(literal("Good Job, ")) && print_item(name_answer))
                    print_string(empty_string, 1);
            } while (statement_end(8));
        } else {
            do
                print_line("Congratulations! You are a true idiot.");
            while (statement_end(10));
        }
    } else {
        do
            print_line("OK BYE");
        while (statement_end(13));
    }
    end_program();
}

// The translated quiz program.
#pragma once

struct rt_str;

// The program's main routine; runs on the program thread and never returns.
[[noreturn]] void quiz_main();

// The program's string variables (created on the first entry of quiz_main).
extern rt_str* take_test_answer;
extern rt_str* name_answer;
extern rt_str* sky_answer;
extern rt_str* first_question_answer;

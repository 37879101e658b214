#!/usr/bin/env bash
# The quiz played in its window with real key presses, the screen read back from the pixels: the
# answers that lead on and those that end with "OK BYE", praise for the first question typed back
# exactly and the verdict for a near miss, each screen row as it must read with the end prompt on
# row 25. At the end prompt keys typed while the last line was printed are thrown away, Shift
# alone does not end the wait, the space bar does, and the exit code is 0.
source "$(dirname "$0")/lib/x11.sh"
source "$(dirname "$0")/lib/quiz.sh"
require_build_dir
require_display

idiot="Congratulations! You are a true idiot."

# play_test NAME TAKE YOUR_NAME SKY QUESTION VERDICT: a run that takes the test.
play_test() {
    local name="$1" take="$2" who="$3" sky="$4" question="$5" verdict="$6"
    quiz_start
    quiz_answer 1 "$first_prompt" "$take"
    wait_screen_row "$quiz_window" 2 "OK"
    quiz_answer 3 "$name_prompt" "$who"
    quiz_answer 4 "$sky_prompt" "$sky"
    quiz_answer 5 "$question_prompt" "$question"
    wait_screen_row "$quiz_window" 25 "$end_prompt"
    quiz_expect_rows "$first_prompt$take" "OK" "$name_prompt$who" "$sky_prompt$sky" \
        "$question_prompt$question" "$verdict"
    send_keys "$quiz_window" space
    quiz_ends_with_0 "$name"
    pass "$name"
}

# play_bye NAME TAKE: a run that declines.
play_bye() {
    local name="$1" take="$2"
    quiz_start
    quiz_answer 1 "$first_prompt" "$take"
    wait_screen_row "$quiz_window" 25 "$end_prompt"
    quiz_expect_rows "$first_prompt$take" "OK BYE"
    send_keys "$quiz_window" Return
    quiz_ends_with_0 "$name"
    pass "$name"
}

# The full run, and what the end prompt takes. The program is stopped while Return and two more
# keys are typed, so all three reach it at once: the two extra keys are in the keyboard buffer
# when the last line and the prompt are printed.
quiz_start
quiz_answer 1 "$first_prompt" "yes"
quiz_answer 3 "$name_prompt" "Ann"
quiz_answer 4 "$sky_prompt" "blue"
quiz_type_answer 5 "$question_prompt" "$first_question"
wait_screen_row "$quiz_window" 5 "$question_prompt$first_question"
kill -STOP "$quiz_pid"
send_keys "$quiz_window" Return z x
kill -CONT "$quiz_pid"
wait_screen_row "$quiz_window" 25 "$end_prompt"
quiz_expect_rows "${first_prompt}yes" "OK" "${name_prompt}Ann" "${sky_prompt}blue" \
    "$question_prompt$first_question" "Good Job, Ann"
pass "full run: every row as typed, Good Job on row 6, end prompt on row 25"
sleep 0.5
quiz_alive || fail "keys typed before the end prompt ended the wait"
pass "keys typed while the last line was printed are thrown away"
send_keys "$quiz_window" shift
sleep 0.5
quiz_alive || fail "Shift alone ended the wait"
pass "Shift alone does not end the wait"
send_keys "$quiz_window" space
quiz_ends_with_0 "space at the end prompt"
pass "the space bar ends the wait, exit code 0"

#        name                                       take   name  sky     question          verdict
play_test "Yes, an empty name, praised alone"       "Yes"  ""    "grey"  "$first_question" "Good Job, "
play_test "question in other case: verdict"         "yes"  "Bo"  "blue"  "do you want to take the stupid test?" "$idiot"
play_test "question without its mark: verdict"      "Yes"  "Cy"  "red"   "Do you want to take the stupid test" "$idiot"
play_bye  "YES in capitals: OK BYE"                 "YES"
play_bye  "an empty answer: OK BYE"                 ""
play_bye  "yes after a blank: OK BYE"               " yes"

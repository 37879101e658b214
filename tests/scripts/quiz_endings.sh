#!/usr/bin/env bash
# How the quiz ends other than by its last key, in its window with real key presses: the close
# button at a question and at the end prompt, and Ctrl+Break at a question, each end the process
# with exit code 0 (without showing the end prompt when the program had not finished); Pause holds
# the program at its next statement and the key after it only lets it go on.
source "$(dirname "$0")/lib/x11.sh"
source "$(dirname "$0")/lib/quiz.sh"
require_build_dir
require_display

quiz_start
quiz_answer 1 "$first_prompt" "yes"
quiz_type_answer 3 "$name_prompt" "Ann"
send_close "$quiz_window"
quiz_never_prompts_until_gone "close at a question"
quiz_ends_with_0 "close at a question"
pass "close button at a question: exit code 0, no end prompt"

quiz_start
quiz_answer 1 "$first_prompt" "no"
wait_screen_row "$quiz_window" 25 "$end_prompt"
send_close "$quiz_window"
quiz_ends_with_0 "close at the end prompt"
pass "close button at the end prompt: exit code 0"

quiz_start
quiz_type_answer 1 "$first_prompt" "ye"
send_keys "$quiz_window" ctrl+Pause
quiz_never_prompts_until_gone "Ctrl+Break at a question"
quiz_ends_with_0 "Ctrl+Break at a question"
pass "Ctrl+Break at a question: exit code 0, no end prompt"

# Return and Pause reach the program together (it is stopped while they are typed): the answer
# ends its statement, and the statement check holds the program there. Shift is held around them
# so that Pause is not the last event of the burst.
quiz_start
quiz_type_answer 1 "$first_prompt" "yes"
wait_screen_row "$quiz_window" 1 "${first_prompt}yes"
kill -STOP "$quiz_pid"
quiz_xdotool keydown shift key Return key Pause keyup shift
kill -CONT "$quiz_pid"
sleep 1
[ "$(screen_row "$quiz_window" 2)" = "" ] || fail "Pause: the program went on to row 2"
pass "Pause holds the program at its next statement"
send_keys "$quiz_window" x
wait_screen_row "$quiz_window" 2 "OK"
wait_screen_row "$quiz_window" 3 "${name_prompt% }"
sleep 0.3
[ "$(screen_row "$quiz_window" 3)" = "${name_prompt% }" ] ||
    fail "the key that ended the pause was typed: row 3 reads '$(screen_row "$quiz_window" 3)'"
quiz_answer 3 "$name_prompt" "Bo"
wait_screen_row "$quiz_window" 4 "${sky_prompt% }"
[ "$(screen_row "$quiz_window" 3)" = "${name_prompt}Bo" ] ||
    fail "after the pause keys are typed again: row 3 reads '$(screen_row "$quiz_window" 3)'"
pass "the key after Pause only lets the program go on"
send_keys "$quiz_window" ctrl+Pause
quiz_ends_with_0 "Ctrl+Break after a pause"
pass "Ctrl+Break after a pause: exit code 0"

#!/usr/bin/env bash
# The quiz typed as people type: all four answers in one burst while the program is busy (it is
# stopped while they are typed), arriving whole and in order for "Good Job, Ann"; and a name with
# characters beyond ASCII, typed directly and through a dead key, shown as their code-page-437
# characters, with a character the code page lacks (the euro sign) left out.
source "$(dirname "$0")/lib/x11.sh"
source "$(dirname "$0")/lib/quiz.sh"
require_build_dir
require_display
export LC_ALL=C

quiz_start
kill -STOP "$quiz_pid"
for answer in yes Ann blue "$first_question"; do
    type_text "$quiz_window" "$answer"
    send_keys "$quiz_window" Return
done
kill -CONT "$quiz_pid"
wait_screen_row "$quiz_window" 25 "$end_prompt"
quiz_expect_rows "${first_prompt}yes" "OK" "${name_prompt}Ann" "${sky_prompt}blue" \
    "$question_prompt$first_question" "Good Job, Ann"
send_keys "$quiz_window" space
quiz_ends_with_0 "answers in one burst"
pass "four answers typed in one burst: Good Job, Ann"

# The symbols beyond ASCII get keys of their own, as on a keyboard layout that has them, and a
# key held a little long on a loaded machine does not repeat.
"$(tool_path bind_keysyms)" --no-repeat dead_acute udiaeresis EuroSign ntilde ||
    fail "cannot bind the key symbols"
quiz_start
quiz_answer 1 "$first_prompt" "yes"
wait_screen_row "$quiz_window" 3 "${name_prompt% }"
type_text "$quiz_window" "Jos"
send_keys "$quiz_window" dead_acute e
# By key symbol name: xdotool types a character beyond ASCII through a Unicode key symbol of its
# own making, which no key carries, and puts it on a spare key only for the moment of the press.
send_keys "$quiz_window" space M udiaeresis l l e r EuroSign ntilde
send_keys "$quiz_window" Return
name=$'Jos\x82 M\x81ller\xa4'
quiz_answer 4 "$sky_prompt" "blue"
quiz_answer 5 "$question_prompt" "$first_question"
wait_screen_row "$quiz_window" 25 "$end_prompt"
quiz_expect_rows "${first_prompt}yes" "OK" "$name_prompt$name" "${sky_prompt}blue" \
    "$question_prompt$first_question" "Good Job, $name"
send_keys "$quiz_window" space
quiz_ends_with_0 "a name beyond ASCII"
pass "é typed and composed from a dead key, ü and ñ shown as code page 437, € left out"

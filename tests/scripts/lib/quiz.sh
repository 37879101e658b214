# Helpers for the quiz's window tests; source it after lib/x11.sh. QUIZ_PROGRAM names the program
# to play (default quiz, the hand translation; quiz_translated is the one kvarn builds).
#
# The quiz is started in its own window and driven with real key presses (xdotool); what it
# shows is read back from the window's pixels (screen_text). Rows are compared without their
# trailing blanks.

first_prompt="Do you want to take the stupid test? "
name_prompt="What is your name? "
sky_prompt="What is the color of the sky? "
question_prompt="What was the first question I asked you? "
first_question="Do you want to take the stupid test?"
end_prompt="Press any key to continue"

# quiz_start: starts the quiz and waits for its first question; leaves quiz_pid and quiz_window
# (moved to the screen's corner so every pixel can be read).
quiz_start() {
    start_bg "$test_tmp/out" "$test_tmp/err" "$(tool_path "${QUIZ_PROGRAM:-quiz}")"
    quiz_pid=$bg_pid
    quiz_window=$(window_of_pid "$quiz_pid" rt_window 20)
    xdotool windowmove "$quiz_window" 0 0
    wait_screen_row "$quiz_window" 1 "${first_prompt% }" 20
}

# quiz_type_answer ROW PROMPT TEXT: waits until ROW shows PROMPT, then types TEXT (no Return).
quiz_type_answer() {
    wait_screen_row "$quiz_window" "$1" "${2% }"
    [ -z "$3" ] || type_text "$quiz_window" "$3"
}

# quiz_answer ROW PROMPT TEXT: the same, then Return.
quiz_answer() {
    quiz_type_answer "$@"
    send_keys "$quiz_window" Return
}

# quiz_alive: succeeds while the quiz process runs.
quiz_alive() {
    local state
    state=$(awk '{ print $3 }' "/proc/$quiz_pid/stat" 2>/dev/null) || return 1
    [ "$state" != Z ]
}

# quiz_expect_rows ROW1 ROW2 ...: rows 1 to N read as given, rows N+1 to 24 are empty and row 25
# is the end prompt.
quiz_expect_rows() {
    local rows expected i line
    rows=$(screen_rows "$quiz_window" | sed 's/ *$//')
    expected=("$@")
    for ((i = 1; i <= 25; i++)); do
        line=""
        [ "$i" -le "${#expected[@]}" ] && line="${expected[i - 1]}"
        [ "$i" = 25 ] && line="$end_prompt"
        line="${line%"${line##*[! ]}"}"
        [ "$(sed -n "${i}p" <<<"$rows")" = "$line" ] ||
            fail "row $i reads '$(sed -n "${i}p" <<<"$rows")', expected '$line'"$'\n'"$rows"
    done
}

# quiz_ends_with_0 WHAT [SECONDS]: the process ends with exit code 0 and nothing on stderr
# (sanitizer reports land there even when the process ends through _exit).
quiz_ends_with_0() {
    wait_exit "$quiz_pid" "${2:-10}"
    [ "$exit_code" = 0 ] || fail "$1: exit code $exit_code ($(cat "$test_tmp/err"))"
    [ ! -s "$test_tmp/err" ] || fail "$1: stderr: $(cat "$test_tmp/err")"
}

# quiz_never_prompts_until_gone WHAT: while the process ends, the end prompt never shows.
quiz_never_prompts_until_gone() {
    local rows
    while quiz_alive; do
        rows=$("$(tool_path screen_text)" "$quiz_window" 2>/dev/null) || break
        [ "$(sed -n '25{s/ *$//;p}' <<<"$rows")" != "$end_prompt" ] ||
            fail "$1: the end prompt was shown"
    done
}

# quiz_xdotool XDOTOOL_COMMANDS...: focuses the quiz window and runs one chained xdotool command
# (keydown, key, keyup...) under the input lock that send_keys uses.
quiz_xdotool() {
    (
        flock -w 30 9 || exit 1
        xdotool windowfocus --sync "$quiz_window" && xdotool "$@"
    ) 9>"$x11_input_lock" || fail "xdotool $* failed"
}

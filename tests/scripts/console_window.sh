#!/usr/bin/env bash
# The same program as a console program and in its window shows the same text: the session of
# console_probe typed with real key presses into the window and read back from its pixels reads,
# row by row, as the transcript the console program writes on its standard output for the same
# answers; the window's program ends with its prompt on the bottom row.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
probe=$(tool_path console_probe)

printf 'Ann\nCarpe diem, "always", 100%%\n3,4\n' >"$test_tmp/in"
code=0
env -u DISPLAY timeout 20 "$probe" session <"$test_tmp/in" >"$test_tmp/console" 2>"$test_tmp/err" ||
    code=$?
[ "$code" = 0 ] || fail "console run: exit code $code ($(cat "$test_tmp/err"))"

CONSOLE_PROBE_WINDOW=1 start_bg "$test_tmp/out" "$test_tmp/err" "$probe" session
w=$(window_of_pid "$bg_pid" rt_window 20)
xdotool windowmove "$w" 0 0
wait_screen_row "$w" 1 "Name?" 20
type_text "$w" "Ann"
send_keys "$w" Return
wait_screen_row "$w" 3 "Motto:" 10
type_text "$w" 'Carpe diem, "always", 100%'
send_keys "$w" Return
wait_screen_row "$w" 5 "Two numbers?" 10
type_text "$w" "3,4"
send_keys "$w" Return
wait_screen_row "$w" 25 "Press any key to continue" 10

rows=$(screen_rows "$w")
lines=$(wc -l <"$test_tmp/console")
shown=$(head -n "$lines" <<<"$rows" | sed 's/ *$//')
written=$(sed 's/ *$//' "$test_tmp/console")
if [ "$shown" != "$written" ]; then
    diff <(echo "$written") <(echo "$shown") >&2 || true
    fail "the window's rows differ from the console's lines"
fi
pass "window rows 1-$lines read as the console transcript"

send_keys "$w" space
wait_exit "$bg_pid" 10
[ "$exit_code" = 0 ] || fail "window program: exit code $exit_code"
pass "the window's program ends on a key"

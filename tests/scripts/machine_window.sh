#!/usr/bin/env bash
# The machine statements in the real window: cells POKEd into the text segment show on screen,
# WAIT on the display-status port follows the timer thread's retraces, and the keyboard data port
# gives the set-1 press and release bytes of keys typed into the window, each once and in order.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
probe=$(tool_path machine_window_probe)

start_bg "$test_tmp/out" "$test_tmp/err" "$probe"
w=$(window_of_pid "$bg_pid" rt_window 20)
wait_screen_row "$w" 1 "POKE"
pass "POKE into segment B800 shows on the screen"

wait_for_line() { # TEXT SECONDS
    local end=$((SECONDS + $2))
    until grep -qx "$1" "$test_tmp/out"; do
        [ "$SECONDS" -lt "$end" ] || fail "no line '$1'; printed: $(tr '\n' ' ' <"$test_tmp/out")"
        sleep 0.05
    done
}
wait_for_line "retraces 10" 20
wait_for_line ready 5
pass "WAIT on 3DA sees ten retraces"

send_keys "$w" a b Shift_L
# a: 1e 9e; b: 30 b0; left Shift: 2a aa
wait_for_line aa 10
scan=$(sed -n '3,$p' "$test_tmp/out" | tr '\n' ' ')
[ "$scan" = "1e 9e 30 b0 2a aa " ] || fail "port 60 gave '$scan'"
pass "port 60 gives each press and release byte once"

send_close "$w"
wait_exit "$bg_pid" 20
[ "$exit_code" = 0 ] || fail "exit code $exit_code ($(cat "$test_tmp/err"))"
[ ! -s "$test_tmp/err" ] || fail "stderr: $(cat "$test_tmp/err")"
pass "the window's close ends the program with 0"

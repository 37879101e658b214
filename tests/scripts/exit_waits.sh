#!/usr/bin/env bash
# The exit always ends: a close request ends the process with code 0 while the program thread
# waits for a window that never comes, for an answer nobody gives, for room in a full request
# queue, or never reaches a check point at all (the exit sequence gives up waiting for it); the
# close button while the error dialog is shown ends the program as No would; and an "Alert" box
# shown from the main thread does not stop that thread.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
probe=$(tool_path exit_probe)

# wait_output FILE LINE SECONDS: waits until FILE holds the line; fails after SECONDS.
wait_output() {
    local tenths=0
    until grep -qxF "$2" "$1" 2>/dev/null; do
        [ "$tenths" -ge $(($3 * 10)) ] && fail "no line '$2' within $3 s (output: $(cat "$1"))"
        sleep 0.1
        tenths=$((tenths + 1))
    done
}

# close_while MODE WHAT: starts the probe, waits for it to reach its wait, plays the close button
# and expects the process to end with code 0 without going on.
# Output files are named after the mode: the background start truncates its files late, so a
# file reused from the run before could show that run's line.
close_while() {
    local out="$test_tmp/$1.out" err="$test_tmp/$1.err"
    start_bg "$out" "$err" "$probe" "$1"
    wait_output "$out" waiting 20
    kill -USR1 "$bg_pid"
    wait_exit "$bg_pid" 20
    [ "$exit_code" = 0 ] || fail "$2: exit code $exit_code ($(cat "$err"))"
    ! grep -q "went on" "$out" || fail "$2: the program went on after the close"
    pass "$2"
}

close_while window_wait "close while waiting for a window that never comes"
close_while query_wait "close while a window query is unanswered"
close_while queue_full "close while the window request queue is full"
close_while stuck "close while the program never reaches a check point"
grep -q "did not stop" "$test_tmp/stuck.err" || fail "the exit deadline left no word on stderr"

# The window's close button while "Unhandled Error" is shown: as No, code 0, nothing more run.
start_bg "$test_tmp/dialog.out" "$test_tmp/dialog.err" "$probe" dialog
box=$(window_of_pid "$bg_pid" rt_message_box 20)
[ "$(window_title "$box")" = "Unhandled Error #5" ] || fail "dialog title: $(window_title "$box")"
send_close "$(window_of_pid "$bg_pid" rt_window 20)"
wait_exit "$bg_pid" 20
[ "$exit_code" = 0 ] || fail "close during the error dialog: exit code $exit_code"
[ ! -s "$test_tmp/dialog.out" ] ||
    fail "close during the error dialog: printed $(cat "$test_tmp/dialog.out")"
window_gone "$box" 5 || fail "the error dialog outlived its process"
pass "close button during the error dialog ends the program as No"

# An alert from the main thread: the thread carries on while the box waits for its answer.
start_bg "$test_tmp/alert.out" "$test_tmp/alert.err" "$probe" alert
box=$(window_of_pid "$bg_pid" rt_message_box 20)
[ "$(window_title "$box")" = Alert ] || fail "alert title: $(window_title "$box")"
wait_output "$test_tmp/alert.out" returned 10
send_keys "$box" Return
window_gone "$box" 10 || fail "the alert box did not close on Return"
kill -0 "$bg_pid" 2>/dev/null || fail "answering the alert ended the process"
kill -USR1 "$bg_pid"
wait_exit "$bg_pid" 20
[ "$exit_code" = 0 ] || fail "alert: exit code $exit_code ($(cat "$test_tmp/alert.err"))"
pass "an alert does not hold the main thread"

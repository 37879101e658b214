#!/usr/bin/env bash
# Event traps in a program of the translator's shape (language_events_probe): ON TIMER(1) GOSUB
# ticks from the on-timer thread about once a second while the program SLEEPs; F1 typed through
# the X server runs ON KEY(1) GOSUB and wakes SLEEP; each handler's RETURN comes back to the
# statement it interrupted. Then a key wakes the last SLEEP and SYSTEM ends the process at once,
# with exit code 0 and no prompt.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
export LC_ALL=C

start_bg "$test_tmp/out" "$test_tmp/err" "$(tool_path language_events_probe)"
probe_pid=$bg_pid
w=$(window_of_pid "$probe_pid" rt_window 20)

wait_for_output() {
    local pattern="$1" count="${2:-1}"
    for _ in $(seq 300); do
        [ "$(grep -c "$pattern" "$test_tmp/out")" -ge "$count" ] && return 0
        sleep 0.1
    done
    fail "the probe did not print $pattern ($count times); it printed: $(cat "$test_tmp/out")"
}

wait_for_output '^ready$'
wait_for_output '^tick ' 2
# The period is a second: the first tick comes no sooner, the second about a second later.
read -r first second < <(sed -n 's/^tick //p' "$test_tmp/out" | head -n 2 | tr '\n' ' ')
awk -v a="$first" -v b="$second" 'BEGIN { exit !(a >= 0.95 && b - a >= 0.9 && b - a < 1.6) }' ||
    fail "ticks at ${first}s and ${second}s are not a second apart"
pass "ON TIMER(1) GOSUB runs every second while the program sleeps"

send_keys "$w" F1
wait_for_output '^key$'
wait_for_output '^done$'
row=$(screen_row "$w" 2)
[[ "$row" =~ ^(tick)+F1(tick)*done$ ]] || fail "row 2 reads \"$row\""
[ "$(screen_row "$w" 1)" = "ready" ] || fail "row 1 reads \"$(screen_row "$w" 1)\""
pass "F1 runs ON KEY(1) GOSUB and each RETURN goes back to the interrupted statement"

send_keys "$w" space
wait_exit "$probe_pid" 10
[ "$exit_code" = 0 ] || fail "exit code $exit_code, stderr: $(cat "$test_tmp/err")"
[ ! -s "$test_tmp/err" ] || fail "stderr: $(cat "$test_tmp/err")"
pass "a key wakes SLEEP and SYSTEM ends the program at once"

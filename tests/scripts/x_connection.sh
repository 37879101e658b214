#!/usr/bin/env bash
# The quiz and its X server: a server that drops the first connections (as one does while it
# resets after its last client left) is tried again and the quiz starts; a display that never
# answers ends the quiz at once with its reason on stderr and exit code 1 (nobody is asked to
# answer a box); and a server that goes away under the running quiz ends it with a message on
# stderr and exit code 1, through the exit sequence rather than from inside Xlib.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
quiz=$(tool_path quiz)
proxy=$(tool_path x_drop_proxy)
command -v Xvfb >/dev/null || fail "Xvfb is not installed"

# start_proxy DROPS: a resetting server in front of $DISPLAY; leaves its display in proxy_display.
proxy_runs=0
start_proxy() {
    # A file of its own each time: the background start truncates its output file late.
    proxy_runs=$((proxy_runs + 1))
    local out="$test_tmp/proxy$proxy_runs" tenths=0
    start_bg "$out" "$out.err" "$proxy" "$1"
    until grep -q '^:[0-9]' "$out" 2>/dev/null; do
        [ "$tenths" -ge 100 ] && fail "x_drop_proxy did not start: $(cat "$out.err")"
        sleep 0.1
        tenths=$((tenths + 1))
    done
    proxy_display=$(head -n 1 "$out")
    proxy_pid=$bg_pid
}

# Three connections dropped: the quiz connects on a later try and shows its first question.
start_proxy 3
DISPLAY=$proxy_display start_bg "$test_tmp/out" "$test_tmp/err" "$quiz"
quiz_pid=$bg_pid
w=$(window_of_pid "$quiz_pid" rt_window 20)
wait_screen_row "$w" 1 "Do you want to take the stupid test?" 20
send_close "$w"
wait_exit "$quiz_pid" 20
[ "$exit_code" = 0 ] || fail "after dropped connections: exit code $exit_code ($(cat "$test_tmp/err"))"
[ ! -s "$test_tmp/err" ] || fail "after dropped connections: stderr: $(cat "$test_tmp/err")"
kill "$proxy_pid"
pass "dropped first connections: the quiz connects on a later try"

# Every connection dropped: no box waits for a person, the reason is on stderr, exit code 1.
start_proxy -1
DISPLAY=$proxy_display start_bg "$test_tmp/out" "$test_tmp/err" "$quiz"
wait_exit "$bg_pid" 20
[ "$exit_code" = 1 ] || fail "unreachable display: exit code $exit_code"
grep -q "no X display is reachable (DISPLAY=$proxy_display)" "$test_tmp/err" ||
    fail "unreachable display: stderr was: $(cat "$test_tmp/err")"
kill "$proxy_pid"
pass "unreachable display: message on stderr and exit code 1"

# The server goes away under the running quiz. A server of its own, so no other test loses it.
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$test_tmp/xvfb_display" \
    2>"$test_tmp/xvfb.err" &
xvfb_pid=$!
x11_bg_pids+=("$xvfb_pid")
tenths=0
until grep -q '^[0-9]' "$test_tmp/xvfb_display" 2>/dev/null; do
    [ "$tenths" -ge 200 ] && fail "private Xvfb did not start: $(cat "$test_tmp/xvfb.err")"
    sleep 0.1
    tenths=$((tenths + 1))
done
own_display=":$(head -n 1 "$test_tmp/xvfb_display")"
DISPLAY=$own_display start_bg "$test_tmp/out" "$test_tmp/err" "$quiz"
quiz_pid=$bg_pid
DISPLAY=$own_display window_of_pid "$quiz_pid" rt_window 20 >/dev/null
# The window shows before the GL driver has joined it (at most a second later): the server goes
# away from a program that is fully up.
sleep 1.5
kill -KILL "$xvfb_pid"
wait "$xvfb_pid" 2>/dev/null || true
wait_exit "$quiz_pid" 20
[ "$exit_code" = 1 ] || fail "server gone: exit code $exit_code ($(cat "$test_tmp/err"))"
[ "$(cat "$test_tmp/err")" = "The connection to the X server was lost." ] ||
    fail "server gone: stderr was: $(cat "$test_tmp/err")"
pass "server gone: message on stderr and exit code 1"

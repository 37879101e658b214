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

# The mouse driver through interrupt 33h: the reset, then the newest position and buttons as a
# machine-code routine reads them, in the driver's units (eight a text cell: window pixel 100, 50
# on the 80x25 screen of 8x16 cells is 100, 25).
start_bg "$test_tmp/mouse.out" "$test_tmp/mouse.err" "$probe" mouse
mouse_pid=$bg_pid
w=$(window_of_pid "$mouse_pid" rt_window 20)
out="$test_tmp/mouse.out"
wait_for_out_line() { # TEXT SECONDS
    local end=$((SECONDS + $2))
    until grep -qx "$1" "$out"; do
        [ "$SECONDS" -lt "$end" ] || fail "no line '$1'; printed: $(tr '\n' '|' <"$out")"
        sleep 0.05
    done
}
wait_for_out_line ready 10
grep -qx "reset ffff 2" "$out" || fail "reset gave: $(head -n 1 "$out")"
pass "INT 33h AX=0: driver present with two buttons; show and hide return"

# The screen_text tool moves the window onto the screen; the pointer is placed relative to it.
screen_rows "$w" >/dev/null
xmouse() {
    (
        flock -w 30 9 || exit 1
        xdotool "$@"
    ) 9>"$x11_input_lock" || fail "xdotool $* failed"
}
#      action                              expected "BX CX DX"
steps=("mousemove --window $w 100 50|0 100 25"
    "mousedown 1|1 100 25"
    "mousedown 3|3 100 25"
    "mouseup 1|2 100 25"
    "mouseup 3|0 100 25"
    "mousemove --window $w 639 399|0 639 199"
    "mousemove --window $w 8 16|0 8 8")
for step in "${steps[@]}"; do
    action=${step%|*}
    # shellcheck disable=SC2086
    xmouse $action
    wait_for_out_line "${step#*|}" 10
done
pass "INT 33h AX=3 from a routine: position and buttons follow the real mouse"
# The next window test finds the pointer away from where its window opens.
xmouse mousemove 1270 1020

send_close "$w"
wait_exit "$mouse_pid" 20
[ "$exit_code" = 0 ] || fail "mouse probe exit code $exit_code ($(cat "$test_tmp/mouse.err"))"
[ ! -s "$test_tmp/mouse.err" ] || fail "mouse probe stderr: $(cat "$test_tmp/mouse.err")"
pass "the mouse probe ends with 0 at the window's close"

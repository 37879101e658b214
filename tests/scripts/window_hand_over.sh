#!/usr/bin/env bash
# The first frames of a start are drawn into the top-level window before the GL window exists,
# and the GL window then joins as its child without any change on the screen: the quiz's first
# question is read back from the window's pixels right after the exec (no child yet) and at every
# look through the hand-over, and the picture after it is the one before (but for the cursor).
# After the hand-over the window still goes full screen and back, snaps back after a resize from
# outside, and takes typed keys with the pointer over the GL window and away from it.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
export LP_NUM_THREADS=0
question="Do you want to take the stupid test?"

out=$("$(tool_path hand_over_watch)" "$(tool_path quiz)" "$question") || fail "hand-over: $out"
echo "$out"
pid=$(sed -n 's/^pid=//p' <<<"$out")
x11_bg_pids+=("$pid")
grep -q "child_at_first_text=0" <<<"$out" || fail "the first text waited for the GL window"
grep -q "picture_kept=1 child_size=640x400 window_size=640x400" <<<"$out" ||
    fail "the picture or the size changed at the hand-over"
pass "first question drawn before the GL window joined; every look through the hand-over shows it"

w=$(window_of_pid "$pid" rt_window 20)
child=$(xwininfo -children -id "$w" | awk '/^ +0x/ { print $1; exit }')
[ -n "$child" ] || fail "no GL window inside the top-level window"
screen=$(xdpyinfo | awk '/dimensions:/ { sub("x", " ", $2); print $2 }')

# sizes_become "W H": the top-level window and its GL child both reach that size.
sizes_become() {
    local i
    for i in $(seq 100); do
        [ "$(window_size "$w")" = "$1" ] && [ "$(window_size "$child")" = "$1" ] && return 0
        sleep 0.05
    done
    fail "sizes: window $(window_size "$w"), GL window $(window_size "$child"), expected $1"
}

send_keys "$w" alt+Return
sizes_become "$screen"
# Stretched, smoothed, square pixels, smoothed, and windowed again.
send_keys "$w" alt+Return alt+Return alt+Return alt+Return
sizes_become "640 400"
wait_screen_row "$w" 1 "$question"
pass "full screen and back after the hand-over, the GL window following the top-level window"

xdotool windowsize "$w" 800 500
sizes_become "640 400"
wait_screen_row "$w" 1 "$question"
pass "a resize from outside is put back to the frame's size, the GL window following"

xdotool mousemove --sync --window "$w" 100 100
type_text "$w" "ye"
xdotool mousemove --sync 1000 900
type_text "$w" "s"
wait_screen_row "$w" 1 "$question yes"
pass "keys reach the program with the pointer over the GL window and away from it"

#!/usr/bin/env bash
# A picture that does not change is not drawn again, at any window size: the runtime with its real
# window, windowed, full screen stretched and full screen with square pixels, counts the renders
# that draw while the frame builder offers five times with nothing changed; windowed, the blinking
# cursor's changes reach the window without GL.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
probe=$(tool_path render_probe)
export LP_NUM_THREADS=0

start_bg "$test_tmp/out" "$test_tmp/err" "$probe"
wait_exit "$bg_pid" 120
cat "$test_tmp/out"
[ "$exit_code" = 0 ] || fail "render_probe exit code $exit_code: $(cat "$test_tmp/err")"
# Sanitizer reports land here even when the probe ends through _exit.
[ ! -s "$test_tmp/err" ] || fail "stderr: $(cat "$test_tmp/err")"
screen=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
for expected in "0 640x400" "1 $screen" "2 $screen" "0 640x400"; do
    read -r mode size <<<"$expected"
    grep -qxF "mode=$mode window=$size draws_while_unchanged=0" "$test_tmp/out" ||
        fail "mode $mode at $size: $(grep "^mode=$mode " "$test_tmp/out" | tr '\n' ' ')"
done
pass "an unchanged picture is not drawn again, windowed and in both full-screen modes"
# Windowed, a blink change is two rows of the cursor put into the window, with no GL drawing.
grep -qxE "blink gl_renders=0 row_updates=[1-9][0-9]*" "$test_tmp/out" ||
    fail "the blink was drawn by GL: $(grep '^blink' "$test_tmp/out")"
pass "the cursor's blink puts its rows into the window without GL"

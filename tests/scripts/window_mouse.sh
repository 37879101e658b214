#!/usr/bin/env bash
# Real mouse moves, clicks, wheel steps, raw relative moves and key strokes in the runtime's
# window, as the mouse_probe tool reads them back through the mouse statements and the device
# queries:
# - each action gives the ring records and device states its table row names, in order;
# - every device state carries the next global serial, the keyboard's and the mouse's alike;
# - a pointer style in lower case is found, and setting, hiding and showing the pointer reaches
#   the window without a fault;
# - mouse_x and mouse_y follow the frame's placement when the user stretches the window, on the
#   text screen (cells) and on a graphics screen (frame pixels).
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
export LC_ALL=C

probe=$(tool_path mouse_probe)

# mouse ACTION...: moves or clicks with xdotool, holding the input lock.
mouse() {
    (
        flock -w 30 9 || exit 1
        xdotool "$@"
    ) 9>"$x11_input_lock" || fail "xdotool $* failed"
}

# lines_after FILE MARK KIND: the lines of one kind (rec, mouse, key) after line MARK, with the
# kind and, for device lines, the serial taken off.
lines_after() {
    tail -n +"$(($2 + 1))" "$1" | awk -v k="$3" '$1 == k {
        $1 = ""; if (k != "rec") $2 = ""; sub(/^ +/, ""); print }'
}

# wait_lines FILE MARK KIND COUNT: waits until COUNT lines of the kind followed line MARK.
wait_lines() {
    local tenths=0
    while [ "$(lines_after "$1" "$2" "$3" | wc -l)" -lt "$4" ]; do
        [ "$tenths" -ge 100 ] && return 1
        sleep 0.1
        tenths=$((tenths + 1))
    done
}

start_probe() {
    start_bg "$test_tmp/$1.out" "$test_tmp/$1.err" "$probe" "${@:2}"
    probe_pid=$bg_pid
    w=$(window_of_pid "$probe_pid" rt_window 20)
    out="$test_tmp/$1.out"
    for _ in $(seq 100); do grep -q '^ready$' "$out" && break; sleep 0.1; done
    grep -q '^ready$' "$out" || fail "the probe did not start"
    mouse windowmove --sync "$w" 0 0
}

# ---- one action after another, each with the records and states it must leave ----
# The pointer's shape is set, hidden and shown again first (on the main thread, through the
# window request queue); a style in lower case is found.
start_probe events --pointer crosshair
grep -qx 'pointer 9' "$out" || fail "the pointer style crosshair gave: $(grep pointer "$out")"

# action | ring records ("rec" lines: x y buttons movex movey mouse_x mouse_y wheel b1 b2 b3),
# one per ";" | mouse-device states (b1 b2 b3 axis1 axis2 wheel3) | keyboard-device states
at="13.001 3.626"
cases=(
    "mousemove --sync --window W 100 50|100 50 0 0 0 $at 0 0 0 0;100 50 0 0 0 $at 0 0 0 0|0 0 0 -0.6870 -0.7494 0.0|"
    "click 1|100 50 1 0 0 $at 0 -1 0 0;100 50 0 0 0 $at 0 0 0 0|1 0 0 -0.6870 -0.7494 0.0;0 0 0 -0.6870 -0.7494 0.0|"
    "click 2|100 50 2 0 0 $at 0 0 0 -1;100 50 0 0 0 $at 0 0 0 0|0 1 0 -0.6870 -0.7494 0.0;0 0 0 -0.6870 -0.7494 0.0|"
    "click 3|100 50 4 0 0 $at 0 0 -1 0;100 50 0 0 0 $at 0 0 0 0|0 0 1 -0.6870 -0.7494 0.0;0 0 0 -0.6870 -0.7494 0.0|"
    "click 4|100 50 8 0 0 $at -1 0 0 0;100 50 0 0 0 $at 0 0 0 0|0 0 0 -0.6870 -0.7494 -1.0;0 0 0 -0.6870 -0.7494 0.0|"
    "click 5|100 50 16 0 0 $at 1 0 0 0;100 50 0 0 0 $at 0 0 0 0|0 0 0 -0.6870 -0.7494 1.0;0 0 0 -0.6870 -0.7494 0.0|"
    "mousedown 1|100 50 1 0 0 $at 0 -1 0 0|1 0 0 -0.6870 -0.7494 0.0|"
    "mousemove --sync --window W 639 399|639 399 1 0 0 80.376 25.438 0 -1 0 0;639 399 1 0 0 80.376 25.438 0 -1 0 0|1 0 0 1.0000 1.0000 0.0|"
    "mouseup 1|639 399 0 0 0 80.376 25.438 0 0 0 0|0 0 0 1.0000 1.0000 0.0|"
    "mousemove --sync --window W 0 0|0 0 0 0 0 0.500 0.500 0 0 0 0;0 0 0 0 0 0.500 0.500 0 0 0 0|0 0 0 -1.0000 -1.0000 0.0|"
    "key a|||31 down;31 up"
    "key shift+Right|||43 down;334 down;43 up;334 up"
    "key KP_Enter ctrl+Delete|||285 down;285 up;30 down;340 down;30 up;340 up"
)

wrong=0
for c in "${cases[@]}"; do
    IFS='|' read -r action recs states keys <<<"$c"
    declare -A want=([rec]="$recs" [mouse]="$states" [key]="$keys")
    mark=$(wc -l <"$out")
    if [[ "$action" == key* ]]; then
        # shellcheck disable=SC2086 # the keys are separate words
        send_keys "$w" ${action#key }
    else
        # shellcheck disable=SC2086 # the action is xdotool's words
        mouse ${action//W/$w}
    fi
    for kind in rec mouse key; do
        expected=$(tr ';' '\n' <<<"${want[$kind]}" | sed '/^$/d')
        count=$(sed '/^$/d' <<<"$expected" | wc -l)
        wait_lines "$out" "$mark" "$kind" "$count" || true
        got=$(lines_after "$out" "$mark" "$kind")
        if [ "$got" != "$expected" ]; then
            printf '  %s, %s lines:\n    got:      %s\n    expected: %s\n' "$action" "$kind" \
                "$(tr '\n' ';' <<<"$got")" "$(tr '\n' ';' <<<"$expected")" >&2
            wrong=$((wrong + 1))
        fi
    done
done
[ "$wrong" = 0 ] || fail "$wrong of the actions' ring records or device states differ"
pass "moves, clicks of each button, the wheel both ways and keys leave the records and states of the table"

# A raw relative move: a record with the movement, then a still one, both at the position of the
# record before them; the ordinary movement to the new position follows as two records (the raw
# events come on a connection of their own, so the two pairs may arrive either way round).
mark=$(wc -l <"$out")
mouse mousemove --sync --window "$w" 100 50
wait_lines "$out" "$mark" rec 2 || fail "the move to (100, 50) gave no records"
mark=$(wc -l <"$out")
mouse mousemove_relative --sync 5 -3
wait_lines "$out" "$mark" rec 4 || fail "a relative move gave fewer than four records"
mapfile -t recs < <(lines_after "$out" "$mark" rec | cut -d' ' -f1-5)
raw_at=-1
for i in "${!recs[@]}"; do [[ "${recs[i]}" == *" 0 5 -3" ]] && raw_at=$i; done
[ "$raw_at" -ge 0 ] || fail "no record carries the raw movement 5 -3: ${recs[*]}"
[ "${recs[raw_at + 1]:-}" = "${recs[raw_at]% 5 -3} 0 0" ] ||
    fail "the raw record is not followed by a still one at its position: ${recs[*]}"
printf '%s\n' "${recs[@]}" | grep -qx '105 47 0 0 0' ||
    fail "the move to (105, 47) gave no ordinary record: ${recs[*]}"
pass "a relative move gives a record with its movement and a still one at the last position"

# Every device state carries the next serial of the one counter the devices share.
serials=$(awk '$1 == "mouse" || $1 == "key" { print $2 }' "$out" | sort -n | uniq)
[ "$serials" = "$(seq 0 $(($(wc -l <<<"$serials") - 1)))" ] ||
    fail "device serials are not 0, 1, 2... without gaps: $(tr '\n' ' ' <<<"$serials")"
pass "every device state carries the next global serial"

# Break ends the probe; nothing on stderr, where sanitizer reports land.
send_keys "$w" ctrl+Pause
wait_exit "$probe_pid" 10
[ "$exit_code" = 0 ] && [ ! -s "$test_tmp/events.err" ] ||
    fail "exit code $exit_code, stderr: $(cat "$test_tmp/events.err")"

# ---- mouse_x and mouse_y through a stretched window ----

# stretched NAME FRAME W H X Y EXPECTED [PROBE OPTIONS...]: once the window has taken the frame's
# size FRAME ("640 480": a new screen mode resizes it), resizes it to W x H and waits until the
# pointer at window (X, Y) reads back as EXPECTED ("mouse_x mouse_y"), moving back and forth
# until the new placement is in use.
stretched() {
    local name="$1" frame="$2" width="$3" height="$4" x="$5" y="$6" expected="$7"
    shift 7
    start_probe "$name" "$@"
    local waited=0
    until [ "$(window_size "$w")" = "$frame" ]; do
        [ "$waited" -lt 100 ] || fail "$name: the window stayed $(window_size "$w"), not $frame"
        sleep 0.1
        waited=$((waited + 1))
    done
    mouse windowsize --sync "$w" "$width" "$height"
    local tries=0 mark
    while :; do
        mark=$(wc -l <"$out")
        mouse mousemove --sync --window "$w" 3 3
        mouse mousemove --sync --window "$w" "$x" "$y"
        wait_lines "$out" "$mark" rec 4 || true
        lines_after "$out" "$mark" rec | grep -q "^$x $y 0 0 0 $expected " && break
        tries=$((tries + 1))
        [ "$tries" -lt 50 ] ||
            fail "$name: ($x, $y) in a $width x $height window reads $(lines_after "$out" "$mark" rec | tail -n 1 | cut -d' ' -f6-7), expected $expected"
    done
    pass "$name: ($x, $y) in a ${width}x${height} window reads $expected"
    send_keys "$w" ctrl+Pause
    wait_exit "$probe_pid" 10
    [ "$exit_code" = 0 ] && [ ! -s "$test_tmp/$name.err" ] ||
        fail "$name: exit code $exit_code, stderr: $(cat "$test_tmp/$name.err")"
}
stretched text "640 400" 1280 800 100 50 "6.751 2.063" --resizable
stretched graphics "640 480" 1280 960 201 101 "100.000 50.000" --resizable --screen 12
stretched graphics_corner "640 480" 1280 960 1279 959 "639.000 479.000" --resizable --screen 12

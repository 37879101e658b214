#!/usr/bin/env bash
# Synthesised input through XTEST, in the program's own window (system_probe):
# - text typed by the program arrives as key presses and is echoed by LINE INPUT, read back from
#   the window's pixels: every printable character with Shift where needed, Backspace, bytes
#   that send nothing (27, 127, 128-255, a trailing zero);
# - control bytes and the zero-led extended codes arrive as the keys of the table (Ctrl+letter,
#   Tab, Shift+Tab, arrows and editing keys), seen in the emulated keyboard buffer;
# - a synthesised click lands at its desktop position as a press and release of button 1: in the
#   program's own mouse ring at the window position under it, and in another X client's window
#   (xev) lying there.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
command -v xev >/dev/null || fail "xev is not installed"
export LC_ALL=C

coproc PROBE { exec "$(tool_path system_probe)" 2>"$test_tmp/probe_err"; }
x11_bg_pids+=("$PROBE_PID")
read -r -t 20 line <&"${PROBE[0]}" && [ "$line" = ready ] || fail "the probe did not start"
window=$(window_of_pid "$PROBE_PID" rt_window 20)
xdotool windowmove "$window" 0 0

# probe_focused COMMAND...: sends one command while the window holds the focus (under the input
# lock, so no other test moves it meanwhile); the answer line is left in probe_reply.
probe_focused() {
    local reply=""
    exec 9>"$x11_input_lock"
    flock -w 30 9 || fail "the input lock stays taken"
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
    echo "$*" >&"${PROBE[1]}"
    read -r -t 20 reply <&"${PROBE[0]}" || reply="(no answer)"
    exec 9>&-
    probe_reply=$reply
}

# ---- typed text echoed in the window: pairs of the bytes typed (printf form) and the line
# LINE INPUT gets and shows
echo_cases=(
    'Hello, World!\r' 'Hello, World!'
    ' !"#$%%&'"'"'()*+,-./0123456789:;<=>?\r' ' !"#$%&'"'"'()*+,-./0123456789:;<=>?'
    '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_\r' '@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\]^_'
    '`abcdefghijklmnopqrstuvwxyz{|}~\r' '`abcdefghijklmnopqrstuvwxyz{|}~'
    'abc\x08\x08X\r' 'aX'
    'a\xe9b\x1bc\x7fd\xffe\r' 'abcde'
    'ok\r\0' 'ok'
)
row=1
for ((i = 0; i < ${#echo_cases[@]}; i += 2)); do
    typed="${echo_cases[i]}"
    expected="${echo_cases[i + 1]}"
    # shellcheck disable=SC2059
    printf "$typed" >"$test_tmp/typed"
    probe_focused type-input "$test_tmp/typed" "$test_tmp/line"
    [ "$probe_reply" = done ] || fail "type-input for '$typed': $probe_reply"
    [ "$(cat "$test_tmp/line")" = "$expected" ] ||
        fail "LINE INPUT got '$(cat "$test_tmp/line")' for '$typed', expected '$expected'"
    wait_screen_row "$window" "$row" "$expected"
    row=$((row + 1))
done
pass "typed text is echoed in the window"

# ---- keys in the keyboard buffer: bytes typed | character and scan pairs
key_cases=(
    'A|41 1e'
    'b~|62 30,7e 29'
    '\t|09 0f'
    '\x08|08 0e'
    '\x01\x03\x1a|01 1e,03 2e,1a 2c'
    '\0\x0f|00 0f'
    '\0\x48\0\x50\0\x4b\0\x4d|00 48,00 50,00 4b,00 4d'
    '\0\x52\0\x53\0\x47\0\x4f\0\x49\0\x51|00 52,00 53,00 47,00 4f,00 49,00 51'
    '\0\x3b\0\x01x|78 2d'
    '\x1b\x1c\x1f\x7f\x80\xe9|'
)
for case in "${key_cases[@]}"; do
    typed="${case%|*}"
    expected="${case##*|}"
    printf "$typed" >"$test_tmp/typed"
    probe_focused type-keys "$test_tmp/typed"
    # read drops the blank after "keys" when no key arrived.
    [ "$probe_reply" = "keys${expected:+ $expected}" ] ||
        fail "'$typed' reached the buffer as '$probe_reply', expected '$expected'"
done
pass "control bytes and extended codes arrive as their keys"

# ---- a click on the program's own window reaches its mouse ring (the window sits at 0,0)
probe_focused click-ring 100 50
records="${probe_reply#ring }"
[[ " $records " == *" 100,50,1 "*"100,50,0 "* ]] ||
    fail "the mouse ring did not get a press and release at 100,50: $probe_reply"
pass "a click on the window reaches the mouse ring"

# ---- a click at a desktop position, seen by another client's window
xev -geometry 200x150+800+600 -event button >"$test_tmp/xev" 2>/dev/null &
x11_bg_pids+=("$!")
timeout 10 xdotool search --sync --onlyvisible --name "^Event Tester$" >/dev/null ||
    fail "the xev window did not show"
# The click moves the pointer: under the input lock too.
probe_focused click 850 660
[ "$probe_reply" = "click 1" ] || fail "click answered '$probe_reply'"
end=$((SECONDS + 10))
until grep -q "^ButtonRelease" "$test_tmp/xev"; do
    [ "$SECONDS" -lt "$end" ] || fail "xev saw no button release: $(cat "$test_tmp/xev")"
    sleep 0.05
done
events=$(grep -A2 "^Button" "$test_tmp/xev")
[ "$(grep -c "^ButtonPress" <<<"$events")" = 1 ] || fail "not one press: $events"
grep -q "root:(850,660)" <<<"$events" || fail "the click was not at (850,660): $events"
grep -q "button 1," <<<"$events" || fail "not button 1: $events"
pass "a click reaches the window at its desktop position"

echo end >&"${PROBE[1]}"
[ ! -s "$test_tmp/probe_err" ] || fail "probe stderr: $(cat "$test_tmp/probe_err")"

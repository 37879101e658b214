#!/usr/bin/env bash
# The drawing-board example in its window, played with the mouse and the keys:
# - the soft-key line shows F1 and F10 with their texts on the last row, and the tick count read
#   with PEEK on row 1 goes up;
# - a drag with the left button draws a line in colour 9, whose colour keeps changing (the
#   palette cycles through the VGA registers in step with the retrace); a right click leaves a
#   yellow dot (colour 14);
# - F1 types its soft-key text "C", which clears the board (CLS draws the key line again);
# - F10 types "Q", which ends the program: the end prompt, a key, exit code 0.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
export LC_ALL=C

mouse() {
    (
        flock -w 30 9 || exit 1
        xdotool "$@"
    ) 9>"$x11_input_lock" || fail "xdotool $* failed"
}

# pixel X Y: the window's pixel as RRGGBB hex, from a screenshot.
pixel() {
    # Cells crossed by drawing are no text: screen_text says so (status 3) and still saves them.
    local status=0
    rm -f "$test_tmp/shot.ppm"
    "$(tool_path screen_text)" --move --timeout-ms 0 --screenshot "$test_tmp/shot.ppm" "$w" \
        >/dev/null 2>&1 || status=$?
    { [ "$status" = 0 ] || [ "$status" = 3 ]; } && [ -s "$test_tmp/shot.ppm" ] ||
        fail "cannot take a screenshot of window $w (status $status)"
    python3 - "$test_tmp/shot.ppm" "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace(): at += 1
    start = at
    while not data[at:at + 1].isspace(): at += 1
    fields.append(data[start:at])
width = int(fields[1])
at += 1
x, y = int(sys.argv[2]), int(sys.argv[3])
o = at + (y * width + x) * 3
print("%02x%02x%02x" % (data[o], data[o + 1], data[o + 2]))
PY
}

# wait_pixel X Y TEST [SECONDS]: waits until the pixel's colour, left in p, passes TEST (a bash
# test on $p, e.g. '[ "$p" != 000000 ]').
wait_pixel() {
    local x="$1" y="$2" test="$3" seconds="${4:-10}" end
    end=$((SECONDS + seconds))
    while :; do
        p=$(pixel "$x" "$y")
        eval "$test" && return 0
        [ "$SECONDS" -lt "$end" ] || fail "pixel ($x, $y) stayed $p"
        sleep 0.05
    done
}

start_bg "$test_tmp/out" "$test_tmp/err" "$(tool_path drawing_board)"
board_pid=$bg_pid
w=$(window_of_pid "$board_pid" rt_window 20)
mouse windowmove --sync "$w" 0 0

labels="1C      2       3       4       5       6       7       8       9       10Q"
wait_screen_row "$w" 30 "$labels"
pass "KEY ON shows F1 and F10 with their soft-key texts on the last row"

wait_screen_row_match() {
    local row="$1" pattern="$2" end=$((SECONDS + 10)) text
    while :; do
        text=$(screen_row "$w" "$row")
        [[ "$text" =~ $pattern ]] && { echo "$text"; return 0; }
        [ "$SECONDS" -lt "$end" ] || fail "row $row reads \"$text\""
        sleep 0.05
    done
}
first=$(wait_screen_row_match 1 '^Ticks [0-9]+$')
first=${first#Ticks }
end=$((SECONDS + 10))
while :; do
    now=$(wait_screen_row_match 1 '^Ticks [0-9]+$')
    now=${now#Ticks }
    [ "$now" -gt "$first" ] && break
    [ "$SECONDS" -lt "$end" ] || fail "the tick count stayed at $first"
    sleep 0.1
done
pass "the tick count read with PEEK goes up ($first, then $now)"

# A drag with the left button from (100, 200) to (300, 200).
mouse mousemove --sync --window "$w" 100 200
mouse mousedown 1
for x in 150 200 250 300; do mouse mousemove --sync --window "$w" "$x" 200; done
mouse mouseup 1
wait_pixel 200 200 '[ "$p" != 000000 ]'
seen=$p
wait_pixel 200 200 '[ "$p" != 000000 ] && [ "$p" != "$seen" ]'
pass "a left drag draws a line whose colour cycles ($seen, then $p)"

mouse mousemove --sync --window "$w" 400 300
mouse click 3
wait_pixel 400 300 '[ "$p" = ffff55 ]'
pass "a right click leaves a yellow dot"

send_keys "$w" F1
wait_pixel 200 200 '[ "$p" = 000000 ]'
wait_pixel 400 300 '[ "$p" = 000000 ]'
wait_screen_row "$w" 30 "$labels"
pass "F1 types C: the board is cleared and the key line drawn again"

send_keys "$w" F10
wait_screen_row "$w" 30 "Press any key to continue"
send_keys "$w" space
wait_exit "$board_pid" 10
[ "$exit_code" = 0 ] && [ ! -s "$test_tmp/err" ] ||
    fail "exit code $exit_code, stderr: $(cat "$test_tmp/err")"
pass "F10 types Q: the program ends, exit code 0"

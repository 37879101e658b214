#!/usr/bin/env bash
# The function-key line as a person sees it: the key_line_probe tool steps through KEY ON, KEY
# OFF, a PRINT over the line, CLS and SCREEN 12, one key press per step, and the bottom row is
# read back from the window's pixels each time:
# - KEY ON shows each key's number in the program's colours and its soft-key text in reverse
#   video (black on grey) up to the column before the next slot, a carriage return as an arrow;
# - KEY OFF clears the row; a PRINT may overwrite the line and CLS draws it again;
# - SCREEN 12 draws it again on the graphics screen's last text row (30).
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
export LC_ALL=C

start_bg "$test_tmp/out" "$test_tmp/err" "$(tool_path key_line_probe)"
probe_pid=$bg_pid
w=$(window_of_pid "$probe_pid" rt_window 20)

# step N: presses a key (after the first step) and waits until the probe has run step N.
step() {
    [ "$1" = 1 ] || send_keys "$w" n
    for _ in $(seq 100); do grep -q "^step $1\$" "$test_tmp/out" && return 0; sleep 0.1; done
    fail "the probe did not reach step $1"
}

# The labels of KEY 1, "LIST" and KEY 2, "RUN" + CHR$(13) (an arrow, code 27), then 3 to 10.
labels="1LIST   2RUN$(printf '\033')   "
for i in 3 4 5 6 7 8 9 10; do labels+=$(printf '%-8s' "$i"); done
labels="${labels%"${labels##*[! ]}"}"

# Attributes of a row as screen_text gives them: per cell the background then the foreground
# ("-" where a blank shows none).
attributes_of_row() {
    screen_rows "$w" --attributes | sed -n "$(($1 + 25))p"
}

step 1
wait_screen_row "$w" 25 "$labels"
attributes=$(attributes_of_row 25)
# Columns 1-16: each number grey on black (07), its text black on grey (70, blanks 7-) up to the
# column before the next slot, which stays a black blank (0-).
expected_attributes="07707070707-7-0-07707070707-7-0-"
[ "${attributes:0:32}" = "$expected_attributes" ] ||
    fail "KEY ON: attributes of columns 1-16 are ${attributes:0:32}, expected $expected_attributes"
pass "KEY ON shows the numbers and, in reverse video, the soft-key texts on row 25"

step 2
wait_screen_row "$w" 25 ""
[ "$(attributes_of_row 25)" = "$(printf '0-%.0s' $(seq 80))" ] || fail "KEY OFF left colours on row 25"
pass "KEY OFF clears row 25"

step 3
wait_screen_row "$w" 25 "XYZST   ${labels:8}"
pass "a PRINT on row 25 overwrites the line"

step 4
wait_screen_row "$w" 25 "$labels"
pass "CLS draws the line again"

step 5
wait_screen_row "$w" 30 "$labels"
[ -z "$(screen_row "$w" 25)" ] || fail "SCREEN 12 left text on row 25"
pass "SCREEN 12 draws the line on the graphics screen's last row"

step 6
wait_screen_row "$w" 30 ""
pass "KEY OFF clears it there"

send_keys "$w" ctrl+Pause
wait_exit "$probe_pid" 10
[ "$exit_code" = 0 ] && [ ! -s "$test_tmp/err" ] ||
    fail "exit code $exit_code, stderr: $(cat "$test_tmp/err")"

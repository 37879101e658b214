#!/usr/bin/env bash
# The CHAIN example in its windows: MENU draws coloured text on two pages, shows page 1 and
# chains to LEVEL2; LEVEL2's window, read back from its pixels, shows MENU's screen unchanged in
# text and colours, with LEVEL2's COMMAND$ and working folder printed at the cursor MENU left.
# A key ends LEVEL2 with exit code 0, and no hand-over file is left.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display

# LEVEL2 is no child of this test: whatever runs from the test's folder ends with the test.
end_copies() {
    local pid
    for pid in $(pgrep -x level2 || true) $(pgrep -x menu || true); do
        case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in "$test_tmp"/*) kill "$pid" ;; esac
    done
    x11_cleanup
}
trap end_copies EXIT

# Both programs in a folder of their own, so the working folder is known.
cp "$(tool_path menu)" "$test_tmp/menu"
cp "$(tool_path level2)" "$test_tmp/level2"
start_bg "$test_tmp/menu.out" "$test_tmp/menu.err" "$test_tmp/menu"
wait_exit "$bg_pid" 30
[ "$exit_code" = 0 ] || fail "MENU ended with $exit_code: $(cat "$test_tmp/menu.err")"

# MENU's process has ended; LEVEL2 is the process running the copied executable.
level2_pid=""
tenths=0
while [ -z "$level2_pid" ] && [ "$tenths" -lt 200 ]; do
    for pid in $(pgrep -x level2 || true); do
        [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" != "$test_tmp/level2" ] || level2_pid=$pid
    done
    [ -n "$level2_pid" ] || sleep 0.1
    tenths=$((tenths + 1))
done
[ -n "$level2_pid" ] || fail "LEVEL2 was not started"
w=$(window_of_pid "$level2_pid" rt_window 20)
wait_screen_row "$w" 25 "Press any key to continue" 20

folder=$(tr 'a-z' 'A-Z' <<<"$test_tmp")
rows=$(screen_rows "$w" --attributes)
text=$(head -n 25 <<<"$rows" | sed 's/ *$//')
attributes=$(sed -n 26,50p <<<"$rows")
expected_text=(
    ""
    "  Page 1, green on red"
    ""
    "  Going on to LEVEL2 ..."
    ""
    "LEVEL2 runs with COMMAND\$ = first second"
    "$folder"
    "LEVEL2"
)
for i in "${!expected_text[@]}"; do
    row=$((i + 1))
    [ "$(sed -n "${row}p" <<<"$text")" = "${expected_text[i]}" ] ||
        fail "row $row reads '$(sed -n "${row}p" <<<"$text")', expected '${expected_text[i]}'"$'\n'"$text"
done
grep -qE '^ *[0-9]+ Bytes free$' <<<"$(sed -n 9p <<<"$text")" || fail "row 9: $(sed -n 9p <<<"$text")"
pass "LEVEL2 shows MENU's page 1 and prints its COMMAND\$ and working folder below"

# Colours of the cells MENU wrote: background then foreground digit per cell (a blank cell shows
# no foreground, "-").
attribute_case() { # ROW COLUMN COUNT BACKGROUND FOREGROUND WHAT
    local line cells
    line=$(sed -n "${1}p" <<<"$attributes")
    cells=${line:$((($2 - 1) * 2)):$(($3 * 2))}
    [[ "$cells" =~ ^($4[$5-]){$3}$ ]] && [[ "$cells" == *"$4$5"* ]] ||
        fail "$6: cells read $cells, expected $4$5 each"$'\n'"$attributes"
}
attribute_case 2 3 20 4 A "green on red"
attribute_case 4 3 22 1 F "white on blue"
attribute_case 6 1 28 0 7 "LEVEL2's own print in grey on black"
pass "colours as MENU left them"

send_keys "$w" space
wait_exit_pid() {
    local tenths=0
    while kill -0 "$level2_pid" 2>/dev/null; do
        [ "$tenths" -lt 200 ] || fail "LEVEL2 did not end after a key"
        sleep 0.1
        tenths=$((tenths + 1))
    done
}
wait_exit_pid
# LEVEL2 writes to the stderr it took over from MENU: sanitizer reports would land there.
[ ! -s "$test_tmp/menu.err" ] || fail "stderr of MENU and LEVEL2: $(cat "$test_tmp/menu.err")"
[ -z "$(find "$test_tmp" -name 'chain*.tmp')" ] || fail "hand-over file left: $(find "$test_tmp" -name 'chain*.tmp')"
pass "LEVEL2 ends on a key; no hand-over file left"

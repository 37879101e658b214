#!/usr/bin/env bash
# Real key presses in the runtime's window, as the key_probe tool sees them in the emulated BIOS
# keyboard buffer (character and scan byte):
# - every row of the keyboard table with Shift, Ctrl and Alt; characters beyond ASCII as their
#   code-page-437 codes (none for characters the code page lacks), dead keys composing with the
#   next key. Each combination is followed by a marker key (Ctrl+F9), so one that must leave
#   nothing shows as nothing between two markers. Alt+Enter is left out: it switches the window
#   to full screen.
# - Ctrl+Scroll Lock acts as Break: the program ends with exit code 0.
# - forty keys typed while the program is stopped all arrive, in order, once it runs again,
#   though the buffer holds fifteen.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
export LC_ALL=C

marker="00 66"

# xdotool key name | expected pairs, comma separated ("-" for none)
cases=(
    "a|61 1e" "shift+a|41 1e" "ctrl+a|01 1e" "alt+a|00 1e" "alt+shift+a|00 1e"
    "ctrl+shift+z|1a 2c" "ctrl+m|0d 32" "ctrl+h|08 23" "ctrl+i|09 17" "ctrl+j|0a 24"
    "BackSpace|08 0e" "shift+BackSpace|08 0e" "ctrl+BackSpace|7f 0e" "alt+BackSpace|00 0e"
    "Tab|09 0f" "shift+Tab|00 0f" "ctrl+Tab|00 94" "alt+Tab|-"
    "Return|0d 1c" "shift+Return|0d 1c" "ctrl+Return|0a 1c"
    "Escape|1b 01" "shift+Escape|1b 01" "ctrl+Escape|1b 01" "alt+Escape|-"
    "space|20 39" "shift+space|20 39" "ctrl+space|20 39" "alt+space|-"
    "1|31 02" "shift+1|21 02" "ctrl+1|-" "alt+1|00 78"
    "2|32 03" "shift+2|40 03" "ctrl+2|00 03" "ctrl+shift+2|00 03" "alt+2|00 79"
    "3|33 04" "ctrl+3|-" "alt+3|00 7a" "alt+4|00 7b" "alt+5|00 7c"
    "6|36 07" "shift+6|5e 07" "ctrl+6|1e 07" "ctrl+shift+6|1e 07" "alt+6|00 7d"
    "alt+7|00 7e" "alt+8|00 7f" "shift+9|28 0a" "alt+9|00 80" "shift+0|29 0b" "alt+0|00 81"
    "minus|2d 0c" "shift+minus|5f 0c" "ctrl+minus|1f 0c" "ctrl+shift+minus|1f 0c" "alt+minus|00 82"
    "equal|3d 0d" "shift+equal|2b 0d" "ctrl+equal|-" "alt+equal|00 83"
    "bracketleft|5b 1a" "shift+bracketleft|7b 1a" "ctrl+bracketleft|1b 1a" "alt+bracketleft|00 1a"
    "bracketright|5d 1b" "shift+bracketright|7d 1b" "ctrl+bracketright|1d 1b"
    "alt+bracketright|00 1b"
    "backslash|5c 2b" "shift+backslash|7c 2b" "ctrl+backslash|1c 2b" "alt+backslash|00 2b"
    "semicolon|3b 27" "shift+semicolon|3a 27" "ctrl+semicolon|-" "alt+semicolon|00 27"
    "apostrophe|27 28" "shift+apostrophe|22 28" "ctrl+apostrophe|-" "alt+apostrophe|00 28"
    "grave|60 29" "shift+grave|7e 29" "ctrl+grave|-" "alt+grave|00 29"
    "comma|2c 33" "shift+comma|3c 33" "ctrl+comma|-" "alt+comma|00 33"
    "period|2e 34" "shift+period|3e 34" "ctrl+period|-" "alt+period|00 34"
    "slash|2f 35" "shift+slash|3f 35" "ctrl+slash|-" "alt+slash|00 35"
    "F1|00 3b" "shift+F1|00 54" "ctrl+F1|00 5e" "alt+F1|00 68"
    "F5|00 3f" "shift+F5|00 58" "ctrl+F5|00 62" "alt+F5|00 6c"
    "F10|00 44" "shift+F10|00 5d" "ctrl+F10|00 67" "alt+F10|00 71"
    "F11|00 85" "shift+F11|00 85" "ctrl+F11|00 89" "alt+F11|00 8b"
    "F12|00 86" "shift+F12|00 86" "ctrl+F12|00 8a" "alt+F12|00 8c"
    "Home|00 47" "shift+Home|00 47" "ctrl+Home|00 77" "alt+Home|00 97"
    "Up|00 48" "shift+Up|00 48" "ctrl+Up|00 8d" "alt+Up|00 98"
    "Prior|00 49" "shift+Prior|00 49" "ctrl+Prior|00 84" "alt+Prior|00 99"
    "Left|00 4b" "shift+Left|00 4b" "ctrl+Left|00 73" "alt+Left|00 9b"
    "Right|00 4d" "shift+Right|00 4d" "ctrl+Right|00 74" "alt+Right|00 9d"
    "End|00 4f" "shift+End|00 4f" "ctrl+End|00 75" "alt+End|00 9f"
    "Down|00 50" "shift+Down|00 50" "ctrl+Down|00 91" "alt+Down|00 a0"
    "Next|00 51" "shift+Next|00 51" "ctrl+Next|00 76" "alt+Next|00 a1"
    "Insert|00 52" "shift+Insert|00 52" "ctrl+Insert|00 92" "alt+Insert|00 a2"
    "Delete|00 53" "shift+Delete|00 53" "ctrl+Delete|00 93" "alt+Delete|00 a3"
    "shift|-" "ctrl|-" "alt|-"
    "KP_Home|00 47" "shift+KP_Home|37 47" "ctrl+KP_Home|00 77" "KP_Up|00 48" "KP_Begin|00 4c"
    "ctrl+KP_Begin|00 8f" "KP_Insert|00 52" "shift+KP_Delete|2e 53" "ctrl+KP_Delete|00 93"
    "KP_Divide|2f 35" "ctrl+KP_Divide|00 95" "alt+KP_Divide|00 a4" "KP_Multiply|2a 37"
    "ctrl+KP_Multiply|00 96" "alt+KP_Multiply|00 37" "KP_Subtract|2d 4a" "ctrl+KP_Subtract|00 8e"
    "KP_Add|2b 4e" "alt+KP_Add|00 4e" "KP_Enter|0d 1c" "ctrl+KP_Enter|0a 1c" "alt+KP_Enter|00 a6"
    "eacute|82 00" "shift+Eacute|90 00" "adiaeresis|84 00" "ntilde|a4 00" "ssharp|e1 00"
    "sterling|9c 00" "Greek_alpha|e0 00" "EuroSign|-" "Greek_lambda|-" "Cyrillic_a|-"
    "dead_acute e|82 00" "dead_diaeresis u|81 00" "dead_grave a|85 00" "dead_circumflex o|93 00"
)

# The symbols beyond ASCII get keys of their own, as on a keyboard layout that has them, and a
# key held a little long on a loaded machine does not repeat.
"$(tool_path bind_keysyms)" --no-repeat eacute adiaeresis ntilde ssharp sterling Greek_alpha EuroSign \
    Greek_lambda Cyrillic_a dead_acute dead_diaeresis dead_grave dead_circumflex ||
    fail "cannot bind the key symbols"

start_bg "$test_tmp/out" "$test_tmp/err" "$(tool_path key_probe)"
probe_pid=$bg_pid
w=$(window_of_pid "$probe_pid" rt_window 20)
for _ in $(seq 100); do grep -q '^ready$' "$test_tmp/out" && break; sleep 0.1; done

keys=()
# shellcheck disable=SC2206 # a case may name several keys (a dead key and the next)
for c in "${cases[@]}"; do keys+=(${c%%|*} ctrl+F9); done
send_keys "$w" "${keys[@]}"

# Every marker has arrived once the output holds as many of them as were typed.
for _ in $(seq 300); do
    [ "$(grep -c "^$marker\$" "$test_tmp/out")" -ge "${#cases[@]}" ] && break
    sleep 0.1
done

# The pairs between markers, one group per case, in the order typed.
mapfile -t got < <(awk -v m="$marker" '
    $0 == "ready" { next }
    $0 == m { print (group == "" ? "-" : group); group = ""; next }
    { group = group == "" ? $0 : group "," $0 }' "$test_tmp/out")

wrong=0
for i in "${!cases[@]}"; do
    key="${cases[i]%%|*}"
    expected="${cases[i]#*|}"
    actual="${got[i]:-(nothing arrived)}"
    if [ "$actual" != "$expected" ]; then
        echo "  $key: got $actual, expected $expected" >&2
        wrong=$((wrong + 1))
    fi
done
[ "$wrong" = 0 ] || fail "$wrong of ${#cases[@]} key combinations differ from the table"
pass "${#cases[@]} key combinations leave the table's character and scan bytes"

# Ctrl+Scroll Lock is Break: the program ends with exit code 0 (and nothing on stderr, where
# sanitizer reports land).
send_keys "$w" ctrl+Scroll_Lock
wait_exit "$probe_pid" 10
[ "$exit_code" = 0 ] || fail "Ctrl+Scroll Lock: exit code $exit_code"
[ ! -s "$test_tmp/err" ] || fail "stderr: $(cat "$test_tmp/err")"
pass "Ctrl+Scroll Lock ends the program as Break does, exit code 0"

# Type-ahead: forty keys reach a stopped program at once when it runs again.
start_bg "$test_tmp/out2" "$test_tmp/err2" "$(tool_path key_probe)"
probe_pid=$bg_pid
w=$(window_of_pid "$probe_pid" rt_window 20)
for _ in $(seq 100); do grep -q '^ready$' "$test_tmp/out2" && break; sleep 0.1; done
typed="abcdefghijklmnopqrstuvwxyz0123456789ABCD"
kill -STOP "$probe_pid"
type_text "$w" "$typed"
kill -CONT "$probe_pid"
for _ in $(seq 100); do
    [ "$(grep -vc '^ready$' "$test_tmp/out2")" -ge "${#typed}" ] && break
    sleep 0.1
done
arrived=$(grep -v '^ready$' "$test_tmp/out2" | while read -r c _; do printf "\\x$c"; done)
arrived=$(printf "$arrived")
[ "$arrived" = "$typed" ] || fail "typed ahead '$typed', the program got '$arrived'"
pass "forty keys typed while the program was stopped all arrive in order"
send_keys "$w" ctrl+Pause
wait_exit "$probe_pid" 10
[ "$exit_code" = 0 ] && [ ! -s "$test_tmp/err2" ] ||
    fail "after the type-ahead: exit code $exit_code, stderr: $(cat "$test_tmp/err2")"

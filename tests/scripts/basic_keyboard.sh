#!/usr/bin/env bash
# A translated BASIC program at the keyboard, keys typed into its window: a soft key defined with
# KEY n, text expands into what INPUT$ reads; ON KEY(2) runs its handler when F2 is pressed while
# the program waits in a loop; INPUT$ reads an arrow key as its two bytes (0 and the scan code),
# across two calls; the function-key line shows the soft key's text.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
kvarn="$BUILD_DIR/translator/kvarn"
[ -x "$kvarn" ] || fail "kvarn is not built in $BUILD_DIR"

cat >"$test_tmp/KEYS.BAS" <<'BAS'
KEY 1, "abc"
KEY ON
ON KEY(2) GOSUB Pressed
KEY(2) ON
PRINT "ready"
A$ = INPUT$(3)
PRINT "got "; A$
DO: LOOP UNTIL hits > 0
PRINT "F2 trapped"; hits
K$ = INPUT$(1)
K2$ = INPUT$(1)
PRINT "arrow"; ASC(K$); ASC(K2$)
END

Pressed:
    hits = hits + 1
    RETURN
BAS
TMPDIR="$test_tmp" "$kvarn" -o "$test_tmp/keys" "$test_tmp/KEYS.BAS" 2>"$test_tmp/kvarn.err" ||
    fail "kvarn refused KEYS.BAS: $(cat "$test_tmp/kvarn.err")"

start_bg "$test_tmp/out" "$test_tmp/err" "$test_tmp/keys"
pid=$bg_pid
w=$(window_of_pid "$pid" rt_window 20)
wait_screen_row "$w" 1 "ready" 20
[[ "$(screen_row "$w" 25)" == "1abc"* ]] || fail "the key line reads: $(screen_row "$w" 25)"
pass "KEY 1, text shows on the function-key line"

send_keys "$w" F1
wait_screen_row "$w" 2 "got abc"
pass "INPUT\$(3) reads the soft key's expansion"

send_keys "$w" F2
wait_screen_row "$w" 3 "F2 trapped 1"
pass "ON KEY(2) runs its handler while the program loops"

send_keys "$w" Up
wait_screen_row "$w" 4 "arrow 0  72"
pass "INPUT\$(1) twice reads an arrow key's two bytes"

wait_screen_row "$w" 25 "Press any key to continue"
send_keys "$w" space
wait_exit "$pid" 20
[ "$exit_code" = 0 ] || fail "the program ended with $exit_code"
pass "a key ends the program with status 0"

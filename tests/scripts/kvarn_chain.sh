#!/usr/bin/env bash
# CHAIN to a program that exists only as BASIC source: the chaining program finds kvarn in its
# own folder, which builds the target there ("kvarn -c FOLDER/SECOND.bas", the source named in
# another case than the file has), and the target starts in the chaining program's place with its
# screen. Skipped (status 77) while the translator does not accept CHAIN.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
kvarn="$BUILD_DIR/translator/kvarn"
[ -x "$kvarn" ] || fail "kvarn is not built in $BUILD_DIR"

app="$test_tmp/app"
mkdir -p "$app"
cat >"$app/FIRST.BAS" <<'EOF'
10 PRINT "first"
20 CHAIN "SECOND"
EOF
cat >"$app/SECOND.BAS" <<'EOF'
10 PRINT "second"
20 END
EOF
code=0
"$kvarn" "$app/FIRST.BAS" 2>"$test_tmp/err" || code=$?
if [ "$code" = 1 ]; then
    echo "skip: the translator does not accept CHAIN yet: $(head -n 1 "$test_tmp/err")"
    exit 77
fi
[ "$code" = 0 ] || fail "building FIRST: status $code, $(cat "$test_tmp/err")"
ln -s "$kvarn" "$app/kvarn"
[ ! -e "$app/SECOND" ] || fail "SECOND exists before the chain"

require_display
start_bg "$test_tmp/first.out" "$test_tmp/first.err" "$app/FIRST"
first_pid=$bg_pid
wait_exit "$first_pid" 120
[ "$exit_code" = 0 ] || fail "FIRST ended with $exit_code: $(cat "$test_tmp/first.err")"
[ -x "$app/SECOND" ] || fail "kvarn -c did not build SECOND in the chaining program's folder"
pass "CHAIN ran kvarn -c, which built SECOND beside FIRST"

w=$(window_by_class rt_window 30)
wait_screen_row "$w" 1 "first" 20
wait_screen_row "$w" 2 "second" 20
pass "SECOND started with FIRST's screen and printed below it"
second_pid=$(xdotool getwindowpid "$w")
send_keys "$w" Return
tenths=0
while kill -0 "$second_pid" 2>/dev/null && [ "$tenths" -lt 100 ]; do
    sleep 0.1
    tenths=$((tenths + 1))
done
kill -0 "$second_pid" 2>/dev/null && fail "SECOND still runs after a key at its end"
[ -z "$(find "$test_tmp" -name 'chain*.tmp')" ] || fail "a hand-over file was left behind"
pass "SECOND ended on a key; no hand-over file left"

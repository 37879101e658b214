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

# COMMON: values of every kind (numbers, strings, a fixed-length string, a record, arrays of
# numbers and strings) reach the chained program by position; a kind that differs ends the
# matching there, and the rest keep their start values. The taker writes what it got to a file in
# the working folder (the programs' folder, where every program starts).
cat >"$app/GIVER.BAS" <<'EOF2'
TYPE PT
  X AS INTEGER
  NM AS STRING * 4
  V AS DOUBLE
END TYPE
DIM P AS PT
DIM N(2 TO 4) AS LONG
COMMON SHARED I%, L&, S!, D#, T$, F AS STRING * 6, P AS PT, N() AS LONG, W$()
COMMON Z%, Y%
DIM W$(1)
I% = -3: L& = 100000: S! = 1.25: D# = 1# / 3#: T$ = "hello": F = "fix"
P.X = 42: P.NM = "abcd": P.V = 2.5
N(2) = 7: N(4) = -9: W$(0) = "zero": W$(1) = "one"
Z% = 5: Y% = 6
CHAIN "TAKER"
EOF2
cat >"$app/TAKER.BAS" <<'EOF2'
TYPE PT
  X AS INTEGER
  NM AS STRING * 4
  V AS DOUBLE
END TYPE
DIM P AS PT
COMMON SHARED I%, L&, S!, D#, T$, F AS STRING * 6, P AS PT, N() AS LONG, W$()
COMMON Z&, Y%
OPEN "GOT.TXT" FOR OUTPUT AS #1
PRINT #1, I%; L&; S!; D#; T$; "["; F; "]"
PRINT #1, P.X; P.NM; P.V
PRINT #1, LBOUND(N); UBOUND(N); N(2); N(3); N(4)
PRINT #1, W$(0); " "; W$(1)
SHOWSHARED
PRINT #1, Z&; Y%
CLOSE
SYSTEM
SUB SHOWSHARED
  PRINT #1, "shared:"; I%; T$; F; P.X
END SUB
EOF2
"$kvarn" -o "$app/GIVER" "$app/GIVER.BAS" 2>"$test_tmp/err" ||
    fail "building GIVER: $(cat "$test_tmp/err")"
"$kvarn" -o "$app/TAKER" "$app/TAKER.BAS" 2>"$test_tmp/err" ||
    fail "building TAKER: $(cat "$test_tmp/err")"
start_bg "$test_tmp/giver.out" "$test_tmp/giver.err" "$app/GIVER"
wait_exit "$bg_pid" 60
[ "$exit_code" = 0 ] || fail "GIVER ended with $exit_code: $(cat "$test_tmp/giver.err")"
tenths=0
while ! grep -q '^ 0  0 ' "$app/GOT.TXT" 2>/dev/null && [ "$tenths" -lt 300 ]; do
    sleep 0.1
    tenths=$((tenths + 1))
done
expected='-3  100000  1.25  .3333333333333333 hello[fix   ]
 42 abcd 2.5 
 2  4  7  0 -9 
zero one
shared:-3 hellofix    42 
 0  0 '
got=$(tr -d '\r' <"$app/GOT.TXT" 2>/dev/null || true)
[ "$got" = "$expected" ] || fail "TAKER got other COMMON values:
$got
expected:
$expected"
[ -z "$(find "$test_tmp" -name 'chain*.tmp')" ] || fail "a hand-over file was left behind"
pass "COMMON values of every kind reached TAKER by position; a differing kind ended the matching"

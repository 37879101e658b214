#!/usr/bin/env bash
# CHAIN and RUN "program" between console programs: the target that exists only as source is
# built as a console program too, and its output reaches the same standard output after the first
# program's, with no X display at all. A pipe shows the whole output: it ends only when both
# programs have closed it. RUN "program" also closes the first program's files (their output
# written) before the other starts, and hands over no COMMON.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
kvarn="$BUILD_DIR/translator/kvarn"
[ -x "$kvarn" ] || fail "kvarn is not built in $BUILD_DIR"

# hand_over NAME EXPECTED: builds $test_tmp/NAME/FIRST.BAS (SECOND.BAS beside it stays source),
# runs it through a pipe and compares the whole output with EXPECTED.
hand_over() {
    local app="$test_tmp/$1" code=0
    "$kvarn" --console -o "$app/FIRST" "$app/FIRST.BAS" 2>"$test_tmp/err" ||
        fail "$1: building FIRST: $(cat "$test_tmp/err")"
    ln -s "$kvarn" "$app/kvarn"
    (cd "$app" && unset DISPLAY && timeout 120 ./FIRST </dev/null 2>"$test_tmp/first.err" |
        cat >"$test_tmp/out") || code=$?
    [ "$code" = 0 ] || fail "$1: FIRST ended with $code: $(cat "$test_tmp/first.err")"
    [ "$(cat "$test_tmp/out")" = "$2" ] ||
        fail "$1: the output was \"$(cat "$test_tmp/out")\"; stderr: $(cat "$test_tmp/first.err")"
    [ -z "$(find "$app" -name 'chain*.tmp')" ] || fail "$1: a hand-over file was left behind"
}

mkdir -p "$test_tmp/chain" "$test_tmp/run"
cat >"$test_tmp/chain/FIRST.BAS" <<'EOF2'
10 PRINT "first"
20 CHAIN "SECOND"
EOF2
cat >"$test_tmp/chain/SECOND.BAS" <<'EOF2'
10 PRINT "second"
20 END
EOF2
hand_over chain $'first\nsecond'

cat >"$test_tmp/run/FIRST.BAS" <<'EOF2'
COMMON SHARED K%
K% = 7
OPEN "NOTE.TXT" FOR OUTPUT AS #1
PRINT #1, "from the first program"
PRINT "first"
RUN "second"
PRINT "not reached"
EOF2
cat >"$test_tmp/run/SECOND.BAS" <<'EOF2'
COMMON SHARED K%
OPEN "NOTE.TXT" FOR INPUT AS #1
LINE INPUT #1, N$
PRINT "second: "; N$; K%
EOF2
hand_over run $'first\nsecond: from the first program 0 '
pass "CHAIN and RUN \"program\" went from a console program to one built from source; both outputs arrived"

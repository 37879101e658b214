#!/usr/bin/env bash
# RUN "program" between console programs: the first one's files are closed (their output written)
# before the other starts, the other is built from source beside it as CHAIN's target would be,
# and it gets none of the first one's COMMON. A pipe shows the whole output: it ends only when
# both programs have closed it.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
kvarn="$BUILD_DIR/translator/kvarn"
[ -x "$kvarn" ] || fail "kvarn is not built in $BUILD_DIR"

app="$test_tmp/app"
mkdir -p "$app"
cat >"$app/FIRST.BAS" <<'EOF2'
COMMON SHARED K%
K% = 7
OPEN "NOTE.TXT" FOR OUTPUT AS #1
PRINT #1, "from the first program"
PRINT "first"
RUN "second"
PRINT "not reached"
EOF2
cat >"$app/SECOND.BAS" <<'EOF2'
COMMON SHARED K%
OPEN "NOTE.TXT" FOR INPUT AS #1
LINE INPUT #1, N$
PRINT "second: "; N$; K%
EOF2
"$kvarn" --console -o "$app/FIRST" "$app/FIRST.BAS" 2>"$test_tmp/err" ||
    fail "building FIRST: $(cat "$test_tmp/err")"
ln -s "$kvarn" "$app/kvarn"

code=0
(unset DISPLAY && timeout 120 "$app/FIRST" </dev/null 2>"$test_tmp/first.err" | cat >"$test_tmp/out") ||
    code=$?
[ "$code" = 0 ] || fail "FIRST ended with $code: $(cat "$test_tmp/first.err")"
[ "$(cat "$test_tmp/out")" = $'first\nsecond: from the first program 0 ' ] ||
    fail "the output was \"$(cat "$test_tmp/out")\"; stderr: $(cat "$test_tmp/first.err")"
pass "RUN \"program\" closed the files and started the other program without COMMON"

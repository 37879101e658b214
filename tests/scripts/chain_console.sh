#!/usr/bin/env bash
# CHAIN between console programs: the target that exists only as source is built as a console
# program too, and its output reaches the same standard output after the first program's, with
# no X display at all. A pipe shows the whole output: it ends only when both programs have closed
# it.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
kvarn="$BUILD_DIR/translator/kvarn"
[ -x "$kvarn" ] || fail "kvarn is not built in $BUILD_DIR"

app="$test_tmp/app"
mkdir -p "$app"
cat >"$app/FIRST.BAS" <<'EOF2'
10 PRINT "first"
20 CHAIN "SECOND"
EOF2
cat >"$app/SECOND.BAS" <<'EOF2'
10 PRINT "second"
20 END
EOF2
"$kvarn" --console -o "$app/FIRST" "$app/FIRST.BAS" 2>"$test_tmp/err" ||
    fail "building FIRST: $(cat "$test_tmp/err")"
ln -s "$kvarn" "$app/kvarn"

code=0
(unset DISPLAY && timeout 120 "$app/FIRST" </dev/null 2>"$test_tmp/first.err" | cat >"$test_tmp/out") ||
    code=$?
[ "$code" = 0 ] || fail "FIRST ended with $code: $(cat "$test_tmp/first.err")"
[ "$(cat "$test_tmp/out")" = $'first\nsecond' ] ||
    fail "the output was \"$(cat "$test_tmp/out")\"; stderr: $(cat "$test_tmp/first.err")"
[ -z "$(find "$app" -name 'chain*.tmp')" ] || fail "a hand-over file was left behind"
pass "a console program chained to a console program built from source; both outputs arrived"

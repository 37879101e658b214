#!/usr/bin/env bash
# A compiler that fails on code the translator generated is kvarn's fault, never the user's: kvarn
# says it is an internal translator error, shows none of the compiler's messages, keeps the
# generated code with the compiler's log for a report, leaves no output, and exits 3; and the
# corpus runner fails, naming the program, when that happens to a program of the corpus. The
# failing compiler is a stand-in named by a kvarn.conf beside a copy of kvarn.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
kvarn="$BUILD_DIR/translator/kvarn"
[ -x "$kvarn" ] || fail "kvarn is not built in $BUILD_DIR"

bin="$test_tmp/bin"
mkdir -p "$bin"
cp "$kvarn" "$bin/kvarn"
cat >"$bin/failing-cxx" <<'EOF'
#!/bin/sh
echo "generated.cpp:1:1: error: stand-in compiler refuses everything" >&2
exit 1
EOF
chmod +x "$bin/failing-cxx"
sed "s#^cxx .*#cxx $bin/failing-cxx#" "$BUILD_DIR/translator/kvarn.conf" >"$bin/kvarn.conf"

corpus="$test_tmp/corpus"
mkdir -p "$corpus/group"
cat >"$corpus/group/fine.bas" <<'EOF'
10 PRINT "accepted"
20 END
EOF

kept="$test_tmp/kept"
mkdir -p "$kept"
code=0
TMPDIR="$kept" "$bin/kvarn" -o "$test_tmp/fine" "$corpus/group/fine.bas" >"$test_tmp/out" \
    2>"$test_tmp/err" || code=$?
[ "$code" = 3 ] || fail "kvarn exited with $code, expected 3; stderr: $(cat "$test_tmp/err")"
grep -q "internal translator error" "$test_tmp/err" || fail "not told as internal: $(cat "$test_tmp/err")"
grep -q "not in your program" "$test_tmp/err" || fail "not told it is no fault of the program"
! grep -q "stand-in compiler" "$test_tmp/err" || fail "the compiler's messages reached the user"
log=$(find "$kept" -name compiler.log)
[ -n "$log" ] && grep -q "stand-in compiler" "$log" || fail "the compiler's log was not kept"
grep -q "int main" "$(dirname "$log")/fine.cpp" || fail "the generated code was not kept"
grep -qF "$(dirname "$log")" "$test_tmp/err" || fail "the kept folder was not named"
[ -z "$(find "$test_tmp" -maxdepth 1 -name 'fine*')" ] || fail "a failed build left output files"
pass "kvarn: internal error, status 3, code and log kept, compiler silent"

code=0
KVARN="$bin/kvarn" bash "$(dirname "$0")/basic_programs.sh" "$corpus" >"$test_tmp/runner.out" \
    2>"$test_tmp/runner.err" || code=$?
[ "$code" != 0 ] || fail "the corpus runner passed a program the compiler failed on"
grep -q "group/fine.bas: the compiler failed on its generated code" "$test_tmp/runner.err" ||
    fail "the runner did not name the program: $(cat "$test_tmp/runner.err")"
grep -q "0 passed, 1 failed" "$test_tmp/runner.out" || fail "runner summary: $(cat "$test_tmp/runner.out")"
pass "the corpus runner fails on it and names the program"

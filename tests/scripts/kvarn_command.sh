#!/usr/bin/env bash
# The kvarn command on real sources, with the real compiler: the executable beside the source or
# where -o says, a refused program (diagnostics on stderr, status 1, nothing left behind), the
# generated C++ for reading, --run building only when the translation, the runtime or the output
# changed and then handing over to the program with its exit status, -c placing the executable in
# the folder kvarn was called from (where CHAIN looks), and the set-up faults: no compiler, no
# kvarn.conf. The programs are run without a display: they end at once with status 1 and the
# runtime's message, which shows a real program of this runtime was built.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
kvarn="$BUILD_DIR/translator/kvarn"
[ -x "$kvarn" ] || fail "kvarn is not built in $BUILD_DIR"

src="$test_tmp/src"
mkdir -p "$src"
cat >"$src/HELLO.BAS" <<'EOF'
10 PRINT "Hello"
20 END
EOF

# run_headless PROGRAM: runs a built program without a display; succeeds when it is a program of
# this runtime (status 1 and the message that no display is reachable).
run_headless() {
    local code=0
    env -u DISPLAY timeout 20 "$1" >/dev/null 2>"$test_tmp/headless.err" || code=$?
    [ "$code" = 1 ] && grep -q "no X display is reachable" "$test_tmp/headless.err"
}

identity() { stat -c '%i %y' "$1"; }

# ---- building ----
"$kvarn" "$src/HELLO.BAS" 2>"$test_tmp/err" || fail "kvarn HELLO.BAS failed: $(cat "$test_tmp/err")"
[ -x "$src/HELLO" ] || fail "no executable HELLO beside the source"
run_headless "$src/HELLO" || fail "HELLO is not a runtime program: $(cat "$test_tmp/headless.err")"
"$kvarn" -o "$test_tmp/other" "$src/HELLO.BAS" || fail "kvarn -o failed"
[ -x "$test_tmp/other" ] || fail "-o did not name the executable"
pass "executable beside the source and where -o names it"

# A large program is built at the large programs' optimisation with their own precompiled header
# (a header precompiled with other options would be refused, or worse); a small one is not.
"$kvarn" -v -o "$test_tmp/small" "$src/HELLO.BAS" 2>"$test_tmp/err" || fail "kvarn -v HELLO.BAS failed"
grep -q -- " -O1 .*-include [^ ]*/kvarn_prelude\.h " "$test_tmp/err" ||
    fail "a small program is not built at -O1 with the prelude: $(cat "$test_tmp/err")"
large_level=$(sed -n 's/^large //p' "$BUILD_DIR/translator/kvarn.conf")
if [ -n "$large_level" ]; then
    awk 'BEGIN { for (n = 10; n <= 3000; n += 10) print n " S = S + " n }' >"$src/LONG.BAS"
    "$kvarn" -v -o "$test_tmp/long" "$src/LONG.BAS" 2>"$test_tmp/err" || fail "kvarn LONG.BAS failed"
    grep -q -- " $large_level .*-include [^ ]*/kvarn_prelude_large\.h " "$test_tmp/err" ||
        fail "a large program is not built at $large_level with its prelude: $(cat "$test_tmp/err")"
    grep -q -- " -O1 " "$test_tmp/err" && fail "a large program also got -O1"
    [ -f "$BUILD_DIR/translator/pch/kvarn_prelude_large.h.gch" ] ||
        fail "no precompiled header for large programs"
    run_headless "$test_tmp/long" || fail "LONG is not a runtime program"
    pass "a large program is built at $large_level with its own precompiled header"
fi

cat >"$src/BAD.BAS" <<'EOF'
10 PRINT "x"
20 GOTO 99
EOF
code=0
"$kvarn" "$src/BAD.BAS" >"$test_tmp/out" 2>"$test_tmp/err" || code=$?
[ "$code" = 1 ] || fail "refused program: status $code"
grep -q "BAD.BAS:2:.*error" "$test_tmp/err" || fail "refused program: stderr was $(cat "$test_tmp/err")"
[ ! -s "$test_tmp/out" ] || fail "refused program wrote to stdout"
leftovers=$(find "$src" -name 'BAD*' ! -name BAD.BAS)
[ -z "$leftovers" ] || fail "refused program left $leftovers"
pass "refused program: diagnostics on stderr, status 1, nothing written"

code=0
cp "$src/HELLO.BAS" "$src/hello.txt"
"$kvarn" "$src/hello.txt" 2>"$test_tmp/err" || code=$?
[ "$code" = 2 ] && [ -f "$src/hello.txt" ] && cmp -s "$src/hello.txt" "$src/HELLO.BAS" ||
    fail "a source without .bas and no -o: status $code, stderr $(cat "$test_tmp/err")"
code=0
"$kvarn" --no-such-option "$src/HELLO.BAS" 2>/dev/null || code=$?
[ "$code" = 2 ] || fail "unknown option: status $code"
code=0
"$kvarn" -o "$src/hello.txt" "$src/hello.txt" 2>/dev/null || code=$?
[ "$code" = 2 ] && cmp -s "$src/hello.txt" "$src/HELLO.BAS" || fail "-o the source: status $code"
# A pipe or device as the output is written to (the C++) or refused (an executable), never
# replaced by a file.
mkfifo "$test_tmp/pipe"
cat "$test_tmp/pipe" >"$test_tmp/piped" &
reader=$!
"$kvarn" --emit-cpp -o "$test_tmp/pipe" "$src/HELLO.BAS" || fail "--emit-cpp into a pipe failed"
wait "$reader"
grep -q "int main" "$test_tmp/piped" && [ -p "$test_tmp/pipe" ] || fail "--emit-cpp replaced the pipe"
code=0
"$kvarn" -o "$test_tmp/pipe" "$src/HELLO.BAS" 2>"$test_tmp/err" || code=$?
[ "$code" = 2 ] && [ -p "$test_tmp/pipe" ] && grep -q "not a regular file" "$test_tmp/err" ||
    fail "an executable over a pipe: status $code, $(cat "$test_tmp/err")"
pass "usage faults: status 2; the source, pipes and devices never overwritten"

"$kvarn" --emit-cpp "$src/HELLO.BAS" || fail "--emit-cpp failed"
grep -q "int main" "$src/HELLO.cpp" || fail "--emit-cpp wrote no program to HELLO.cpp"
"$kvarn" --emit-cpp -o - "$src/HELLO.BAS" | cmp -s - "$src/HELLO.cpp" ||
    fail "--emit-cpp -o - differs from HELLO.cpp"
pass "--emit-cpp to a file and to stdout"

# ---- --run and its build stamp ----
# A kvarn of its own with a copy of the runtime library, so the library can change under it.
private="$test_tmp/private"
mkdir -p "$private"
cp "$kvarn" "$private/kvarn"
cp "$BUILD_DIR/libruntime.a" "$private/libruntime.a"
sed "s#^library .*#library $private/libruntime.a#" "$BUILD_DIR/translator/kvarn.conf" \
    >"$private/kvarn.conf"
run_src="$test_tmp/run"
mkdir -p "$run_src"
cp "$src/HELLO.BAS" "$run_src/PROG.BAS"

run_once() {
    local code=0
    env -u DISPLAY "$private/kvarn" --run "$run_src/PROG.BAS" one two >/dev/null \
        2>"$test_tmp/run.err" || code=$?
    [ "$code" = 1 ] && grep -q "no X display is reachable" "$test_tmp/run.err" ||
        fail "--run: status $code (expected the program's 1), stderr $(cat "$test_tmp/run.err")"
}
run_once
[ -x "$run_src/PROG" ] || fail "--run left no executable beside the source"
first=$(identity "$run_src/PROG")
run_once
[ "$(identity "$run_src/PROG")" = "$first" ] || fail "--run rebuilt an unchanged program"
touch "$run_src/PROG.BAS"
run_once
[ "$(identity "$run_src/PROG")" = "$first" ] || fail "--run rebuilt after a touch without change"
pass "--run builds once, then runs the program as built (its status passes through)"

echo '30 PRINT "more"' >>"$run_src/PROG.BAS"
run_once
second=$(identity "$run_src/PROG")
[ "$second" != "$first" ] || fail "--run did not rebuild a changed source"
touch "$private/libruntime.a"
run_once
third=$(identity "$run_src/PROG")
[ "$third" != "$second" ] || fail "--run did not rebuild after the runtime changed"
rm "$run_src/PROG"
run_once
[ -x "$run_src/PROG" ] || fail "--run did not rebuild a removed executable"
pass "--run rebuilds for a changed source, a changed runtime and a removed executable"

# ---- -c: the executable goes where the chaining program found kvarn ----
progdir="$test_tmp/programs"
mkdir -p "$progdir"
ln -s "$kvarn" "$progdir/kvarn"
cp "$src/HELLO.BAS" "$src/Next.bas"
"$progdir/kvarn" -c "$src/Next.bas" || fail "kvarn -c failed"
[ -x "$progdir/Next" ] || fail "kvarn -c did not build Next in the folder it was called from"
[ ! -e "$src/Next" ] || fail "kvarn -c built Next beside its source"
run_headless "$progdir/Next" || fail "the -c build is not a runtime program"
pass "-c builds into the folder kvarn was called from"

# ---- set-up faults ----
broken="$test_tmp/broken"
mkdir -p "$broken"
cp "$kvarn" "$broken/kvarn"
code=0
"$broken/kvarn" "$src/HELLO.BAS" 2>"$test_tmp/err" || code=$?
[ "$code" = 2 ] && grep -q "no kvarn.conf" "$test_tmp/err" ||
    fail "without kvarn.conf: status $code, stderr $(cat "$test_tmp/err")"
sed "s#^cxx .*#cxx $test_tmp/no-such-compiler#" "$BUILD_DIR/translator/kvarn.conf" \
    >"$broken/kvarn.conf"
code=0
"$broken/kvarn" -o "$test_tmp/nocompiler" "$src/HELLO.BAS" 2>"$test_tmp/err" || code=$?
[ "$code" = 2 ] && grep -q "cannot run the C++ compiler" "$test_tmp/err" ||
    fail "without a compiler: status $code, stderr $(cat "$test_tmp/err")"
[ -z "$(find "$test_tmp" -maxdepth 1 -name 'nocompiler*')" ] || fail "a failed build left files"
pass "no kvarn.conf and no compiler: told, status 2, nothing left"

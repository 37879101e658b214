#!/usr/bin/env bash
# Start-up seen from outside: the working directory is the executable's folder wherever it was
# started from, COMMAND$ joins the arguments with single blanks, the tick count runs at 18.2 Hz,
# and END's exit sequence ends the process with code 0.
set -u
probe="$BUILD_DIR/tests/startup_probe"
fail() { echo "FAIL: $*"; exit 1; }

cd /tmp || fail "no /tmp"
out=$(timeout 20 "$probe" a "b c") ; code=$?
echo "$out"
[ $code -eq 0 ] || fail "exit code $code"
expected_dir=$(cd "$(dirname "$probe")" && pwd -P)
grep -qxF "cwd=$expected_dir" <<<"$out" || fail "working directory is not $expected_dir"
grep -qxF "command=[a b c]" <<<"$out" || fail "COMMAND\$ is not 'a b c'"

out=$(timeout 20 "$probe") || fail "second run"
grep -qxF "command=[]" <<<"$out" || fail "COMMAND\$ is not empty without arguments"
ticks=$(sed -n 's/^ticks_per_3s=//p' <<<"$out")
# 18.2 ticks a second: 54.6 in three seconds, give or take the tick being read late.
[ "$ticks" -ge 53 ] && [ "$ticks" -le 56 ] || fail "tick rate: $ticks ticks in 3 s"
echo "startup: all checks passed"

#!/usr/bin/env bash
# How the process ends: a window close while the program waits (exit sequence, code 0), a
# floating-point fault on the program thread (critical error box, code 1: the program died), and a runtime thread
# that cannot start (critical box, non-zero code instead of a hang).
set -u
tools="$BUILD_DIR/tests"
fail() { echo "FAIL: $*"; exit 1; }

out=$(PROBE_MODE=close timeout 20 "$tools/startup_probe"); code=$?
[ $code -eq 0 ] || fail "close while waiting: exit code $code"
grep -qx waiting <<<"$out" || fail "close while waiting: program did not run"

err=$(env -u DISPLAY timeout 20 "$tools/fp_fault_probe" 2>&1 >/dev/null); code=$?
[ $code -eq 1 ] || fail "division by zero: exit code $code"
grep -q "^Critical Error$" <<<"$err" || fail "division by zero: no critical box title in: $err"
grep -q "^Division by zero$" <<<"$err" || fail "division by zero: no message in: $err"
out=$(env -u DISPLAY timeout 20 "$tools/fp_fault_probe" 2>/dev/null)
grep -q "still running" <<<"$out" && fail "division by zero: the program went on"

# Thread stacks take their size from the stack limit: with a huge stack limit and a small address
# space no thread can start. Sanitizer builds reserve more address space than such a limit allows.
if grep -q '^RT_SANITIZE:STRING=$' "$BUILD_DIR/CMakeCache.txt"; then
    err=$(env -u DISPLAY bash -c 'ulimit -s 2000000; ulimit -v 400000; exec timeout 20 "$0"' \
          "$tools/startup_probe" 2>&1 >/dev/null); code=$?
    [ $code -ne 0 ] && [ $code -ne 124 ] || fail "thread start failure: exit code $code"
    grep -q "could not be started" <<<"$err" || fail "thread start failure: no box in: $err"
fi
echo "process_endings: all checks passed"

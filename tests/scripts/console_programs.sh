#!/usr/bin/env bash
# Console-only programs driven through pipes, with no X server: a piped transcript in gives the
# session a person would have seen out (columns of zones, TAB, SPC and the line width included),
# line ends of any kind, a prompt flushed before the program waits for its answer, INKEY$ from
# standard input, the end of input as error 62, an unhandled error and a window that cannot be
# opened each ending with its text on stderr and exit code 1.
set -euo pipefail
probe="$BUILD_DIR/tests/console_probe"
[ -x "$probe" ] || { echo "FAIL: console_probe is not built"; exit 1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/console.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# run NAME PROGRAM INPUT_FILE: runs the probe without a display; leaves stdout in $tmp/out, stderr
# in $tmp/err and the exit status in $code.
run() {
    code=0
    env -u DISPLAY timeout 20 "$probe" "$2" <"$3" >"$tmp/out" 2>"$tmp/err" || code=$?
}

expect_file() {
    local name="$1" file="$2" expected="$3"
    [ "$(cat "$file"; echo x)" = "$expected"x ] || {
        echo "--- expected" >&2; printf '%s' "$expected" | cat -A >&2
        echo "--- got" >&2; cat -A "$file" >&2
        fail "$name: $(basename "$file") differs"
    }
}

# The session as it reads at a terminal. Line 80: after the fifth zone the comma pads to the last
# column and 6 does not fit any more; line 90: TAB(5) from column 14 goes to the next line.
session_out='Name? Ann
Hello, Ann!
Motto: Carpe diem, "always", 100%
[Carpe diem, "always", 100%]
Two numbers? 3,4
Sum: 7 
Name          Age           City
 1             22            333           4444          55555                 
 6 
x        y   z
    w
--------------------------------------------------------------------------------
-----
================================================================================
Total          3.14
"Ann",42
done
'

printf 'Ann\nCarpe diem, "always", 100%%\n3,4\n' >"$tmp/in"
run session session "$tmp/in"
[ "$code" = 0 ] || fail "session: exit code $code ($(cat "$tmp/err"))"
expect_file session "$tmp/out" "$session_out"
expect_file session "$tmp/err" ""
pass "piped session: transcript in, transcript out, columns kept"

# CR LF and CR line ends are one line end each; a last line without one still counts.
printf 'Ann\r\nCarpe diem, "always", 100%%\r3,4' >"$tmp/in"
run "other line ends" session "$tmp/in"
[ "$code" = 0 ] || fail "other line ends: exit code $code ($(cat "$tmp/err"))"
expect_file "other line ends" "$tmp/out" "$session_out"
pass "CR LF, CR and a missing last line end"

# A number target refuses what is not a number, character by character, as typing does.
printf 'Ann\nm\n3x,4y5\n' >"$tmp/in"
run "refused characters" session "$tmp/in"
grep -qx 'Sum: 48 ' "$tmp/out" || fail "refused characters: $(grep Sum "$tmp/out")"
grep -qx 'Two numbers? 3x,4y5' "$tmp/out" || fail "refused characters: the line read is echoed whole"
pass "INPUT checks piped characters like typed ones"

# The end of input: error 62 at the INPUT's line, the prompt already out, exit code 1.
printf '2,3\n4,5\n' >"$tmp/in"
run "end of input" numbers "$tmp/in"
[ "$code" = 1 ] || fail "end of input: exit code $code"
expect_file "end of input" "$tmp/out" $'Numbers? 2,3\n 6 \nNumbers? 4,5\n 20 \nNumbers? '
expect_file "end of input" "$tmp/err" $'Unhandled Error #62\nLine:10\nInput past end of file\n'
run "no input at all" session /dev/null
[ "$code" = 1 ] || fail "no input: exit code $code"
expect_file "no input at all" "$tmp/out" "Name? "
expect_file "no input at all" "$tmp/err" $'Unhandled Error #62\nLine:10\nInput past end of file\n'
pass "end of input is error 62, exit code 1"

run "unhandled error" error /dev/null
[ "$code" = 1 ] || fail "unhandled error: exit code $code"
expect_file "unhandled error" "$tmp/out" $'before\n'
expect_file "unhandled error" "$tmp/err" $'Unhandled Error #5\nLine:20\nIllegal function call\n'
pass "unhandled error: the dialog's text on stderr, exit code 1"

# Showing the window with no display: a message instead of the window, and the program does not
# go on.
code=0
env -u DISPLAY timeout 20 "$probe" window </dev/null >"$tmp/out" 2>"$tmp/err" || code=$?
[ "$code" = 1 ] || fail "window without display: exit code $code"
expect_file "window without display" "$tmp/out" $'asking for the window\n'
grep -q 'The window cannot be opened' "$tmp/err" || fail "window without display: $(cat "$tmp/err")"
pass "a window with no display: message on stderr, exit code 1"

# INKEY$ takes the bytes of standard input one at a time; a line end is 13.
printf 'ab\r\nq' >"$tmp/in"
run inkey inkey "$tmp/in"
[ "$code" = 0 ] || fail "inkey: exit code $code"
expect_file inkey "$tmp/out" $' 97  98  13  113 \n'
pass "INKEY\$ reads standard input"

# A reader that stops reading ends the program (as for any writer into "| head").
set +o pipefail
lines=$(env -u DISPLAY timeout 20 "$probe" forever </dev/null 2>"$tmp/err" | head -n 3 |
    tr '\n' ,; echo " ${PIPESTATUS[0]}")
set -o pipefail
[ "$lines" = "line,line,line, 141" ] || fail "endless output into head: '$lines' ($(cat "$tmp/err"))"
pass "a reader that goes away ends the program"

# A program driven by another over pipes: each prompt arrives before the program waits for its
# answer (stdout is flushed before standard input is read).
coproc probe_proc { env -u DISPLAY timeout 20 "$probe" session 2>&1; }
prompt=""
IFS= read -r -t 10 -N 6 prompt <&"${probe_proc[0]}" || true
[ "$prompt" = "Name? " ] || fail "driven over pipes: first prompt was '$prompt'"
printf 'Bo\n' >&"${probe_proc[1]}"
IFS= read -r -t 10 line <&"${probe_proc[0]}" || true
[ "$line" = "Bo" ] || fail "driven over pipes: echo was '$line'"
IFS= read -r -t 10 line <&"${probe_proc[0]}" || true
[ "$line" = "Hello, Bo!" ] || fail "driven over pipes: answer was '$line'"
IFS= read -r -t 10 -N 7 prompt <&"${probe_proc[0]}" || true
[ "$prompt" = "Motto: " ] || fail "driven over pipes: second prompt was '$prompt'"
# The end of the answers ends the program (error 62 at the motto's INPUT).
probe_pid=$probe_proc_PID
eval "exec ${probe_proc[1]}>&-"
code=0
wait "$probe_pid" || code=$?
[ "$code" = 1 ] || fail "driven over pipes: exit code $code after the input ended"
pass "prompts are flushed before each read"

echo "console_programs: all checks passed"

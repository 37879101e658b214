#!/usr/bin/env bash
# The clipboard between the program (system_probe) and another X client (xclip):
# - a text the program sets is read by xclip, as UTF-8 and as Latin-1, cut at a zero byte, and
#   large texts whole;
# - a text xclip offers is read by the program: UTF-8 turned into Latin-1 ("?" for characters
#   outside it), cut at a zero byte, large texts through incremental transfers;
# - the program reads its own text back, and xclip's once xclip has taken the clipboard over;
# - an owner that does not answer gives an empty text after the one-second limit, not a hang.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
command -v xclip >/dev/null || fail "xclip is not installed (scripts/setup.sh installs it)"
export LC_ALL=C

coproc PROBE { exec "$(tool_path system_probe)" 2>"$test_tmp/probe_err"; }
x11_bg_pids+=("$PROBE_PID")

# probe COMMAND...: sends one command and prints the probe's answer line.
probe() {
    local reply
    echo "$*" >&"${PROBE[1]}"
    read -r -t 20 reply <&"${PROBE[0]}" || fail "no answer from the probe to: $*"
    echo "$reply"
}

read -r -t 20 line <&"${PROBE[0]}" && [ "$line" = ready ] || fail "the probe did not start"
[ "$(probe os)" = "os [LINUX][64BIT]" ] || fail "operating-system name"

# xclip_offer FILE [TARGET]: xclip takes the clipboard with FILE's bytes and keeps serving it;
# returns once another client can read it.
xclip_offer() {
    xclip -quiet -selection clipboard -t "${2:-UTF8_STRING}" -i "$1" 2>/dev/null &
    x11_bg_pids+=("$!")
    xclip_pid=$!
    local end=$((SECONDS + 10))
    until xclip -selection clipboard -o -t "${2:-UTF8_STRING}" 2>/dev/null | cmp -s - "$1"; do
        [ "$SECONDS" -lt "$end" ] || fail "xclip did not take the clipboard"
        sleep 0.05
    done
}

# ---- set by the program, read by xclip: text given | target | bytes xclip reads
set_cases=(
    'Hello, clipboard|UTF8_STRING|Hello, clipboard'
    'caf\xe9 \xfcber|UTF8_STRING|caf\xc3\xa9 \xc3\xbcber'
    'caf\xe9 \xfcber|STRING|caf\xe9 \xfcber'
    'left\0right|UTF8_STRING|left'
    'tab\there\r\nline two|UTF8_STRING|tab\there\r\nline two'
)
for case in "${set_cases[@]}"; do
    IFS='|' read -r given target expected <<<"$case"
    printf "$given" >"$test_tmp/given"
    printf "$expected" >"$test_tmp/expected"
    [ "$(probe clip-set "$test_tmp/given")" = done ] || fail "clip-set $given"
    xclip -selection clipboard -o -t "$target" >"$test_tmp/read" 2>/dev/null ||
        fail "xclip could not read the program's text ($given)"
    cmp -s "$test_tmp/read" "$test_tmp/expected" ||
        fail "xclip read '$(cat -v "$test_tmp/read")' as $target for '$given'"
    # The program's own text comes back as it was set (up to a zero byte).
    [ "$(probe clip-get "$test_tmp/own")" = done ] || fail "clip-get"
    printf "${given%%\\0*}" >"$test_tmp/own_expected"
    cmp -s "$test_tmp/own" "$test_tmp/own_expected" || fail "own text read back for '$given'"
done
pass "texts set by the program reach xclip"

head -c 3000000 /dev/urandom | base64 -w 100 >"$test_tmp/big"
[ "$(probe clip-set "$test_tmp/big")" = done ] || fail "clip-set big"
xclip -selection clipboard -o >"$test_tmp/read" 2>/dev/null || fail "xclip big read"
cmp -s "$test_tmp/read" "$test_tmp/big" || fail "a 4 MB text did not reach xclip whole"
pass "a large text set by the program reaches xclip whole"

# ---- offered by xclip, read by the program: bytes offered | target | bytes the program reads
get_cases=(
    'Gr\xc3\xbc\xc3\x9fe|UTF8_STRING|Gr\xfc\xdfe'
    'euro \xe2\x82\xac and \xf0\x9f\x98\x80|UTF8_STRING|euro ? and ?'
    'latin \xe9|STRING|latin \xe9'
    'left\0right|UTF8_STRING|left'
    'bad \xff\xc3 bytes|UTF8_STRING|bad \xff\xc3 bytes'
)
for case in "${get_cases[@]}"; do
    IFS='|' read -r offered target expected <<<"$case"
    printf "$offered" >"$test_tmp/offered"
    printf "$expected" >"$test_tmp/expected"
    xclip_offer "$test_tmp/offered" "$target"
    [ "$(probe clip-get "$test_tmp/read")" = done ] || fail "clip-get"
    cmp -s "$test_tmp/read" "$test_tmp/expected" ||
        fail "the program read '$(cat -v "$test_tmp/read")' for '$offered' offered as $target"
    kill "$xclip_pid" 2>/dev/null || true
done
pass "texts offered by xclip reach the program"

# xclip sends large texts in increments.
xclip_offer "$test_tmp/big"
[ "$(probe clip-get "$test_tmp/read")" = done ] || fail "clip-get big"
cmp -s "$test_tmp/read" "$test_tmp/big" || fail "a 4 MB text offered by xclip arrived as $(wc -c <"$test_tmp/read") bytes"
pass "a large text offered by xclip reaches the program whole"

# The program sets a text again, and reads it back; an owner that is stopped does not answer.
printf 'mine' >"$test_tmp/given"
probe clip-set "$test_tmp/given" >/dev/null
xclip -selection clipboard -o >"$test_tmp/read" 2>/dev/null && cmp -s "$test_tmp/read" "$test_tmp/given" ||
    fail "the program did not take the clipboard back from xclip"
printf 'stuck' >"$test_tmp/offered"
xclip_offer "$test_tmp/offered"
kill -STOP "$xclip_pid"
[ "$(probe clip-get "$test_tmp/read")" = done ] || fail "clip-get from a stopped owner"
[ ! -s "$test_tmp/read" ] || fail "a stopped owner gave '$(cat "$test_tmp/read")'"
kill -CONT "$xclip_pid"
kill "$xclip_pid" 2>/dev/null || true
pass "an owner that does not answer gives an empty text"

echo end >&"${PROBE[1]}"
[ ! -s "$test_tmp/probe_err" ] || fail "probe stderr: $(cat "$test_tmp/probe_err")"

#!/usr/bin/env bash
# The address-book example as kvarn builds it from ADDRBOOK.BAS: in a folder of its own it writes
# a random file through FIELD, LSET and RSET, reads it back with GET, writes a sorted report with
# PRINT # USING and shows it with LINE INPUT #, then lists its data file with FILES. The window is
# read back from its pixels; the two files are compared byte for byte; a key ends the program.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display

cp "$(tool_path address_book)" "$test_tmp/address_book"
start_bg "$test_tmp/out" "$test_tmp/err" "$test_tmp/address_book"
pid=$bg_pid
w=$(window_of_pid "$pid" rt_window 20)
wait_screen_row "$w" 25 "Press any key to continue" 30

text=$(screen_rows "$w" | sed 's/ *$//')
folder=$(tr 'a-z' 'A-Z' <<<"$test_tmp")
expected=(
    " 1 Ann Smith    Oslo"
    " 2 Bob Brown    Leeds"
    " 3 Maria Lopez  Lisbon"
    " 4 Zoe Chen     Taipei"
    "$folder"
    "ADDRBOOK.DAT"
)
for i in "${!expected[@]}"; do
    row=$((i + 1))
    [ "$(sed -n "${row}p" <<<"$text")" = "${expected[i]}" ] ||
        fail "row $row reads '$(sed -n "${row}p" <<<"$text")', expected '${expected[i]}'"$'\n'"$text"
done
grep -qE '^ *[0-9]+ Bytes free$' <<<"$(sed -n 7p <<<"$text")" || fail "row 7: $(sed -n 7p <<<"$text")"
pass "the window shows the sorted report and the FILES listing"

# Each record: the name left-justified in 16 bytes, the city right-justified in 16.
record() { printf '%-16s%16s' "$1" "$2"; }
expected_records="$(record "Maria Lopez" Lisbon)$(record "Ann Smith" Oslo)$(record "Zoe Chen" Taipei)$(record "Bob Brown" Leeds)"
[ "$(cat "$test_tmp/ADDRBOOK.DAT")" = "$expected_records" ] ||
    fail "ADDRBOOK.DAT differs:"$'\n'"$(od -c "$test_tmp/ADDRBOOK.DAT" | head)"
printf ' 1 Ann Smith    Oslo\r\n 2 Bob Brown    Leeds\r\n 3 Maria Lopez  Lisbon\r\n 4 Zoe Chen     Taipei\r\n' \
    >"$test_tmp/report.expected"
cmp -s "$test_tmp/REPORT.TXT" "$test_tmp/report.expected" ||
    fail "REPORT.TXT differs:"$'\n'"$(od -c "$test_tmp/REPORT.TXT" | head)"
pass "ADDRBOOK.DAT holds the four 32-byte records and REPORT.TXT the sorted report"

# The end throws away keys typed before its prompt showed: strike until the program has ended.
for _ in 1 2 3 4 5 6 7 8 9 10; do
    send_keys "$w" space
    still_running "$pid" 1 || break
done
wait_exit "$pid" 10
[ "$exit_code" = 0 ] || fail "address_book ended with $exit_code: $(cat "$test_tmp/err")"
pass "a key ends the program with status 0"

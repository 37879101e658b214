#!/usr/bin/env bash
# How a machine-code routine ends the process, seen from outside: an opcode the interpreter does
# not run shows the "X86 Error" box naming the byte and ends with exit code 86 once it is
# answered; a zero byte where the next instruction should start ends at once with the first byte
# of emulated memory as the exit code; a far return lets the program go on. The main routine's
# lock takes the first identifier and the program's first block the next.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
probe=$(tool_path x86_probe)

locks='main_lock=40000000 first_block=40000001'

# check_box_stop NAME TEXT ROUTINE...: the box, its answer, exit code 86.
check_box_stop() {
    local name="$1" text="$2" w
    shift 2
    start_bg "$test_tmp/out" "$test_tmp/err" "$probe" 0 "$@"
    w=$(window_of_pid "$bg_pid" rt_message_box 20)
    [ "$(window_title "$w")" = "X86 Error" ] || fail "$name: title is '$(window_title "$w")'"
    [ "$(window_property "$w" _RT_MESSAGE_TEXT)" = "$text" ] ||
        fail "$name: text is '$(window_property "$w" _RT_MESSAGE_TEXT)'"
    send_keys "$w" Return
    wait_exit "$bg_pid" 20
    [ "$exit_code" = 86 ] || fail "$name: exit code $exit_code ($(cat "$test_tmp/err"))"
    [ ! -s "$test_tmp/err" ] || fail "$name: stderr: $(cat "$test_tmp/err")"
    [ "$(cat "$test_tmp/out")" = "$locks" ] || fail "$name: printed '$(cat "$test_tmp/out")'"
    pass "$name"
}

# check_exit NAME FIRST_BYTE CODE OUTPUT ROUTINE...: no box, the exit code and what was printed.
check_exit() {
    local name="$1" first="$2" code="$3" output="$4"
    shift 4
    start_bg "$test_tmp/out" "$test_tmp/err" "$probe" "$first" "$@"
    wait_exit "$bg_pid" 20
    [ "$exit_code" = "$code" ] || fail "$name: exit code $exit_code ($(cat "$test_tmp/err"))"
    [ ! -s "$test_tmp/err" ] || fail "$name: stderr: $(cat "$test_tmp/err")"
    [ "$(cat "$test_tmp/out")" = "$output" ] || fail "$name: printed '$(cat "$test_tmp/out")'"
    pass "$name"
}

#              name                           text                   routine
check_box_stop "near return is unknown"       "Unknown Opcode (C3)"  B8 01 00 C3
check_box_stop "after 0F the second byte"     "Unknown Opcode (05)"  0F 05
check_box_stop "segment register 6 in 8E"     "Unknown Opcode (8E)"  8E F0
check_box_stop "prefix out of order"          "Unknown Opcode (66)"  26 66 8B 07

#          name                             first code output                routine
check_exit "zero byte: first byte is code"  42    42   "$locks"              B8 01 00 00
check_exit "zero byte after a store to 0"   0     7    "$locks"              B0 07 6A 00 07 26 A2 00 00 00
check_exit "far return goes on"             42    0    "$locks"$'\nreturned' B8 01 00 CB

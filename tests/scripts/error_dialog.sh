#!/usr/bin/env bash
# The error dialog of a failed statement, seen and answered from outside: its title and text, Yes
# going on with the next statement, No and the close button ending the process with code 0, the
# first error of a statement winning, and the critical band's OK box ending the process with
# code 1 (a program that died does not report success).
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
probe=$(tool_path error_probe)

continued=$'continued\npending_error=0'

# check_dialog NAME ERRORS TITLE TEXT ANSWER OUTPUT [CODE]: runs error_probe with the error
# numbers, checks the dialog, answers it (key:KEYS or close) and checks stdout and the exit code
# (default 0).
check_dialog() {
    local name="$1" errors="$2" title="$3" text="$4" answer="$5" output="$6" code="${7:-0}" w
    # shellcheck disable=SC2086
    start_bg "$test_tmp/out" "$test_tmp/err" "$probe" $errors
    w=$(window_of_pid "$bg_pid" rt_message_box 20)
    [ "$(window_title "$w")" = "$title" ] || fail "$name: title is '$(window_title "$w")'"
    [ "$(window_property "$w" _RT_MESSAGE_TEXT)" = "$text" ] ||
        fail "$name: text is '$(window_property "$w" _RT_MESSAGE_TEXT)'"
    # The program thread waits inside the dialog: nothing is printed before the answer.
    [ ! -s "$test_tmp/out" ] || fail "$name: the program went on before the answer"
    case "$answer" in
    key:*)
        # shellcheck disable=SC2086
        send_keys "$w" ${answer#key:}
        ;;
    close) send_close "$w" ;;
    esac
    wait_exit "$bg_pid" 20
    [ "$exit_code" = "$code" ] || fail "$name: exit code $exit_code ($(cat "$test_tmp/err"))"
    # Sanitizer reports land here even when the process ends through _exit.
    [ ! -s "$test_tmp/err" ] || fail "$name: stderr: $(cat "$test_tmp/err")"
    [ "$(cat "$test_tmp/out")" = "$output" ] ||
        fail "$name: printed '$(cat "$test_tmp/out")', expected '$output'"
    pass "$name"
}

illegal=$'Line:4\nIllegal function call\nContinue?'
#            name                    errors  title                   text        answer  output
check_dialog "Yes continues"         "5"     "Unhandled Error #5"    "$illegal"  key:y   "$continued"
check_dialog "No ends with 0"        "5"     "Unhandled Error #5"    "$illegal"  key:n   ""
check_dialog "close button is No"    "5"     "Unhandled Error #5"    "$illegal"  close   ""
check_dialog "first error wins, 0 is 5" "0 9" "Unhandled Error #5"   "$illegal"  key:y   "$continued"
check_dialog "number without message" "299"  "Unhandled Error #299" \
    $'Line:4\nUnprintable error\nContinue?' key:Return "$continued"
check_dialog "critical band: OK ends with 1" "300" "Critical Error #300" \
    $'Line:4\nMemory region out of range' key:Return "" 1

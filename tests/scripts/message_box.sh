#!/usr/bin/env bash
# The message box as a user and a window manager see it: found by its class, title and full text
# readable from outside, answered by keys, mouse and the close button, and written to stderr when
# there is no display at all.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
probe=$(tool_path msgbox_probe)

error_text=$'Line:4\nIllegal function call\nContinue?'
error_title='Unhandled Error #5'

# Button centres in window coordinates: 80x26 buttons 10 apart, centred, 12 px above the bottom
# edge (the layout in runtime/platform/message_box.cpp).
button_centre() { # KIND BUTTON -> "X Y"
    local size w h
    size=$(window_size "$1")
    w=${size% *}
    h=${size#* }
    case "$2" in
    ok) echo "$((w / 2)) $((h - 25))" ;;
    yes) echo "$(((w - 170) / 2 + 40)) $((h - 25))" ;;
    no) echo "$(((w - 170) / 2 + 130)) $((h - 25))" ;;
    esac
}

# check_box NAME KIND TEXT TITLE ANSWER EXPECTED: shows a box, checks its title and text, answers
# it (key:KEYS, click:BUTTON or close) and checks the printed result.
check_box() {
    local name="$1" kind="$2" text="$3" title="$4" answer="$5" expected="$6" w xy
    start_bg "$test_tmp/out" "$test_tmp/err" "$probe" "$text" "$title" "$kind"
    w=$(window_of_pid "$bg_pid" rt_message_box)
    [ "$(window_title "$w")" = "$title" ] || fail "$name: title is '$(window_title "$w")'"
    [ "$(window_property "$w" WM_NAME)" = "$title" ] || fail "$name: WM_NAME differs"
    [ "$(window_property "$w" _RT_MESSAGE_TEXT)" = "$text" ] ||
        fail "$name: text is '$(window_property "$w" _RT_MESSAGE_TEXT)'"
    case "$answer" in
    key:*)
        # shellcheck disable=SC2086
        send_keys "$w" ${answer#key:}
        ;;
    click:*)
        xy=$(button_centre "$w" "${answer#click:}")
        click_at "$w" ${xy% *} ${xy#* }
        ;;
    close) send_close "$w" ;;
    esac
    wait_exit "$bg_pid" 10
    [ "$exit_code" = 0 ] || fail "$name: exit code $exit_code ($(cat "$test_tmp/err"))"
    # Sanitizer reports land here even when the process ends through _exit.
    [ ! -s "$test_tmp/err" ] || fail "$name: stderr: $(cat "$test_tmp/err")"
    [ "$(cat "$test_tmp/out")" = "$expected" ] ||
        fail "$name: result '$(cat "$test_tmp/out")', expected $expected"
    window_gone "$w" 5 || fail "$name: the box is still shown after the answer"
    pass "$name"
}

#         name                 kind  text           title           answer            result
check_box "Y answers Yes"      yesno "$error_text"  "$error_title"  key:y             6
check_box "N answers No"       yesno "$error_text"  "$error_title"  key:n             7
check_box "Enter gives Yes"    yesno "$error_text"  "$error_title"  key:Return        6
check_box "Space gives Yes"    yesno "one line"     "t"             key:space         6
check_box "Tab moves to No"    yesno "one line"     "t"             "key:Tab Return"  7
check_box "Esc gives No"       yesno "one line"     "t"             key:Escape        7
check_box "close gives No"     yesno "one line"     "t"             close             7
check_box "click No"           yesno "$error_text"  "$error_title"  click:no          7
check_box "click Yes"          yesno "one line"     "t"             click:yes         6
check_box "Enter on OK"        ok    "Out of memory" "Critical Error #1" key:Return  1
check_box "Esc on OK"          ok    "x"            "Alert"         key:Escape        1
check_box "close on OK"        ok    "x"            "Alert"         close             1
check_box "click OK"           ok    "x"            "Alert"         click:ok          1
# Text is code page 437: the properties carry it as UTF-8 of the characters drawn.
start_bg "$test_tmp/out" "$test_tmp/err" "$probe" $'caf\x82 \xc9\xcd\xbb' $'\x9c5' ok
w=$(window_of_pid "$bg_pid" rt_message_box)
[ "$(window_property "$w" _RT_MESSAGE_TEXT)" = 'café ╔═╗' ] || fail "code page 437 text"
[ "$(window_title "$w")" = '£5' ] || fail "code page 437 title"
send_keys "$w" Return
wait_exit "$bg_pid" 10
pass "code page 437 text and title as UTF-8"

# A box sized to its text: each extra line adds one glyph row of 16 pixels.
start_bg "$test_tmp/out" "$test_tmp/err" "$probe" "a" "t" ok
w=$(window_of_pid "$bg_pid" rt_message_box)
size_one=$(window_size "$w")
send_keys "$w" Return
wait_exit "$bg_pid" 10
start_bg "$test_tmp/out" "$test_tmp/err" "$probe" $'a\nb\nc\r\nd' "t" ok
w=$(window_of_pid "$bg_pid" rt_message_box)
size_four=$(window_size "$w")
send_keys "$w" Return
wait_exit "$bg_pid" 10
[ $((${size_four#* } - ${size_one#* })) = 48 ] ||
    fail "four lines ($size_four) should be 48 px taller than one ($size_one)"
pass "height follows the line count"

# Boxes on three threads at once, each on its own connection, answered in another order.
start_bg "$test_tmp/out" "$test_tmp/err" "$probe" first A yesno second B yesno third C ok
declare -A box_of
for w in $(windows_of_pid "$bg_pid" rt_message_box 3); do box_of[$(window_title "$w")]=$w; done
[ "$(window_property "${box_of[B]:-0}" _RT_MESSAGE_TEXT)" = second ] || fail "three boxes: B's text ($(declare -p box_of))"
send_keys "${box_of[B]}" n
send_keys "${box_of[C]}" Return
send_keys "${box_of[A]}" y
wait_exit "$bg_pid" 10
[ "$exit_code" = 0 ] && [ ! -s "$test_tmp/err" ] || fail "three boxes: $(cat "$test_tmp/err")"
[ "$(cat "$test_tmp/out")" = $'6\n7\n1' ] || fail "three boxes: results $(cat "$test_tmp/out")"
pass "three boxes from three threads"

# No display: title and text on stderr, result 0.
env -u DISPLAY "$probe" "$error_text" "$error_title" yesno >"$test_tmp/out" 2>"$test_tmp/err" ||
    fail "no display: exit code $?"
[ "$(cat "$test_tmp/out")" = 0 ] || fail "no display: result '$(cat "$test_tmp/out")'"
[ "$(cat "$test_tmp/err")" = "$error_title"$'\n'"$error_text" ] ||
    fail "no display: stderr is '$(cat "$test_tmp/err")'"
pass "no display writes to stderr and gives 0"

# The server refuses a resource the box needs: no half-made box waits for an answer and nothing
# crashes; the message goes to stderr as without a display, and the result is 0.
refused_probe=$(tool_path msgbox_refused_probe)
for resource in gc bitmap; do
    code=0
    timeout 20 "$refused_probe" "$resource" "$error_text" "$error_title" >"$test_tmp/out" \
        2>"$test_tmp/err" || code=$?
    [ "$code" = 0 ] || fail "no $resource: exit code $code"
    [ "$(cat "$test_tmp/out")" = 0 ] || fail "no $resource: result '$(cat "$test_tmp/out")'"
    [ "$(cat "$test_tmp/err")" = "$error_title"$'\n'"$error_text" ] ||
        fail "no $resource: stderr is '$(cat "$test_tmp/err")'"
done
pass "a refused GC or bitmap sends the box to stderr and gives 0"

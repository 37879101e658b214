#!/usr/bin/env bash
# The quiz's window as a person sees it: "Untitled", 640x400, the first question on row 1 in grey
# on black read back from the window's pixels; the text cursor after it blinking at the pace of
# the frame offers, with no runtime thread waking more often than that needs; a window resized
# from outside snapping back to the frame size; and the close button ending the process with exit
# code 0 while the window stays until the process is gone.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
quiz=$(tool_path quiz)

question="Do you want to take the stupid test?"

# Without a reachable display the user is told why (the message box falls back to stderr) and the
# process ends with exit code 1.
for shown_display in "" ":9876"; do
    code=0
    DISPLAY="$shown_display" timeout 20 "$quiz" >/dev/null 2>"$test_tmp/nodisplay" || code=$?
    [ "$code" = 1 ] || fail "no display ($shown_display): exit code $code"
    grep -q "^Critical Error$" "$test_tmp/nodisplay" &&
        grep -q "no X display is reachable (DISPLAY=${shown_display:-(not set)})" "$test_tmp/nodisplay" ||
        fail "no display ($shown_display): stderr was: $(cat "$test_tmp/nodisplay")"
done
pass "no display: message on stderr and exit code 1"

start_bg "$test_tmp/out" "$test_tmp/err" "$quiz"
quiz_pid=$bg_pid
w=$(window_of_pid "$quiz_pid" rt_window 20)

[ "$(window_title "$w")" = "Untitled" ] || fail "title is '$(window_title "$w")'"
[ "$(window_size "$w")" = "640 400" ] || fail "size is $(window_size "$w")"
wait_screen_row "$w" 1 "$question" 20
pass "first question on row 1 of a 640x400 window titled Untitled"

# Colours: grey (7) on black (0) for every character of the question, the rest of the row blank
# on black; the cursor waits on row 1 after the question and its blank (column 38).
attrs=$(screen_rows "$w" --attributes) || fail "cannot read attributes"
row1_attrs=$(sed -n 26p <<<"$attrs")
expected=""
for ((i = 0; i < ${#question}; i++)); do
    [ "${question:i:1}" = " " ] && expected+="0-" || expected+="07"
done
[ "${row1_attrs:0:${#expected}}" = "$expected" ] ||
    fail "row 1 colours: ${row1_attrs:0:${#expected}} (expected $expected)"
pass "question drawn grey on black"

# The cursor blinks: watch the cell after the question for 4 s and measure how long each phase
# lasts. The blink phase changes every 8 frame offers, one offer every 2 timer cycles of ~16 ms.
watch="$test_tmp/cursor"
"$(tool_path pixel_watch)" "$w" $((37 * 8)) 0 8 16 4000 >"$watch" || fail "cannot watch the cursor"
[ "$(awk '{ print $2 }' "$watch" | sort -u | wc -l)" = 2 ] ||
    fail "cursor cell took other than two looks: $(cat "$watch")"
# Phase lengths between changes (the first and the last phase are cut by the watch).
phases=$(awk 'NR > 2 { print $1 - prev } NR > 1 { prev = $1 }' "$watch")
count=$(wc -w <<<"$phases")
[ "$count" -ge 8 ] || fail "cursor changed too rarely in 4 s: $(echo $phases)"
median=$(sort -n <<<"$phases" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
# 8 offers of a little over 32 ms each: ~265 ms.
[ "$median" -ge 220 ] && [ "$median" -le 330 ] ||
    fail "cursor phase median ${median} ms, expected about 265 (phases: $(echo $phases))"
pass "cursor blinks, phase median ${median} ms over $count phases"

# Waiting at the question, no runtime thread wakes more often than the blink and its frames need:
# the blink changes about 4 times a second, and drawing a frame costs the main thread a few
# switches of its own while it waits on Mesa; a thread cycling at the frame rate switches 60 times
# a second or more. Mesa's own threads are left out.
switches() {
    local task tid name
    for task in /proc/"$quiz_pid"/task/*; do
        tid=${task##*/}
        name=$(cat "$task/comm" 2>/dev/null) || continue
        [ "$tid" = "$quiz_pid" ] && name=main
        case "$name" in main | timer | program | on-timer) ;; *) continue ;; esac
        echo "$tid $name $(awk '/ctxt_switches/ { n += $2 } END { print n }' "$task/status")"
    done | sort
}
before=$(switches)
sleep 3
after=$(switches)
wakes=$(join <(echo "$before") <(echo "$after") | awk '{ printf "%s=%d ", $2, ($5 - $3) / 3 }')
echo "wakes a second at the question: $wakes"
[ "$(wc -w <<<"$wakes")" = 4 ] || fail "runtime threads not found: $wakes"
for pair in $wakes; do
    [ "${pair#*=}" -le 45 ] || fail "a thread wakes too often at an idle prompt: $wakes"
done
pass "at an idle prompt every runtime thread wakes at most 45 times a second ($wakes)"

# Resized from outside: the locked window goes back to the frame size and is drawn again.
xdotool windowsize "$w" 800 600
size=""
for _ in $(seq 50); do
    size=$(window_size "$w")
    [ "$size" = "640 400" ] && break
    sleep 0.1
done
[ "$size" = "640 400" ] || fail "window stayed at $size after a resize to 800x600"
wait_screen_row "$w" 1 "$question" 10
pass "resized window snaps back to 640x400"

# The close button: the process ends with code 0 through the exit sequence, and until it is gone
# the window is still there (the close is not left to freeglut, which would destroy it).
send_close "$w"
while :; do
    state=$(awk '{ print $3 }' "/proc/$quiz_pid/stat" 2>/dev/null) || state=gone
    [ "$state" = gone ] || [ "$state" = Z ] && break
    if ! xwininfo -id "$w" 2>/dev/null | grep -q IsViewable; then
        state=$(awk '{ print $3 }' "/proc/$quiz_pid/stat" 2>/dev/null) || state=gone
        [ "$state" = gone ] || [ "$state" = Z ] || fail "window gone while the process still runs"
        break
    fi
    sleep 0.005
done
wait_exit "$quiz_pid" 10
[ "$exit_code" = 0 ] || fail "exit code $exit_code after the close button ($(cat "$test_tmp/err"))"
# Sanitizer reports land here even when the process ends through _exit.
[ ! -s "$test_tmp/err" ] || fail "stderr: $(cat "$test_tmp/err")"
pass "close button ends the process with code 0, window kept until then"

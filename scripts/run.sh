#!/usr/bin/env bash
# Installs what is missing, builds the quiz and runs it.
#
# With a display ($DISPLAY set) the quiz opens in its window; the arguments become its command
# line. Without one the quiz is played on a private Xvfb display: the arguments are the answers,
# typed as key presses (by default "yes", "Ann", "blue" and the first question typed back, which
# ends in "Good Job, Ann"); after each answer the screen is printed as the text read back from
# the window's pixels, and a screenshot of the last screen is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset plain >/dev/null

if [ -n "${DISPLAY:-}" ]; then
    cmake --build --preset plain --target quiz
    exec build/plain/quiz "$@"
fi

echo "run: DISPLAY is not set, so the quiz is played on a private Xvfb display."
cmake --build --preset plain --target quiz screen_text >/dev/null
quiz=build/plain/quiz
screen_text=build/plain/tests/screen_text
screenshot="$PWD/build/plain/quiz-screen.png"

answers=("$@")
[ ${#answers[@]} -gt 0 ] ||
    answers=("yes" "Ann" "blue" "Do you want to take the stupid test?")
prompts=("Do you want to take the stupid test?" "What is your name?"
    "What is the color of the sky?" "What was the first question I asked you?")
end_prompt="Press any key to continue"

xvfb_pid=""
quiz_pid=""
cleanup() {
    [ -z "$quiz_pid" ] || kill "$quiz_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

display_number=""
for n in $(seq 150 250); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display_number=$n
        break
    fi
done
[ -n "$display_number" ] || { echo "run: no free X display number" >&2; exit 1; }
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display_number"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
xdpyinfo >/dev/null 2>&1 || { echo "run: Xvfb did not start on $DISPLAY" >&2; exit 1; }

"$quiz" &
quiz_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$quiz_pid" --classname '^rt_window$' |
    head -n 1) || true
[ -n "$window" ] || { echo "run: the quiz window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 0 0

read_screen() { "$screen_text" --move "$window" | sed 's/ *$//'; }

# How many question rows the screen shows, and whether the end prompt is up.
questions_shown() {
    local count=0 p
    for p in "${prompts[@]}"; do
        count=$((count + $(grep -c -F -- "$p" <<<"$1" || true)))
    done
    echo "$count"
}
at_end() { [ "$(sed -n 25p <<<"$1")" = "$end_prompt" ]; }

# Waits until the screen shows more than COUNT questions or the end prompt, and has settled.
wait_for_next_screen() {
    local count="$1" screen="" previous=""
    for _ in $(seq 200); do
        screen=$(read_screen)
        if at_end "$screen" || [ "$(questions_shown "$screen")" -gt "$count" ]; then
            [ "$screen" = "$previous" ] && break
            previous=$screen
        fi
        sleep 0.05
    done
    printf '%s\n' "$screen"
}

show() {
    echo "---- $1 ----"
    sed 's/^/| /' <<<"$2"
}

screen=$(wait_for_next_screen 0)
show "the first question" "$screen"
xdotool windowfocus --sync "$window"
typed=0
while ! at_end "$screen"; do
    answer="${answers[typed]-}"
    count=$(questions_shown "$screen")
    [ -z "$answer" ] || xdotool type --delay 20 -- "$answer"
    xdotool key Return
    typed=$((typed + 1))
    screen=$(wait_for_next_screen "$count")
    show "after answer $typed: \"$answer\"" "$screen"
    [ "$typed" -lt 10 ] || { echo "run: the quiz did not end" >&2; exit 1; }
done

"$screen_text" --move --screenshot "$screenshot" "$window" >/dev/null
xdotool key space
code=0
wait "$quiz_pid" || code=$?
quiz_pid=""
echo "run: the quiz ended after a key press with exit code $code."
echo "run: screenshot of the last screen: $screenshot"

#!/usr/bin/env bash
# Installs what is missing, builds the quiz (and kvarn, for programs of your own) and runs it.
#
# With a display ($DISPLAY set) the quiz opens in its window; the arguments become its command
# line. Without one the quiz is played on a private Xvfb display: the arguments are the answers,
# typed as key presses (by default "yes", "Ann", "blue" and the first question typed back, which
# ends in "Good Job, Ann"); after each answer the screen is printed as the text read back from
# the window's pixels, and a screenshot of the last screen is saved.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what the program needs: no test or benchmark packages, and a build without the test
# suite (the run preset does not even configure it).
scripts/setup.sh --run
cmake --preset run >/dev/null

if [ -n "${DISPLAY:-}" ]; then
    cmake --build --preset run --target quiz kvarn_ready
    exec build/run/quiz "$@"
fi

echo "run: DISPLAY is not set, so the quiz is played on a private Xvfb display."
cmake --build --preset run --target quiz kvarn_ready screen_text >/dev/null
quiz=build/run/quiz
screen_text=build/run/screen_text
screenshot="$PWD/build/run/quiz-screen.png"

answers=("$@")
[ ${#answers[@]} -gt 0 ] ||
    answers=("yes" "Ann" "blue" "Do you want to take the stupid test?")
prompts=("Do you want to take the stupid test?" "What is your name?"
    "What is the color of the sky?" "What was the first question I asked you?")
end_prompt="Press any key to continue"

source scripts/lib/xvfb.sh
quiz_pid=""
cleanup() {
    [ -z "$quiz_pid" ] || kill "$quiz_pid" 2>/dev/null || true
    xvfb_stop
}
trap cleanup EXIT
xvfb_start || exit 1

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

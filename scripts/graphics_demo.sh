#!/usr/bin/env bash
# Installs what is missing, builds the graphics demonstration and runs it.
#
# With a display ($DISPLAY set) the demonstration opens in its window: a key moves on from the
# SCREEN 12 scene to the SCREEN 13 scene and then to the 32-bit scene, whose END prompt takes the
# last key. Without a display it runs on a private Xvfb display: each scene is saved as a
# screenshot (build/run/graphics-demo-1.png, -2, -3) once it stands, the keys are pressed for
# it, and the program's own check of SCREEN read-back (a green or red square) is reported.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
cmake --preset run >/dev/null

if [ -n "${DISPLAY:-}" ]; then
    cmake --build --preset run --target graphics_demo
    exec build/run/graphics_demo "$@"
fi

echo "graphics demo: DISPLAY is not set, so it runs on a private Xvfb display."
cmake --build --preset run --target graphics_demo screen_text window_pixels >/dev/null
demo=build/run/graphics_demo
screen_text=build/run/screen_text
pixels=build/run/window_pixels

source scripts/lib/xvfb.sh
demo_pid=""
cleanup() {
    [ -z "$demo_pid" ] || kill "$demo_pid" 2>/dev/null || true
    xvfb_stop
}
trap cleanup EXIT
xvfb_start || exit 1

"$demo" &
demo_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$demo_pid" --classname '^rt_window$' |
    head -n 1) || true
[ -n "$window" ] || { echo "graphics demo: the window did not appear" >&2; exit 1; }
xdotool windowmove "$window" 0 0

# Each scene ends by painting a square green (SCREEN read its text back) or red: the scene
# stands once that square shows. Frame size and the square's point, per scene.
scenes=("SCREEN 12|640 480|107,471" "SCREEN 13|320 200|305,181" "32-bit screen|640 480|107,311")
for i in 0 1 2; do
    IFS='|' read -r name size point <<<"${scenes[i]}"
    colour=""
    for _ in $(seq 300); do
        # shellcheck disable=SC2086
        colour=$("$pixels" "$window" $size "$point" | sed -n "s/^$point //p")
        case "$colour" in 55FF55 | 00FF00 | AA0000 | FF0000) break ;; esac
        sleep 0.1
    done
    shot="$PWD/build/run/graphics-demo-$((i + 1)).png"
    "$screen_text" --move --screenshot "$shot" "$window" >/dev/null || true
    case "$colour" in
    55FF55 | 00FF00) verdict="SCREEN read the scene's text back" ;;
    *) verdict="SCREEN did not read the scene's text back (square $colour)" ;;
    esac
    echo "graphics demo: $name: $verdict; screenshot $shot"
    if [ "$i" -eq 2 ]; then
        for _ in $(seq 300); do
            { "$screen_text" "$window" 2>/dev/null || true; } |
                grep -q "Press any key to continue" && break
            sleep 0.1
        done
    fi
    xdotool windowfocus --sync "$window" key space
done
code=0
wait "$demo_pid" || code=$?
demo_pid=""
echo "graphics demo: ended with exit code $code."

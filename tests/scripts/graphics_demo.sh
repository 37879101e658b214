#!/usr/bin/env bash
# The graphics demonstration in its window: each of its three scenes (SCREEN 12, SCREEN 13, a
# 32-bit screen) is read back from the window's pixels at chosen points: line styles, boxes,
# filled boxes, painted rings and disks, circles, ellipses, arcs and a pie slice, the DRAW
# square, the VIEW's fill, frame and WINDOW diagonal, the sprite moved with GET and PUT XOR (the
# line it crossed is whole again, the sprite stands XORed at its last place), blended boxes on
# the 32-bit screen, and the marker the program paints green only when SCREEN read its own text
# back. A key moves on to the next scene; after the third, END's prompt takes a key and the
# program ends with exit code 0.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display

demo=$(tool_path graphics_demo)
pixels=$(tool_path window_pixels)
screen_text=$(tool_path screen_text)

# Points of each scene: "X,Y RRGGBB" or "X,Y RRGGBB TOLERANCE" (per channel), in frame pixels.
scene12=(
    "12,10 FFFF55" "20,10 000000"                 # LINE style &HFF00: 8 pixels on, 8 off
    "10,80 55FF55" "210,80 55FF55" "100,80 000000" # LINE B
    "50,80 AA0000"                                 # LINE BF
    "320,240 0000AA" "395,240 00AA00"              # PAINT inside and around the inner circle
    "380,240 55FFFF" "410,240 55FFFF"              # the two circles that bound them
    "430,240 FF55FF"                               # the ellipse, aspect 0.5
    "120,340 5555FF" "120,460 000000"              # the upper half arc, no lower half
    "320,420 FF5555" "370,420 000000"              # the pie slice's radius lines meet; no arc at 0
    "350,420 FFFF55"                               # the arc across angle 0
    "490,30 FFFFFF" "500,40 FFFFFF" "480,40 FFFFFF" "490,40 000000" # DRAW at scale 8
    "445,305 555555" "439,385 AAAAAA"              # VIEW fill and frame
    "535,385 FFFF55" "441,469 FFFF55"              # WINDOW's diagonal from the lower left
    "107,471 55FF55"                               # SCREEN read "SCREEN 12" back
)
scene13=(
    "0,50 5555FF"                    # the frame
    "50,100 FFFFFF" "230,100 FFFFFF" # the line the sprite crossed, whole again
    "160,50 FF0000"                  # the painted circle
    "266,100 00AAAA"                 # the sprite's centre XOR the line: 12 XOR 15
    "266,96 FF5555" "260,94 55FF55" "261,95 000000"
    "20,150 000000"                  # where the sprite was got, cleared
    "305,181 55FF55"                 # SCREEN read "SCREEN 13" back
)
scene32=(
    "50,50 0000FF"                                # an opaque blue box
    "170,100 80007F 3" "300,150 800000 3"         # a half-transparent red box over it and black
    "21,200 FFFF00" "25,200 000000"               # a styled line
    "480,120 008000" "560,120 00FF00"             # a circle painted inside
    "410,300 FFFFFF"                              # DRAW in white, given as a 32-bit number
    "107,311 00FF00"                              # SCREEN read "32-BIT" back in its colour
)

# check_scene NAME FRAME_W FRAME_H POINT...: waits until every point shows its colour (the
# program draws a scene within moments; the wait ends as soon as it stands), else fails after
# 60 seconds naming the points that differ.
check_scene() {
    local name="$1" fw="$2" fh="$3" out bad deadline=$((SECONDS + 60)) point
    shift 3
    local points=() specs=("$@")
    for point in "${specs[@]}"; do points+=("${point%% *}"); done
    while :; do
        out=$("$pixels" "$w" "$fw" "$fh" "${points[@]}") || fail "cannot read the window's pixels"
        bad=$(printf '%s\n' "${specs[@]}" | awk -v seen="$out" '
            BEGIN { n = split(seen, lines, "\n"); for (i = 2; i <= n; i++) { split(lines[i], f, " "); got[f[1]] = f[2] } }
            function digit(c) { return index("0123456789ABCDEF", c) - 1 }
            function channel(hex, k) { return 16 * digit(substr(hex, 2 * k + 1, 1)) + digit(substr(hex, 2 * k + 2, 1)) }
            { tolerance = ($3 == "") ? 0 : $3; ok = ($1 in got)
              for (k = 0; k < 3 && ok; k++) { d = channel(got[$1], k) - channel($2, k); if (d < 0) d = -d; if (d > tolerance) ok = 0 }
              if (!ok) printf " %s=%s(want %s)", $1, got[$1], $2 }')
        [ -z "$bad" ] && break
        [ "$SECONDS" -lt "$deadline" ] || fail "$name: $(head -n 1 <<<"$out"):$bad"
        sleep 0.1
    done
    pass "$name: ${#specs[@]} points"
}

start_bg "$test_tmp/out" "$test_tmp/err" "$demo"
demo_pid=$bg_pid
w=$(window_of_pid "$demo_pid" rt_window 20)
xdotool windowmove --sync "$w" 0 0 >/dev/null 2>&1 || true

check_scene "SCREEN 12" 640 480 "${scene12[@]}"
send_keys "$w" space
check_scene "SCREEN 13" 320 200 "${scene13[@]}"
send_keys "$w" space
check_scene "32-bit screen" 640 480 "${scene32[@]}"
# END waits for a key struck after its prompt stands.
# The scene's drawing leaves cells screen_text cannot read (exit status 3); the prompt's row is
# text alone.
prompt_shown() { { "$screen_text" "$w" 2>/dev/null || true; } | grep -q "Press any key to continue"; }
deadline=$((SECONDS + 60))
until prompt_shown; do
    [ "$SECONDS" -lt "$deadline" ] || fail "END's prompt did not appear"
    sleep 0.1
done
send_keys "$w" space
wait_exit "$demo_pid" 30
[ "$exit_code" -eq 0 ] || fail "the demonstration ended with exit code $exit_code: $(cat "$test_tmp/err")"
pass "the demonstration ends after END's key with exit code 0"

#!/usr/bin/env bash
# The music-box example in its window, its sound written to a capture file (the test's machine
# has no audio device):
# - the screen: the title, the count printed while the tune plays in the background, the line
#   that printed CHR$(7), and "Refills: 2" (the PLAY event ran twice, once refilling the tune);
# - the sound, cut into stretches of one frequency: the 11 notes of the tune and the 9 the PLAY
#   event added, in order and at their pitches, then the SOUND sweep 400 to 1600 Hz, then the
#   beep of CHR$(7) and BEEP's, 800 Hz for a quarter second each;
# - a key ends the program with exit code 0.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
trap x11_cleanup EXIT

capture="$test_tmp/music.wav"
# Only the program gets the capture file: the tools that read the screen start the runtime too.
start_bg "$test_tmp/out" "$test_tmp/err" env RT_SOUND_CAPTURE="$capture" "$(tool_path music_box)"
w=$(window_of_pid "$bg_pid" rt_window 20)
wait_screen_row "$w" 25 "Press any key to continue" 30
text=$(screen_rows "$w" | head -n 6 | sed 's/ *$//')
expected=$'Music box\nThe tune plays while the program counts: 1  2  3  4  5\nWrong answer!\nRefills: 2'
[ "$text" = "$expected" ] || fail "screen reads"$'\n'"$text"$'\n'"expected"$'\n'"$expected"
pass "the screen shows the count, the bell's line and two runs of the PLAY event"

python3 - "$capture" <<'PY' || fail "the captured sound is not the music box's"
import struct, sys
data = open(sys.argv[1], "rb").read()
assert data[:4] == b"RIFF" and data[8:16] == b"WAVEfmt " and data[36:40] == b"data", "header"
rate, = struct.unpack("<I", data[24:28])
size, = struct.unpack("<I", data[40:44])
assert rate == 44100 and size == len(data) - 44, (rate, size, len(data))
s = struct.unpack("<%dh" % (size // 2), data[44:])

# Stretches of one frequency, cut at silence and where the half periods change length for good
# (a single odd half period, where one note breaks off inside a legato join, stays with its note).
stretches = []
i = 0
while i < len(s):
    if s[i] == 0:
        i += 1
        continue
    edges = [i]
    while i < len(s) and s[i] != 0:
        if i > edges[0] and (s[i] > 0) != (s[i - 1] > 0):
            edges.append(i)
        i += 1
    edges.append(i)
    halves = [b - a for a, b in zip(edges, edges[1:])]
    groups, current = [], [halves[0]]
    for k in range(1, len(halves)):
        ref = current[len(current) // 2]
        following = halves[k + 1] if k + 1 < len(halves) else ref
        if abs(halves[k] - ref) > 2 and abs(following - ref) > 2:
            groups.append(current)
            current = []
        current.append(halves[k])
    groups.append(current)
    # Fewer than three half periods: the break where one tone runs straight into the next.
    for g in (g for g in groups if len(g) >= 3):
        inner = g[1:-1]
        stretches.append((round(rate * len(inner) / (2 * sum(inner))), sum(g) / rate))

def note(n):
    return round(440 * 2 ** ((n - 34) / 12))

C, D, E, F, G, A = (note(25 + k) for k in (0, 2, 4, 5, 7, 9))
tune = [C, D, E, C, C, D, E, C, E, F, G, E, F, G, G, A, G, F, E, C]
effects = [400, 800, 1200, 1600, 800, 800]
got = [f for f, _ in stretches]
want = tune + effects
ok = len(got) == len(want) and all(abs(g - w) <= w * 0.01 + 1 for g, w in zip(got, want))
assert ok, "stretches %s, expected %s" % (got, want)
for f, seconds in stretches[-2:]:
    assert abs(seconds - 0.25) < 0.002, ("beep", seconds)
for f, seconds in stretches[-6:-2]:
    assert abs(seconds - 2 / 18.2) < 0.002, ("sweep", seconds)
PY
pass "the tune, its refill, the sweep and the two beeps are heard in order"

send_keys "$w" space
wait_exit "$bg_pid" 20
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
[ ! -s "$test_tmp/err" ] || fail "stderr: $(cat "$test_tmp/err")"
pass "a key ends the program"

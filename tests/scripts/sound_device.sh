#!/usr/bin/env bash
# Sound through a real audio server: a private PulseAudio with a null sink, its monitor recorded
# while a console program plays SOUND 440 then SOUND 880 (half a second each). The recording must
# hold both tones, in order, at their pitches, and each for about its length; the program prints
# "played" and ends with status 0. Without a server the same program must run silently with the
# same timing, which the capture tests cover; here the path through the audio library is checked.
# Skipped (status 77) where PulseAudio is not installed.
set -euo pipefail
probe="$BUILD_DIR/tests/console_probe"
[ -x "$probe" ] || { echo "FAIL: console_probe is not built"; exit 1; }
if ! command -v pulseaudio >/dev/null || ! command -v parec >/dev/null; then
    echo "SKIP: pulseaudio and parec are not installed"
    exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/sound_device.XXXXXX")
server_pid=""
recorder_pid=""
cleanup() {
    [ -z "$recorder_pid" ] || kill "$recorder_pid" 2>/dev/null || true
    [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A server of this test's own: its socket lives in a private runtime folder, so neither a user's
# session nor another test's server is touched.
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
export TSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lib/pulse.tsan.supp${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --disallow-exit --use-pid-file=no --load="module-null-sink sink_name=capture" \
    --load=module-native-protocol-unix >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 1 100); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
done
pactl info >/dev/null 2>&1 || { cat "$work/server.log"; echo "FAIL: the audio server did not start"; exit 1; }
pactl set-default-sink capture

parec -d capture.monitor --raw --format=s16le --rate=44100 --channels=1 >"$work/heard.raw" &
recorder_pid=$!
sleep 0.5
status=0
env -u DISPLAY "$probe" sound >"$work/out" 2>"$work/err" || status=$?
sleep 0.5
kill "$recorder_pid"
wait "$recorder_pid" 2>/dev/null || true
recorder_pid=""

[ "$status" -eq 0 ] || { cat "$work/err"; echo "FAIL: the program ended with status $status"; exit 1; }
[ "$(cat "$work/out")" = "played" ] || { echo "FAIL: the program printed $(cat "$work/out")"; exit 1; }

python3 - "$work/heard.raw" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
samples = struct.unpack("<%dh" % (len(data) // 2), data)
rate = 44100
window = rate // 20
# Each 50 ms window: silent, or the frequency counted by its sign changes.
heard = []
for start in range(0, len(samples) - window + 1, window):
    part = samples[start:start + window]
    if max(abs(v) for v in part) < 1000:
        heard.append(0)
        continue
    changes = sum(1 for a, b in zip(part, part[1:]) if (a < 0) != (b < 0))
    heard.append(changes / 2 / (window / rate))
tones = []  # [frequency, windows]
for f in heard:
    for wanted in (440, 880):
        if abs(f - wanted) <= wanted * 0.03:
            if tones and tones[-1][0] == wanted:
                tones[-1][1] += 1
            else:
                tones.append([wanted, 1])
order = [t[0] for t in tones if t[1] >= 3]
if order != [440, 880]:
    sys.exit("FAIL: heard %r (windows %r)" % (tones, heard))
# 9 ticks of 18.2 a second is 0.49 s: about ten windows, give or take the two cut at its edges.
for wanted, windows in tones:
    if windows >= 3 and not 7 <= windows <= 11:
        sys.exit("FAIL: %d Hz lasted %d windows of 50 ms" % (wanted, windows))
print("ok: the audio server heard 440 Hz then 880 Hz, each for about half a second")
PY
echo "sound_device: all checks passed"

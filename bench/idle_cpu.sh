#!/usr/bin/env bash
# CPU time the quiz uses while it waits at its first question, as a percentage of one core.
#
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build/plain, 10)
#
# Starts the quiz on $DISPLAY (or on a private Xvfb when DISPLAY is unset), waits until its window
# is up and the program has settled at the question, then reads utime+stime from /proc/PID/stat
# before and after the measuring interval. The X server's own time (pixels sent to it) is shown
# too when the script started that server.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/plain}
seconds=${2:-10}
quiz="$build_dir/quiz"
[ -x "$quiz" ] || { echo "no quiz in $build_dir (build it first)" >&2; exit 1; }

source scripts/lib/xvfb.sh
quiz_pid=""
cleanup() {
    [ -z "$quiz_pid" ] || kill "$quiz_pid" 2>/dev/null || true
    xvfb_stop
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || xvfb_start || exit 1

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

"$quiz" >/dev/null 2>&1 &
quiz_pid=$!
timeout 20 xdotool search --sync --pid "$quiz_pid" --classname '^rt_window$' >/dev/null
sleep 2 # start-up and the first frames are not part of waiting

hz=$(getconf CLK_TCK)
quiz_before=$(cpu_ticks "$quiz_pid")
[ -n "$xvfb_pid" ] && server_before=$(cpu_ticks "$xvfb_pid")
start_ns=$(date +%s%N)
sleep "$seconds"
quiz_after=$(cpu_ticks "$quiz_pid")
[ -n "$xvfb_pid" ] && server_after=$(cpu_ticks "$xvfb_pid")
elapsed_ns=$(($(date +%s%N) - start_ns))

percent() { awk -v t="$1" -v hz="$hz" -v ns="$elapsed_ns" 'BEGIN { printf "%.2f", 100 * t / hz / (ns / 1e9) }'; }
echo "quiz at its first question: $(percent $((quiz_after - quiz_before)))% of one core" \
    "($((quiz_after - quiz_before)) ticks of 1/$hz s over $((elapsed_ns / 1000000)) ms)"
if [ -n "$xvfb_pid" ]; then
    echo "X server meanwhile: $(percent $((server_after - server_before)))% of one core"
fi

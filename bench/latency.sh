#!/usr/bin/env bash
# What a user of the quiz waits for, measured on the built program as its window shows on the
# screen (tests/tools/quiz_latency.cpp reads the root window's pixels):
#   - start: the exec of the quiz until its first question is visible (goal under 60 ms), over
#     RUNS;
#   - keys: a key press (XTEST) until its echo is visible (goal: median under 14 ms), 50 keys;
#   - CPU used while waiting at a question for 10 s, per thread (goal under 1% of a core), by
#     `perf stat -e task-clock --per-thread` when perf is there, else from /proc for the process;
#   - anonymous memory then (RssAnon, goal under 16 MiB), beside the whole resident size.
#
#   bench/latency.sh [BUILD_DIR] [RUNS]        (defaults: build/plain, 20)
#
# Runs on $DISPLAY, or on a private Xvfb when DISPLAY is unset. Needs quiz and
# tests/quiz_latency built in BUILD_DIR. The machine should be otherwise idle: the load average
# is printed first, as every figure here moves with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/plain}
runs=${2:-20}
quiz="$build_dir/quiz"
probe="$build_dir/tests/quiz_latency"
for f in "$quiz" "$probe"; do [ -x "$f" ] || { echo "no $f (build it first)" >&2; exit 1; }; done

source scripts/lib/xvfb.sh
quiz_pid=""
cleanup() {
    [ -z "$quiz_pid" ] || kill "$quiz_pid" 2>/dev/null || true
    xvfb_stop
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || xvfb_start || exit 1
echo "display $DISPLAY, build $build_dir, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# stats: count, median, p95, min and max of the numbers on stdin.
stats() {
    sort -n | awk '{ a[NR] = $1 } END {
        p95 = int(NR * 0.95 + 0.999); if (p95 < 1) p95 = 1
        printf "n=%d median=%.1f ms p95=%.1f ms min=%.1f ms max=%.1f ms\n",
               NR, a[int((NR + 1) / 2)], a[p95], a[1], a[NR] }'
}

echo -n "start to first question visible: "
"$probe" start "$quiz" "$runs" | stats

"$quiz" >/dev/null 2>&1 &
quiz_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$quiz_pid" --classname '^rt_window$' |
    head -n 1)
xdotool windowmove "$window" 0 0
sleep 1
echo -n "key press to echo visible: "
"$probe" keys "$window" 50 | stats

# The quiz still waits at its first question (the typed x's on the line): what it costs there.
sleep 1
ticks=$(getconf CLK_TCK)
cpu() { awk '{ print $14 + $15 }' "/proc/$quiz_pid/stat"; }
before=$(cpu)
if command -v perf >/dev/null; then
    perf stat -e task-clock --per-thread -p "$quiz_pid" -o "${TMPDIR:-/tmp}/latency_perf.$$" -- sleep 10
    echo "CPU per thread while waiting at a question, over 10 s:"
    awk '/task-clock/ && $2 ~ /^[0-9.]+$/ { printf "  %-22s %8.2f ms  %.3f%% of a core\n", $1, $2, $2 / 100 }' \
        "${TMPDIR:-/tmp}/latency_perf.$$"
    rm -f "${TMPDIR:-/tmp}/latency_perf.$$"
else
    sleep 10
fi
after=$(cpu)
awk -v t=$((after - before)) -v hz="$ticks" \
    'BEGIN { printf "CPU while waiting at a question: %.2f%% of a core over 10 s (whole process)\n", t / hz / 10 * 100 }'
awk '/^RssAnon/ { printf "anonymous memory while waiting: %.1f MiB\n", $2 / 1024 }
     /^VmRSS/ { printf "resident memory while waiting: %.1f MiB\n", $2 / 1024 }' "/proc/$quiz_pid/status"

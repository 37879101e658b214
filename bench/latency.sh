#!/usr/bin/env bash
# What a user of the quiz waits for and what the quiz costs while it waits, measured on the built
# program as its window shows on the screen (tests/tools/quiz_latency.cpp reads the root window's
# pixels), side by side with DOSBox at its prompt when DOSBox is installed:
#   - start: the exec of the program until its first text is visible, over RUNS;
#   - keys: a key press (XTEST) until its echo is visible, 50 keys;
#   - CPU used while waiting at the prompt for 10 s (utime+stime from /proc; for the quiz also per
#     thread by `perf stat -e task-clock --per-thread` when perf is there);
#   - anonymous memory then (RssAnon), beside the whole resident size.
# A table at the end puts the medians beside the goals.
#
#   bench/latency.sh [BUILD_DIR] [RUNS]        (defaults: build/plain, 20)
#
# Runs on $DISPLAY, or on a private Xvfb when DISPLAY is unset. Needs quiz and
# tests/quiz_latency built in BUILD_DIR. DOSBox is looked for as `dosbox` on the PATH; its prompt
# cell and first echo cell are DOSBOX_PROMPT="COLUMN ROW CHARACTER" and DOSBOX_ECHO="COLUMN ROW"
# (1-based; defaults fit the prompt "Z:\>" of a stock start on row 15). The machine should be
# otherwise idle: the load average is printed first, as every figure here moves with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/plain}
runs=${2:-20}
quiz="$build_dir/quiz"
probe="$build_dir/tests/quiz_latency"
for f in "$quiz" "$probe"; do [ -x "$f" ] || { echo "no $f (build it first)" >&2; exit 1; }; done
quiz=$(realpath "$quiz")
idle_seconds=10
key_count=50

source scripts/lib/xvfb.sh
running_pid=""
cleanup() {
    [ -z "$running_pid" ] || kill "$running_pid" 2>/dev/null || true
    xvfb_stop
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || xvfb_start || exit 1
echo "display $DISPLAY, build $build_dir, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# stats: count, median, p95, min and max of the numbers on stdin.
stats() {
    sort -n | awk '{ a[NR] = $1 } END {
        if (NR == 0) { print "no samples"; exit }
        p95 = int(NR * 0.95 + 0.999); if (p95 < 1) p95 = 1
        printf "n=%d median=%.1f ms p95=%.1f ms min=%.1f ms max=%.1f ms\n",
               NR, a[int((NR + 1) / 2)], a[p95], a[1], a[NR] }'
}
median_of() { sed -n 's/.*median=\([0-9.]*\).*/\1/p'; }

# measure NAME PROGRAM [START_CELL...] -- [ECHO_CELL...]: prints the four figures and leaves them
# in result_start, result_keys, result_cpu and result_anon.
measure() {
    local name=$1 program=$2
    shift 2
    local start_cell=() echo_cell=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do start_cell+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    echo_cell=("$@")
    local line
    line=$("$probe" start "$program" "$runs" "${start_cell[@]}" | stats)
    echo "$name, exec to first text visible: $line"
    result_start=$(echo "$line" | median_of)

    "$program" >/dev/null 2>&1 &
    running_pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$running_pid" |
        head -n 1)
    xdotool windowmove "$window" 0 0
    sleep 1
    line=$("$probe" keys "$window" "$key_count" "${echo_cell[@]}" | stats)
    echo "$name, key press to echo visible: $line"
    result_keys=$(echo "$line" | median_of)

    # The program still waits at its prompt (the typed x's on the line): what it costs there.
    sleep 1
    local hz before after
    hz=$(getconf CLK_TCK)
    cpu() { awk '{ print $14 + $15 }' "/proc/$running_pid/stat"; }
    before=$(cpu)
    local start_ns=$(date +%s%N)
    if [ "$name" = quiz ] && command -v perf >/dev/null; then
        local out="${TMPDIR:-/tmp}/latency_perf.$$"
        perf stat -e task-clock --per-thread -p "$running_pid" -o "$out" -- sleep "$idle_seconds"
        echo "$name, CPU per thread while waiting, over $idle_seconds s:"
        awk -v s="$idle_seconds" '/task-clock/ && $2 ~ /^[0-9.]+$/ {
            printf "  %-22s %8.2f ms  %.3f%% of a core\n", $1, $2, $2 / s / 10 }' "$out"
        rm -f "$out"
    else
        sleep "$idle_seconds"
    fi
    after=$(cpu)
    local elapsed_ns=$(($(date +%s%N) - start_ns))
    result_cpu=$(awk -v t=$((after - before)) -v hz="$hz" -v ns="$elapsed_ns" \
        'BEGIN { printf "%.2f", 100 * t / hz / (ns / 1e9) }')
    echo "$name, CPU while waiting: $result_cpu% of a core (whole process)"
    result_anon=$(awk '/^RssAnon/ { printf "%.1f", $2 / 1024 }' "/proc/$running_pid/status")
    echo "$name, memory while waiting: anonymous $result_anon MiB," \
        "resident $(awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$running_pid/status") MiB"
    kill "$running_pid" 2>/dev/null || true
    wait "$running_pid" 2>/dev/null || true
    running_pid=""
}

measure quiz "$quiz"
quiz_figures=("$result_start ms" "$result_keys ms" "$result_cpu%" "$result_anon MiB")

dosbox_figures=("not installed" "not installed" "not installed" "not installed")
if dosbox=$(command -v dosbox); then
    read -r -a prompt_cell <<<"${DOSBOX_PROMPT:-4 15 >}"
    read -r -a echo_cell <<<"${DOSBOX_ECHO:-5 15}"
    measure dosbox "$dosbox" "${prompt_cell[@]}" -- "${echo_cell[@]}"
    dosbox_figures=("$result_start ms" "$result_keys ms" "$result_cpu%" "$result_anon MiB")
else
    echo "dosbox: not installed"
fi

echo
printf '| %-38s | %-14s | %-14s | %-12s |\n' Figure quiz DOSBox goal
printf '|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..40})" "$(printf -- '-%.0s' {1..16})" \
    "$(printf -- '-%.0s' {1..16})" "$(printf -- '-%.0s' {1..14})"
labels=("exec to first text visible, median" "key press to echo visible, median"
    "CPU at an idle prompt (of a core)" "anonymous memory at the prompt")
goals=("under 80 ms" "under 14 ms" "under 0.5%" "under 16 MiB")
for i in 0 1 2 3; do
    printf '| %-38s | %-14s | %-14s | %-12s |\n' "${labels[$i]}" "${quiz_figures[$i]}" \
        "${dosbox_figures[$i]}" "${goals[$i]}"
done

#!/usr/bin/env bash
# The chained start as a user sees it: the time from the CHAIN statement in one program until
# the next program's window shows the screen handed over (the first frame of LEVEL2 with the
# chain probe's text in it), median over RUNS chains; beside it the start of LEVEL2 alone, from
# its exec until its first line shows.
#
#   bench/chain_latency.sh [BUILD_DIR] [RUNS]        (defaults: build/plain, 20)
#
# Runs on $DISPLAY, or on a private Xvfb when DISPLAY is unset. Needs level2, tests/chain_probe
# and tests/quiz_latency built in BUILD_DIR. The load average is printed first: every figure
# here moves with it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/plain}
runs=${2:-20}
for f in level2 tests/chain_probe tests/quiz_latency; do
    [ -x "$build_dir/$f" ] || { echo "no $build_dir/$f (build it first)" >&2; exit 1; }
done

source scripts/lib/xvfb.sh
folder=$(mktemp -d "${TMPDIR:-/tmp}/chain_latency.XXXXXX")
cleanup() {
    rm -rf "$folder"
    xvfb_stop
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || xvfb_start || exit 1
echo "display $DISPLAY, build $build_dir, load average $(cut -d' ' -f1-3 /proc/loadavg)"
cp "$build_dir/tests/chain_probe" "$folder/first"
cp "$build_dir/level2" "$folder/level2"

stats() {
    sort -n | awk '{ a[NR] = $1 } END {
        printf "n=%d median=%.1f ms min=%.1f ms max=%.1f ms\n", NR, a[int((NR + 1) / 2)], a[1], a[NR] }'
}

echo -n "CHAIN statement to the chained screen in LEVEL2's window: "
"$build_dir/tests/quiz_latency" chain "$folder/first" "$folder/level2" "$runs" | stats
echo -n "LEVEL2 alone, exec to its first line in the window: "
"$build_dir/tests/quiz_latency" start "$folder/level2" "$runs" 2 1 E | stats

#!/usr/bin/env bash
# The latency of the mouse as a program sees it: an XTEST pointer move over the window until
# mouse_x, polled by the program thread, names the new column (tests/tools/mouse_latency.cpp).
#
#   bench/mouse_latency.sh [BUILD_DIR] [MOVES]        (defaults: build/plain, 50)
#
# Runs on $DISPLAY, or on a private Xvfb when DISPLAY is unset. Prints the load average first,
# as the figures move with it, then the count, median, p95, minimum and maximum.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/plain}
moves=${2:-50}
probe="$build_dir/tests/mouse_latency"
[ -x "$probe" ] || { echo "no $probe (build it first)" >&2; exit 1; }

source scripts/lib/xvfb.sh
trap xvfb_stop EXIT
[ -n "${DISPLAY:-}" ] || xvfb_start || exit 1
echo "display $DISPLAY, build $build_dir, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo -n "mouse move to mouse_x: "
timeout 120 "$probe" "$moves" | sort -n | awk '{ a[NR] = $1 } END {
    if (NR == 0) { print "no moves measured"; exit 1 }
    p95 = int(NR * 0.95 + 0.999)
    printf "n=%d median=%.2f ms p95=%.2f ms min=%.2f ms max=%.2f ms\n",
           NR, a[int((NR + 1) / 2)], a[p95], a[1], a[NR] }'

#!/usr/bin/env bash
# Builds and runs the whole test suite: unit tests and window tests in the plain build, then the
# same under AddressSanitizer+UBSan and under ThreadSanitizer. Window tests run on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

lanes=("$@")
[ ${#lanes[@]} -gt 0 ] || lanes=(plain asan tsan)

display_number=$((90 + RANDOM % 400))
Xvfb ":$display_number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
export DISPLAY=":$display_number"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

status=0
for lane in "${lanes[@]}"; do
    echo "=== $lane ==="
    cmake --preset "$lane" >/dev/null
    cmake --build --preset "$lane"
    ctest --preset "$lane" -j2 || status=1
done
exit $status

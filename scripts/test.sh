#!/usr/bin/env bash
# Builds and runs the whole test suite: unit tests and window tests in the plain build, then the
# same under AddressSanitizer+UBSan and under ThreadSanitizer. Window tests run on a private Xvfb.
#
#   scripts/test.sh [LANE...]               lanes plain, asan, tsan (default: all three)
#
# The layout of every C++ source is checked against .clang-format first (tools/check_format.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

lanes=("$@")
[ ${#lanes[@]} -gt 0 ] || lanes=(plain asan tsan)

source scripts/lib/xvfb.sh
trap xvfb_stop EXIT
xvfb_start || exit 1

status=0
echo "=== format ==="
tools/check_format.sh || status=1
for lane in "${lanes[@]}"; do
    echo "=== $lane ==="
    cmake --preset "$lane" >/dev/null
    cmake --build --preset "$lane"
    ctest --preset "$lane" -j2 || status=1
done
exit $status

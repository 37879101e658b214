#!/usr/bin/env bash
# Builds and runs the whole test suite: unit tests and window tests in the plain build, then the
# same under AddressSanitizer+UBSan and under ThreadSanitizer. Window tests run on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

lanes=("$@")
[ ${#lanes[@]} -gt 0 ] || lanes=(plain asan tsan)

source scripts/lib/xvfb.sh
trap xvfb_stop EXIT
xvfb_start || exit 1

status=0
for lane in "${lanes[@]}"; do
    echo "=== $lane ==="
    cmake --preset "$lane" >/dev/null
    cmake --build --preset "$lane"
    ctest --preset "$lane" -j2 || status=1
done
exit $status

#!/usr/bin/env bash
# Fails when a C++ source of the tree is not laid out as its .clang-format says.
#
#   tools/check_format.sh            checks every .cpp and .h under runtime/ program/ examples/ tests/ translator/
#                                    bench/ tools/ and prints what clang-format would change
#   tools/check_format.sh FILE...    checks only those files
#
# Nothing is rewritten; `clang-format -i FILE` lays a file out. Run from anywhere.
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null ||
    { echo "check_format: clang-format is not installed (scripts/setup.sh installs it)" >&2; exit 1; }

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
    mapfile -t files < <(find runtime program examples tests bench tools translator -type f \
        \( -name '*.cpp' -o -name '*.h' \) | sort)
fi

status=0
for file in "${files[@]}"; do
    clang-format --style=file --dry-run --Werror "$file" || status=1
done
if [ "$status" -ne 0 ]; then
    echo "check_format: the files above differ from .clang-format (clang-format -i FILE lays one out)" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Installs what is missing, builds the quiz and runs it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset plain >/dev/null
cmake --build --preset plain --target quiz
exec build/plain/quiz "$@"

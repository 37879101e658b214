#!/usr/bin/env bash
# Builds the libFuzzer binaries with clang (AddressSanitizer+UBSan) and runs one target.
#   scripts/fuzz.sh TARGET [SECONDS] [extra libFuzzer options...]
# TARGET is a tests/fuzz/TARGET.cpp. New inputs go to build/fuzz/corpus/TARGET (the seed corpus in
# tests/fuzz/corpus/TARGET is only read); crashes are written to build/fuzz/artifacts/. The test
# suite itself never needs clang: it replays the seed corpora with g++ builds.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh TARGET [SECONDS] [libFuzzer options]}
seconds=${2:-600}
shift $(( $# >= 2 ? 2 : 1 ))

# clang and its runtime libraries (libFuzzer and the sanitizers; Debian only recommends the latter).
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "fuzz: installing ${missing[*]}"
    as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "fuzz_$target"

# Absolute paths: the runtime's start-up moves to the executable's folder.
root=$(pwd)
work=$root/build/fuzz/corpus/$target
mkdir -p "$work" "$root/build/fuzz/artifacts"
# The translator's targets take the BASIC test corpus's programs as seeds too.
seeds=("$root/tests/fuzz/corpus/$target")
[[ $target != translator* ]] || seeds+=("$root"/tests/basic/*/)
exec "$root/build/fuzz/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$root/build/fuzz/artifacts/$target-" "$@" "$work" "${seeds[@]}"

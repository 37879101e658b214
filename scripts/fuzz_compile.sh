#!/usr/bin/env bash
# The long run that holds the translator to "a program kvarn accepts compiles": the fuzz target
# translator_front runs for a set time (scripts/fuzz.sh, clang with AddressSanitizer+UBSan), and
# then a sample of the inputs it kept is translated by kvarn; every one kvarn accepts is compiled
# by the real g++ with the flags and precompiled header kvarn builds programs with. An accepted
# input that g++ refuses is a translator fault: it is copied to build/fuzz/compile_failures/ with
# the compiler's first messages, and the script ends with status 1.
#
#   scripts/fuzz_compile.sh [SECONDS] [SAMPLE] [BUILD_DIR]
#     SECONDS    fuzzing time (default 300; 0 skips fuzzing and only compiles what is kept)
#     SAMPLE     inputs compiled at most (default 300), taken at random from the kept inputs
#     BUILD_DIR  where kvarn is built (default build/plain; needs the kvarn_ready target)
#
# Not part of the test suite: it takes minutes and its inputs differ from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-300}
sample=${2:-300}
build_dir=${3:-build/plain}
kvarn="$build_dir/translator/kvarn"
conf="$build_dir/translator/kvarn.conf"
[ -x "$kvarn" ] && [ -f "$conf" ] || {
    echo "no $kvarn (build the kvarn_ready target of $build_dir first)" >&2
    exit 2
}

if [ "$seconds" != 0 ]; then
    # A non-zero status is a crash the fuzzer found (a new file among the artifacts) or a build
    # that failed.
    artifacts() {
        mkdir -p build/fuzz/artifacts
        find build/fuzz/artifacts -name 'translator_front-*' | wc -l
    }
    before=$(artifacts)
    if ! scripts/fuzz.sh translator_front "$seconds"; then
        if [ "$(artifacts)" != "$before" ]; then
            echo "fuzz_compile: the fuzzer found a crash (see build/fuzz/artifacts/)" >&2
        else
            echo "fuzz_compile: the fuzz target did not build or run" >&2
        fi
        exit 1
    fi
fi
kept=build/fuzz/corpus/translator_front
[ -d "$kept" ] || {
    echo "no kept inputs in $kept (run with SECONDS > 0 first)" >&2
    exit 2
}

# The compiler command kvarn uses, from its conf: the compiler, its compile options, definitions,
# include folders and the precompiled prelude.
cxx=$(sed -n 's/^cxx //p' "$conf")
flags=()
while read -r key value; do
    case "$key" in
    compile) flags+=("$value") ;;
    define) flags+=("-D$value") ;;
    include) flags+=("-I$value") ;;
    prelude) [ -f "$value" ] && flags+=(-include "$value") ;;
    esac
done <"$conf"

work=$(mktemp -d "${TMPDIR:-/tmp}/fuzz_compile.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures_dir=build/fuzz/compile_failures
mkdir -p "$failures_dir"
tried=0 accepted=0 refused=0 failed=0
while IFS= read -r input; do
    tried=$((tried + 1))
    cp "$input" "$work/FUZZ.BAS"
    # Includes are looked for where nothing is, as in the fuzz target.
    if ! timeout 60 "$kvarn" --emit-cpp -I /nonexistent-kvarn-include -o "$work/FUZZ.cpp" \
        "$work/FUZZ.BAS" >/dev/null 2>&1; then
        refused=$((refused + 1))
        continue
    fi
    accepted=$((accepted + 1))
    if ! timeout 300 nice "$cxx" "${flags[@]}" -fsyntax-only "$work/FUZZ.cpp" 2>"$work/gxx"; then
        failed=$((failed + 1))
        name=$(basename "$input")
        cp "$input" "$failures_dir/$name.bas"
        head -n 20 "$work/gxx" >"$failures_dir/$name.gxx"
        echo "FAIL: g++ refused the translation of $input:"
        head -n 5 "$work/gxx" | sed 's/^/  | /'
    fi
done < <(find "$kept" -type f | shuf -n "$sample")
echo "fuzz_compile: $tried inputs, $accepted accepted by kvarn ($refused refused), $failed of those refused by g++"
[ "$failed" = 0 ]

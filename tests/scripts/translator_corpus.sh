#!/bin/bash
# The BASIC test corpus through the translator: every program with a .diag file is refused with
# each of its lines in the diagnostics and a non-zero status; every other program is translated
# and its C++ compiles without a warning against the runtime's headers. A valid program that g++
# refuses is a fault of the translator. (Running the programs is the corpus runner's work.)
set -u
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
kvarn=$(tool_path translator/kvarn)
corpus="$(cd "$(dirname "$0")/../basic" && pwd)"
root="$(cd "$corpus/../.." && pwd)"
test_tmp=$(mktemp -d)
trap 'rm -rf "$test_tmp"' EXIT
failures=0
count=0
while IFS= read -r program; do
    count=$((count + 1))
    name=${program%.bas}
    folder=$(dirname "$program")
    if [ -f "$name.diag" ]; then
        if (cd "$folder" && "$kvarn" --emit-cpp -o - "$(basename "$program")") >/dev/null 2>"$test_tmp/diag"; then
            echo "FAIL: $program was accepted"
            failures=$((failures + 1))
            continue
        fi
        while IFS= read -r line; do
            grep -qF -- "$line" "$test_tmp/diag" || {
                echo "FAIL: $program: missing diagnostic: $line"
                sed 's/^/  | /' "$test_tmp/diag"
                failures=$((failures + 1))
            }
        done <"$name.diag"
        continue
    fi
    if ! "$kvarn" --emit-cpp -o - "$program" >"$test_tmp/program.cpp" 2>"$test_tmp/diag"; then
        echo "FAIL: $program was refused:"
        sed 's/^/  | /' "$test_tmp/diag"
        failures=$((failures + 1))
        continue
    fi
    if ! nice g++ -std=c++20 -fsyntax-only -Wall -Wextra -Werror -I"$root" "$test_tmp/program.cpp" \
        2>"$test_tmp/gxx"; then
        echo "FAIL: g++ refused the translation of $program:"
        head -30 "$test_tmp/gxx" | sed 's/^/  | /'
        failures=$((failures + 1))
    fi
done < <(find "$corpus" -name '*.bas' | sort)
[ "$count" -gt 0 ] || fail "no programs in $corpus"
[ "$failures" = 0 ] || fail "$failures of the corpus's $count programs failed"
pass "$count corpus programs translated or refused as expected"

#!/usr/bin/env bash
# The corpus programs whose control flow matters most (jumps, subroutines, error handlers, event
# traps, loops, procedures) built with their module code laid out one statement per C++ function
# (kvarn --parts 1), so every jump, RETURN, RESUME and event crosses from one function to
# another, and checked against the same expectations as the plain build.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
kvarn="$(tool_path translator/kvarn)"
corpus="$(cd "$(dirname "$0")/../basic" && pwd)"
parts_tmp=$(mktemp -d)
trap 'rm -rf "$parts_tmp"' EXIT

# kvarn as the corpus runner calls it (and as a CHAINing program finds it beside itself).
printf '#!/bin/sh\nexec "%s" --parts 1 "$@"\n' "$kvarn" >"$parts_tmp/kvarn"
chmod +x "$parts_tmp/kvarn"
mkdir "$parts_tmp/corpus"
for group in console data errors events flow kvarn old restart structured; do
    [ -d "$corpus/$group" ] && cp -r "$corpus/$group" "$parts_tmp/corpus/"
done
KVARN="$parts_tmp/kvarn" bash "$(dirname "$0")/basic_programs.sh" "$parts_tmp/corpus"

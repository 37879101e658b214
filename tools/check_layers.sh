#!/usr/bin/env bash
# Fails when a source file of the runtime includes a header from a layer above its own.
#
# Each folder of runtime/ may include its own headers and those of the folders listed for it;
# anything else points up (or sideways) and is reported with its file and line. program/ sits on
# top and may include any layer. Run from anywhere; exits 1 on the first run that finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

declare -A allowed=(
    [platform]=""
    [core]="platform"
    [input]="core platform"
    [screen]="input core platform"
    [numbers]="screen input core platform"
    [display]="screen input core platform"
    [graphics]="numbers screen input core platform"
    [files]="numbers screen input core platform"
    [sound]="graphics numbers screen input core platform"
    [machine]="display graphics numbers screen input core platform"
    [system]="files display graphics numbers screen input core platform"
    [language]="system machine sound files graphics display numbers screen input core platform"
    [process]="language system machine sound files graphics display numbers screen input core platform"
)

faults=0
for dir in runtime/*/; do
    layer=$(basename "$dir")
    if [[ ! -v allowed[$layer] ]]; then
        echo "check_layers: runtime/$layer has no row in the table of layers" >&2
        faults=$((faults + 1))
        continue
    fi
    while IFS=: read -r file line target; do
        [ "$target" = "$layer" ] && continue
        case " ${allowed[$layer]} " in
        *" $target "*) ;;
        *)
            echo "$file:$line: $layer includes runtime/$target (allowed: ${allowed[$layer]:-nothing})" >&2
            faults=$((faults + 1))
            ;;
        esac
    done < <(grep -nHo '^[[:space:]]*#[[:space:]]*include[[:space:]]*"runtime/[a-z_]*/' -r "$dir" |
        sed -E 's#^([^:]*):([0-9]+):.*runtime/([a-z_]*)/$#\1:\2:\3#')
done
if [ "$faults" -gt 0 ]; then
    echo "check_layers: $faults include(s) point up a layer" >&2
    exit 1
fi
echo "check_layers: every include points down"

#!/usr/bin/env bash
# Runs the language benchmarks in one process and prints each checked form's time as a ratio to
# its plain C++ partner. Usage: bench/language_ratios.sh [BUILD_DIR] (default build/plain).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/plain}
ninja -C "$build" bench_language >/dev/null
"$build/bench/bench_language" --benchmark_format=json --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    python3 -c '
import json, sys
runs = {b["run_name"]: b["cpu_time"] for b in json.load(sys.stdin)["benchmarks"]
        if b.get("aggregate_name") == "median"}
pairs = [("array element", "array_checked", "array_raw"),
         ("INTEGER arithmetic", "integer_checked", "integer_raw"),
         ("LONG arithmetic", "long_checked", "long_raw"),
         ("GOSUB and RETURN", "gosub_return_loop", "call_plain")]
for what, checked, plain in pairs:
    print(f"{what:20s} {runs[checked]:10.0f} ns vs {runs[plain]:10.0f} ns   ratio {runs[checked] / runs[plain]:.2f}")
'

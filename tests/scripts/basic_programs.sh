#!/usr/bin/env bash
# Every BASIC program of the corpus, really translated, compiled and run.
#
#   tests/basic/GROUP/NAME.bas     the program
#   NAME.in                        standard input (else /dev/null)
#   NAME.out                       expected standard output of the console build (kvarn --console)
#   NAME.screen                    expected window text once the program has ended (rows with
#                                  trailing blanks trimmed, trailing empty rows dropped), read back
#                                  from the window's pixels; a key then closes the window
#   NAME.code                      expected exit status (default 0)
#   NAME.diag                      the program must be refused: kvarn exits 1 and each line of this
#                                  file appears in its standard error
#   NAME.files/                    files the program must leave in its working folder
# A program with none of .out, .screen and .diag only has to build. Each program is built and run
# in a fresh folder of its own (a program's working folder is its executable's); a program that
# mentions CHAIN gets its group's sources and kvarn beside it, so CHAIN can build its target.
#
# Programs are built two at a time first, then run one after another. A compiler failure on a
# program kvarn accepted (kvarn's exit status 3) fails the suite like any other fault.
#
# Usage: basic_programs.sh [CORPUS_FOLDER] (default tests/basic). KVARN names another kvarn.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir

corpus=${1:-$(cd "$(dirname "$0")/.." && pwd)/basic}
kvarn=${KVARN:-$BUILD_DIR/translator/kvarn}
[ -x "$kvarn" ] || fail "kvarn is not built in $BUILD_DIR (target kvarn_ready)"
jobs_at_once=2

mapfile -t programs < <(find "$corpus" -name '*.bas' -type f 2>/dev/null | sort)
if [ "${#programs[@]}" = 0 ]; then
    echo "no BASIC programs under $corpus"
    echo "0 passed, 0 failed"
    exit 0
fi

# One folder per program: "GROUP__NAME" under the scratch folder.
work_of() {
    local rel="${1#"$corpus"/}"
    rel="${rel%.bas}"
    echo "$test_tmp/${rel//\//__}"
}

needs_window=0
for bas in "${programs[@]}"; do
    [ -f "${bas%.bas}.screen" ] && needs_window=1
done
[ "$needs_window" = 1 ] && require_display

# ---- building ----

# build_one BAS: builds the window program (when .screen) and the console program (when .out or
# no expectation at all), or only translates when .diag; records each status and its stderr.
build_one() {
    local bas="$1" stem="${1%.bas}" work name rc
    work=$(work_of "$bas")
    name=$(basename "$stem")
    mkdir -p "$work/window" "$work/console"
    if [ -f "$stem.diag" ]; then
        rc=0
        TMPDIR="$work" "$kvarn" -o "$work/console/$name" "$bas" >/dev/null 2>"$work/diag.err" || rc=$?
        echo "$rc" >"$work/diag.rc"
        return
    fi
    if grep -qiw chain "$bas"; then
        local sibling
        for sibling in "$(dirname "$bas")"/*.bas; do
            cp "$sibling" "$work/window/"
            cp "$sibling" "$work/console/"
        done
        ln -s "$kvarn" "$work/window/kvarn"
        ln -s "$kvarn" "$work/console/kvarn"
    fi
    if [ -f "$stem.screen" ]; then
        rc=0
        TMPDIR="$work" "$kvarn" -o "$work/window/$name" "$bas" >/dev/null 2>"$work/window.err" || rc=$?
        echo "$rc" >"$work/window.rc"
    fi
    if [ -f "$stem.out" ] || [ ! -f "$stem.screen" ]; then
        rc=0
        TMPDIR="$work" "$kvarn" --console -o "$work/console/$name" "$bas" >/dev/null 2>"$work/console.err" ||
            rc=$?
        echo "$rc" >"$work/console.rc"
    fi
}

# Waits for the builds only: the private X server is a child of this script too.
build_pids=()
for bas in "${programs[@]}"; do
    while [ "${#build_pids[@]}" -ge "$jobs_at_once" ]; do
        wait "${build_pids[0]}" || true
        build_pids=("${build_pids[@]:1}")
    done
    build_one "$bas" &
    build_pids+=($!)
done
for pid in "${build_pids[@]}"; do wait "$pid" || true; done

# ---- checking ----

passed=0
failed=0
failures=()

# report_failure PROGRAM WHAT [DETAIL_FILE]: says what failed, with the detail (a diff, kvarn's
# messages) indented below.
report_failure() {
    echo "FAIL: $1: $2" >&2
    if [ -n "${3:-}" ] && [ -s "$3" ]; then sed 's/^/    /' "$3" | head -n 60 >&2; fi
    return 0
}

# build_ok PROGRAM KIND: the build of that kind succeeded; otherwise says why.
build_ok() {
    local program="$1" kind="$2" work="$3" rc
    rc=$(cat "$work/$kind.rc")
    [ "$rc" = 0 ] && return 0
    case "$rc" in
    1) report_failure "$program" "refused by the translator ($kind build)" "$work/$kind.err" ;;
    3)
        report_failure "$program" "the compiler failed on its generated code ($kind build)" \
            "$work/$kind.err"
        cat "$work"/kvarn.*/compiler.log >"$work/compiler.log" 2>/dev/null || true
        report_failure "$program" "the compiler said:" "$work/compiler.log"
        ;;
    *) report_failure "$program" "kvarn exited with $rc ($kind build)" "$work/$kind.err" ;;
    esac
    return 1
}

# files_ok PROGRAM STEM FOLDER: every file of STEM.files/ is in FOLDER with the same bytes.
files_ok() {
    local program="$1" stem="$2" folder="$3" expected rel ok=0
    [ -d "$stem.files" ] || return 0
    while IFS= read -r -d '' expected; do
        rel="${expected#"$stem.files"/}"
        if [ ! -f "$folder/$rel" ]; then
            report_failure "$program" "left no file $rel"
            ok=1
        elif ! cmp -s "$expected" "$folder/$rel"; then
            diff -u --label "expected $rel" --label "written $rel" "$expected" "$folder/$rel" \
                >"$folder/.files.diff" || true
            report_failure "$program" "file $rel differs" "$folder/.files.diff"
            ok=1
        fi
    done < <(find "$stem.files" -type f -print0)
    return "$ok"
}

check_diag() {
    local program="$1" stem="$2" work="$3" rc line ok=0
    rc=$(cat "$work/diag.rc")
    if [ "$rc" != 1 ]; then
        report_failure "$program" "expected to be refused (exit 1), kvarn exited with $rc" \
            "$work/diag.err"
        return 1
    fi
    while IFS= read -r line || [ -n "$line" ]; do
        [ -z "$line" ] && continue
        grep -qF -- "$line" "$work/diag.err" && continue
        report_failure "$program" "no diagnostic \"$line\"; kvarn said:" "$work/diag.err"
        ok=1
    done <"$stem.diag"
    return "$ok"
}

check_console() {
    local program="$1" stem="$2" work="$3" name input code expected_code
    name=$(basename "$stem")
    build_ok "$program" console "$work" || return 1
    [ -f "$stem.out" ] || [ -f "$stem.code" ] || [ -d "$stem.files" ] || return 0
    input=/dev/null
    [ -f "$stem.in" ] && input="$stem.in"
    code=0
    timeout 30 "$work/console/$name" <"$input" >"$work/console.out" 2>"$work/console.run.err" ||
        code=$?
    expected_code=0
    [ -f "$stem.code" ] && expected_code=$(tr -d ' \n' <"$stem.code")
    local ok=0
    if [ -f "$stem.out" ] && ! cmp -s "$stem.out" "$work/console.out"; then
        diff -u --label expected --label output "$stem.out" "$work/console.out" \
            >"$work/console.diff" || true
        report_failure "$program" "console output differs" "$work/console.diff"
        ok=1
    fi
    if [ "$code" != "$expected_code" ]; then
        report_failure "$program" "console run exited with $code, expected $expected_code" \
            "$work/console.run.err"
        ok=1
    fi
    files_ok "$program" "$stem" "$work/console" || ok=1
    return "$ok"
}

# The window's text with trailing blanks trimmed (the capture drops the trailing empty rows).
trimmed_screen() {
    screen_rows "$1" | sed 's/ *$//'
}

check_window() {
    local program="$1" stem="$2" work="$3" name input pid w seen expected_code
    name=$(basename "$stem")
    build_ok "$program" window "$work" || return 1
    input=/dev/null
    [ -f "$stem.in" ] && input="$stem.in"
    "$work/window/$name" <"$input" >"$work/window.out" 2>"$work/window.run.err" &
    pid=$!
    x11_bg_pids+=("$pid")
    w=$( (window_of_pid "$pid" rt_window 30) 2>"$work/window.find.err") || {
        report_failure "$program" "no window" "$work/window.run.err"
        return 1
    }
    local end=$((SECONDS + 30)) ok=0
    while :; do
        seen=$(trimmed_screen "$w" 2>/dev/null) || seen=""
        [ "$seen" = "$(cat "$stem.screen")" ] && break
        if [ "$SECONDS" -ge "$end" ]; then
            printf '%s\n' "$seen" >"$work/window.seen"
            diff -u --label expected --label window "$stem.screen" "$work/window.seen" \
                >"$work/window.diff" || true
            report_failure "$program" "window text differs" "$work/window.diff"
            ok=1
            break
        fi
        sleep 0.1
    done
    # The ended program waits for a key before its window closes.
    send_keys "$w" Return 2>/dev/null || true
    local tenths=0
    while kill -0 "$pid" 2>/dev/null && [ "$tenths" -lt 100 ]; do
        sleep 0.1
        tenths=$((tenths + 1))
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        report_failure "$program" "still running 10 s after a key"
        ok=1
    else
        local code=0
        wait "$pid" || code=$?
        expected_code=0
        [ -f "$stem.code" ] && expected_code=$(tr -d ' \n' <"$stem.code")
        if [ "$code" != "$expected_code" ]; then
            report_failure "$program" "window run exited with $code, expected $expected_code" \
                "$work/window.run.err"
            ok=1
        fi
    fi
    files_ok "$program" "$stem" "$work/window" || ok=1
    return "$ok"
}

for bas in "${programs[@]}"; do
    stem="${bas%.bas}"
    program="${bas#"$corpus"/}"
    work=$(work_of "$bas")
    ok=0
    if [ -f "$stem.diag" ]; then
        check_diag "$program" "$stem" "$work" || ok=1
    else
        if [ -f "$stem.out" ] || [ ! -f "$stem.screen" ]; then
            check_console "$program" "$stem" "$work" || ok=1
        fi
        if [ -f "$stem.screen" ]; then
            check_window "$program" "$stem" "$work" || ok=1
        fi
    fi
    if [ "$ok" = 0 ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures+=("$program")
    fi
done

[ "$failed" = 0 ] || echo "failed: ${failures[*]}" >&2
echo "basic_programs: $passed passed, $failed failed"
[ "$failed" = 0 ]

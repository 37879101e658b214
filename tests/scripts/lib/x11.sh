# Shared helpers for the process and window tests; source it, it is not a test of its own.
#
#   source "$(dirname "$0")/lib/x11.sh"
#   require_build_dir; require_display
#
# Sourcing turns on set -euo pipefail. Conventions: pass "what" prints "ok: what"; fail "why" prints "FAIL: why" on stderr and ends
# the test with status 1 (after the EXIT trap has killed every process started with start_bg).
# Tests run two at a time on one Xvfb, so find windows by the process id that owns them
# (window_of_pid) rather than by class alone, and send keys and clicks only through send_keys
# and click_at, which hold a lock so two tests never move the focus under each other.

set -euo pipefail

x11_lib_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# ThreadSanitizer builds: Mesa's rasteriser threads synchronise in ways it cannot see.
export TSAN_OPTIONS="suppressions=$x11_lib_dir/mesa.tsan.supp${TSAN_OPTIONS:+ $TSAN_OPTIONS}"

# ---- reporting ----

x11_test_name=$(basename "${0%.sh}")

pass() { echo "ok: $*"; }

fail() {
    echo "FAIL: [$x11_test_name] $*" >&2
    exit 1
}

# Runs at the end of every test that sources this file; kills what start_bg started.
x11_bg_pids=()
x11_cleanup() {
    local pid
    for pid in "${x11_bg_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -n "${x11_tmp_dir:-}" ] && rm -rf "$x11_tmp_dir"
    if declare -F xvfb_stop >/dev/null; then xvfb_stop; fi
    return 0
}
trap x11_cleanup EXIT

# A private scratch folder, removed at exit.
x11_tmp_dir=$(mktemp -d "${TMPDIR:-/tmp}/x11test.XXXXXX")
test_tmp="$x11_tmp_dir"

# ---- environment ----

require_build_dir() {
    [ -n "${BUILD_DIR:-}" ] || fail "BUILD_DIR is not set (run through ctest or scripts/test.sh)"
    [ -d "$BUILD_DIR" ] || fail "BUILD_DIR $BUILD_DIR is not a folder"
}

# The path of a test tool or program built in BUILD_DIR; fails when it was not built.
tool_path() {
    local path="$BUILD_DIR/tests/$1"
    [ -x "$path" ] || path="$BUILD_DIR/$1"
    [ -x "$path" ] || fail "$1 is not built in $BUILD_DIR"
    echo "$path"
}

# The X server the test uses: $DISPLAY (scripts/test.sh starts one for the whole run), or, for
# a test run on its own without a display, a private Xvfb that ends with the test.
require_display() {
    if [ -z "${DISPLAY:-}" ]; then
        source "$x11_lib_dir/../../../scripts/lib/xvfb.sh"
        xvfb_start || fail "DISPLAY is not set and no private Xvfb could be started"
        x11_set_input_lock
    fi
    xdpyinfo >/dev/null 2>&1 || fail "cannot open display $DISPLAY"
    local tool
    for tool in xdotool xprop timeout flock; do
        command -v "$tool" >/dev/null || fail "$tool is not installed"
    done
}

# ---- processes ----

# start_bg OUT ERR COMMAND [ARGS...]: starts COMMAND in the background with stdout in OUT and
# stderr in ERR; its process id is left in bg_pid. It is killed when the test ends.
start_bg() {
    local out="$1" err="$2"
    shift 2
    "$@" >"$out" 2>"$err" &
    bg_pid=$!
    x11_bg_pids+=("$bg_pid")
}

# wait_exit PID SECONDS: waits for a process started with start_bg and leaves its exit status in
# exit_code. Fails (killing it) when it is still running after SECONDS. Not for $(...): a
# subshell cannot wait for the test's children.
wait_exit() {
    local pid="$1" seconds="$2" tenths=0
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$tenths" -ge $((seconds * 10)) ]; then
            kill "$pid" 2>/dev/null
            fail "process $pid still running after ${seconds}s"
        fi
        sleep 0.1
        tenths=$((tenths + 1))
    done
    exit_code=0
    wait "$pid" || exit_code=$?
}

# still_running PID SECONDS: succeeds when the process is still alive after SECONDS.
still_running() {
    sleep "$2"
    kill -0 "$1" 2>/dev/null
}

# ---- windows ----

# window_of_pid PID CLASS [SECONDS]: prints the id of the first visible window whose WM_CLASS
# name is CLASS and whose _NET_WM_PID is PID, waiting up to SECONDS (default 10).
window_of_pid() {
    local pid="$1" class="$2" seconds="${3:-10}" id
    id=$(timeout "$seconds" xdotool search --sync --all --onlyvisible --pid "$pid" \
        --classname "^$class\$" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] || fail "no window of class $class from process $pid within ${seconds}s"
    echo "$id"
}

# windows_of_pid PID CLASS COUNT [SECONDS]: prints the ids (one a line) once the process shows
# at least COUNT visible windows of the class, waiting up to SECONDS (default 30: under a
# sanitizer on a loaded machine three dialogs from three threads took more than 10).
windows_of_pid() {
    local pid="$1" class="$2" count="$3" seconds="${4:-30}" ids="" tenths=0
    while :; do
        ids=$(xdotool search --all --onlyvisible --pid "$pid" --classname "^$class\$" \
            2>/dev/null) || true
        [ -n "$ids" ] && [ "$(wc -l <<<"$ids")" -ge "$count" ] && break
        [ "$tenths" -ge $((seconds * 10)) ] &&
            fail "process $pid shows fewer than $count windows of class $class after ${seconds}s"
        sleep 0.1
        tenths=$((tenths + 1))
    done
    echo "$ids"
}

# window_by_class CLASS [SECONDS]: the first visible window of the class, whoever owns it.
window_by_class() {
    local class="$1" seconds="${2:-10}" id
    id=$(timeout "$seconds" xdotool search --sync --onlyvisible --classname "^$class\$" \
        2>/dev/null | head -n 1) || true
    [ -n "$id" ] || fail "no window of class $class within ${seconds}s"
    echo "$id"
}

# window_gone ID [SECONDS]: succeeds once the window no longer exists or is unmapped.
window_gone() {
    local id="$1" seconds="${2:-10}" tenths=0 info
    while info=$(xwininfo -id "$id" 2>/dev/null) && [[ "$info" == *IsViewable* ]]; do
        [ "$tenths" -ge $((seconds * 10)) ] && return 1
        sleep 0.1
        tenths=$((tenths + 1))
    done
    return 0
}

# Undoes xprop's quoting of a string value: \n \t \\ \" and \ooo octal bytes.
x11_unquote() {
    local s="$1" out="" c i=0 n=${#1}
    while [ "$i" -lt "$n" ]; do
        c="${s:i:1}"
        if [ "$c" = '\' ] && [ $((i + 1)) -lt "$n" ]; then
            c="${s:i+1:1}"
            case "$c" in
            n) out+=$'\n' ;;
            t) out+=$'\t' ;;
            [0-7])
                # shellcheck disable=SC2059
                out+=$(printf "\\${s:i+1:3}")
                i=$((i + 2))
                ;;
            *) out+="$c" ;;
            esac
            i=$((i + 2))
        else
            out+="$c"
            i=$((i + 1))
        fi
    done
    printf '%s' "$out"
}

# window_property ID NAME: prints a string property's value exactly (no trailing newline); fails
# when the window has no such property.
window_property() {
    local line
    line=$(xprop -id "$1" -notype "$2" 2>/dev/null) || fail "cannot read $2 of window $1"
    case "$line" in
    "$2 = \""*\") ;;
    *) fail "window $1 has no string property $2 (xprop: $line)" ;;
    esac
    line="${line#"$2 = \""}"
    x11_unquote "${line%\"}"
}

# window_title ID: the title, from _NET_WM_NAME (UTF-8) when set, else WM_NAME.
window_title() {
    local line
    line=$(xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null) || true
    if [[ "$line" == '_NET_WM_NAME = "'* ]]; then
        window_property "$1" _NET_WM_NAME
    else
        window_property "$1" WM_NAME
    fi
}

# ---- input ----

# Focus and input are serialised across the tests sharing this display.
x11_set_input_lock() {
    x11_input_lock="${TMPDIR:-/tmp}/x11test-input-${DISPLAY:-none}.lock"
    x11_input_lock="${x11_input_lock//:/_}"
}
x11_set_input_lock

# send_keys ID KEY...: focuses the window and types the keys (xdotool key names: y, Return,
# Escape, ctrl+Break...).
send_keys() {
    local id="$1"
    shift
    (
        flock -w 30 9 || exit 1
        xdotool windowfocus --sync "$id" && xdotool key --delay 30 "$@"
    ) 9>"$x11_input_lock" || fail "could not send keys $* to window $id"
}

# type_text ID TEXT: focuses the window and types the text.
type_text() {
    (
        flock -w 30 9 || exit 1
        xdotool windowfocus --sync "$1" && xdotool type --delay 30 "$2"
    ) 9>"$x11_input_lock" || fail "could not type into window $1"
}

# click_at ID X Y [BUTTON]: clicks at a point given in window coordinates.
click_at() {
    (
        flock -w 30 9 || exit 1
        xdotool mousemove --sync --window "$1" "$2" "$3" && xdotool click "${4:-1}"
    ) 9>"$x11_input_lock" || fail "could not click window $1 at $2,$3"
}

# window_size ID: prints "WIDTH HEIGHT".
window_size() {
    local info w h
    info=$(xwininfo -id "$1" 2>/dev/null) || fail "window $1 does not exist"
    w=$(sed -n 's/^ *Width: *//p' <<<"$info")
    h=$(sed -n 's/^ *Height: *//p' <<<"$info")
    echo "$w $h"
}

# send_close ID: the close button (WM_DELETE_WINDOW), through the send_close tool.
send_close() {
    "$(tool_path send_close)" "$1" || fail "send_close $1 failed"
}

# ---- the screen as text, read back from the window's pixels ----

# screen_rows ID [screen_text options...]: prints the window's text rows (25 lines of 80 for the
# 640x400 window) decoded from its pixels by the screen_text tool. Moves the window onto the
# screen first when part of it is off (a new window sits at (-1,-1) without a window manager).
screen_rows() {
    local id="$1"
    shift
    "$(tool_path screen_text)" --move "$@" "$id" || fail "cannot read the screen of window $id"
}

# screen_row ID N: row N (1-based) with its trailing blanks removed.
screen_row() {
    local rows
    rows=$(screen_rows "$1") || exit 1
    sed -n "$2{s/ *\$//;p}" <<<"$rows"
}

# wait_screen_row ID N TEXT [SECONDS]: waits until row N reads TEXT (trailing blanks ignored);
# fails with the screen it last saw when that does not happen within SECONDS (default 10).
wait_screen_row() {
    local id="$1" row="$2" text="$3" seconds="${4:-10}" rows=""
    local end=$((SECONDS + seconds))
    while :; do
        rows=$(screen_rows "$id") || exit 1
        [ "$(sed -n "${row}{s/ *\$//;p}" <<<"$rows")" = "$text" ] && return 0
        if [ "$SECONDS" -ge "$end" ]; then
            echo "screen of window $id:" >&2
            sed 's/ *$//;s/^/  | /' <<<"$rows" >&2
            fail "row $row did not read \"$text\" within ${seconds}s"
        fi
        sleep 0.05
    done
}

# save_screenshot ID FILE: writes the window's pixels to FILE (.png or .ppm).
save_screenshot() {
    "$(tool_path screen_text)" --move --screenshot "$2" "$1" >/dev/null ||
        fail "cannot save a screenshot of window $1"
}

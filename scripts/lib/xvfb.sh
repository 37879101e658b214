# shellcheck shell=bash
# A private Xvfb display, the one starter shared by the run command, the test command, the bench
# scripts and the window tests. Source it, then:
#
#   xvfb_start [FIRST]   starts a server on the first free display number from FIRST (default 100),
#                        exports DISPLAY and leaves the server's process id in xvfb_pid; returns 1
#                        (with a message on stderr) when no server could be started.
#   xvfb_stop            ends the server xvfb_start started, if any.
#
# A number is free only when neither its lock file (/tmp/.X<N>-lock) nor its socket
# (/tmp/.X11-unix/X<N>) exists. Another server can still take the number between that look and
# the start; then the lock file names the other server's process, so this one is not used and the
# next number is tried. xvfb_start returns only once the server answers (xdpyinfo). Call it from
# the script's own shell, not from $(...): the server must stay a child of the script.

xvfb_pid=""

# xvfb_owns N PID: the lock file of display N names the process PID.
xvfb_owns() {
    local owner=""
    [ -r "/tmp/.X$1-lock" ] || return 1
    owner=$(tr -d ' \n' 2>/dev/null <"/tmp/.X$1-lock") || return 1
    [ "$owner" = "$2" ]
}

xvfb_start() {
    local first="${1:-100}" n tries
    local tool
    for tool in Xvfb xdpyinfo; do
        command -v "$tool" >/dev/null || {
            echo "xvfb: $tool is not installed (scripts/setup.sh installs it)" >&2
            return 1
        }
    done
    for ((n = first; n < first + 200; n++)); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb_pid=$!
        for ((tries = 0; tries < 200; tries++)); do
            if xvfb_owns "$n" "$xvfb_pid" && DISPLAY=":$n" xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=":$n"
                return 0
            fi
            kill -0 "$xvfb_pid" 2>/dev/null || break # it gave up: the number was taken meanwhile
            sleep 0.05
        done
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    done
    echo "xvfb: no X display could be started on numbers $first to $((first + 199))" >&2
    return 1
}

xvfb_stop() {
    [ -n "$xvfb_pid" ] || return 0
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
}

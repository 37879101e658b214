#!/usr/bin/env bash
# Installs everything building, running and testing need on Debian 12. Idempotent: packages that
# are already there are not touched. Works as root or through sudo.
#
#   scripts/setup.sh          what the test command needs (everything)
#   scripts/setup.sh --run    what the run command needs: the build tools and the runtime's
#                             libraries, and the X tools that play the quiz without a display
set -euo pipefail
cd "$(dirname "$0")/.."

run_packages=(
    build-essential cmake ninja-build pkg-config
    freeglut3-dev libglew-dev libglu1-mesa-dev libgl-dev libx11-dev libxi-dev libxtst-dev
    libpulse-dev
    xvfb xdotool x11-utils xauth
)
test_packages=(
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    x11-apps procps clang-format xclip
    pulseaudio pulseaudio-utils
)
case "${1:-}" in
"") packages=("${run_packages[@]}" "${test_packages[@]}") ;;
--run) packages=("${run_packages[@]}") ;;
*)
    echo "usage: scripts/setup.sh [--run]" >&2
    exit 2
    ;;
esac

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}"
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
fi

# The code-page-437 glyphs come from Debian's console-data package. Installing it would touch the
# console set-up, so the package is only unpacked into .deps/ and read at build time.
fonts=.deps/console-data/usr/share/consolefonts
if [ ! -f "$fonts/cp865-8x16.psf.gz" ]; then
    mkdir -p .deps
    (
        cd .deps
        rm -f console-data_*.deb
        apt-get download console-data 2>/dev/null || {
            as_root apt-get update -qq
            apt-get download console-data
        }
        rm -rf console-data
        dpkg -x console-data_*.deb console-data
    )
fi

#!/usr/bin/env bash
# Without the console fonts the build stops at configure time with the message that says how to
# get them: when they are missing from the start, and when they go missing after configuring
# (the next build configures again), rather than failing later in the build.
source "$(dirname "$0")/lib/x11.sh"

root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -f /usr/share/consolefonts/cp865-8x16.psf.gz ]; then
    pass "skipped: the console-data package is installed, so the fonts cannot be missing"
    exit 0
fi
fonts="$root/.deps/console-data/usr/share/consolefonts"

# A copy of what the runtime's build reads; its .deps/ (where scripts/setup.sh unpacks the fonts)
# is made or left out by each case.
tree="$test_tmp/tree"
mkdir -p "$tree/tools"
cp -r "$root/CMakeLists.txt" "$root/cmake" "$root/runtime" "$root/program" "$root/examples" \
    "$root/translator" "$tree/"
cp "$root/tools/"*.cpp "$tree/tools/"

# expect_font_message OUTPUT WHAT: the output carries the fonts' message.
expect_font_message() {
    grep -q "Console fonts not found" <<<"$1" || fail "$2 failed without the fonts' message: $1"
    grep -q "Run scripts/setup.sh" <<<"$1" || fail "$2: the message does not name scripts/setup.sh"
}

status=0
output=$(cmake -S "$tree" -B "$tree/build" -G Ninja -DRT_BUILD_TESTS=OFF 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "configuring without the fonts succeeded"
expect_font_message "$output" "configuring without the fonts"
[ ! -e "$tree/build/build.ninja" ] || fail "a build was generated without the fonts"
pass "configuring without the fonts stops with their message"

[ -f "$fonts/cp865-8x16.psf.gz" ] || fail "no fonts in $fonts to configure with (run scripts/setup.sh)"
mkdir -p "$tree/.deps/console-data/usr/share"
cp -r "$fonts" "$tree/.deps/console-data/usr/share/"
rm -rf "$tree/build"
cmake -S "$tree" -B "$tree/build" -G Ninja -DRT_BUILD_TESTS=OFF >/dev/null ||
    fail "configuring with the fonts failed"
rm -rf "$tree/.deps"
status=0
output=$(cmake --build "$tree/build" --target rt_font_data 2>&1) || status=$?
[ "$status" -ne 0 ] || fail "building after the fonts went missing succeeded"
expect_font_message "$output" "building after the fonts went missing"
pass "a build after the fonts went missing stops at configuring with their message"

#!/usr/bin/env bash
# kvarn from a tree made by cmake --install: it builds a program from the installed runtime,
# headers and precompiled header alone (no path of the build or source tree on its compiler's
# command line), and a CMake project of the user's own builds a listing with find_package(kvarn)
# and add_basic_program. Programs are run without a display: a program of this runtime then ends
# at once with status 1 and the runtime's message.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
source_root=$(cd "$(dirname "$0")/../.." && pwd)
command -v cmake >/dev/null || fail "cmake is not installed"

prefix="$test_tmp/prefix"
cmake --install "$BUILD_DIR" --prefix "$prefix" >"$test_tmp/install.log" 2>&1 ||
    fail "cmake --install failed: $(tail -n 20 "$test_tmp/install.log")"
kvarn="$prefix/bin/kvarn"
[ -x "$kvarn" ] || fail "no bin/kvarn installed"
[ -f "$prefix/lib/kvarn/kvarn_prelude.h.gch" ] || fail "no precompiled header installed"

run_headless() {
    local code=0
    env -u DISPLAY timeout 20 "$1" >/dev/null 2>"$test_tmp/headless.err" || code=$?
    [ "$code" = 1 ] && grep -q "no X display is reachable" "$test_tmp/headless.err"
}

mkdir -p "$test_tmp/user"
cat >"$test_tmp/user/HELLO.BAS" <<'EOF'
10 PRINT "Hello from an installed kvarn"
20 END
EOF
"$kvarn" -v "$test_tmp/user/HELLO.BAS" 2>"$test_tmp/build.err" ||
    fail "installed kvarn failed: $(cat "$test_tmp/build.err")"
command_line=$(grep "kvarn: running" "$test_tmp/build.err")
for tree in "$BUILD_DIR" "$source_root"; do
    [[ "$command_line" != *"$tree"* ]] || fail "the installed kvarn used $tree: $command_line"
done
[[ "$command_line" == *"-include $prefix/bin/../lib/kvarn/kvarn_prelude.h"* ]] ||
    fail "the installed kvarn did not take its precompiled header: $command_line"
run_headless "$test_tmp/user/HELLO" || fail "the program is not a runtime program: $(cat "$test_tmp/headless.err")"
pass "installed kvarn builds from the installed tree alone"

# A user's own project. In a sanitizer lane the runtime library needs the lane's flags.
project="$test_tmp/project"
mkdir -p "$project"
cp "$test_tmp/user/HELLO.BAS" "$project/"
cat >"$project/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.25)
project(user_program LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(kvarn REQUIRED)
add_basic_program(hello HELLO.BAS)
EOF
lane_flags=$(sed -n 's/^compile \(-fsanitize.*\|-fno-omit-frame-pointer\)$/\1/p' \
    "$prefix/lib/kvarn/kvarn.conf" | tr '\n' ' ')
cmake -S "$project" -B "$project/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="$lane_flags" -DCMAKE_EXE_LINKER_FLAGS="$lane_flags" \
    >"$test_tmp/configure.log" 2>&1 || fail "configuring the project failed: $(tail -n 20 "$test_tmp/configure.log")"
cmake --build "$project/build" >"$test_tmp/build.log" 2>&1 ||
    fail "building the project failed: $(tail -n 30 "$test_tmp/build.log")"
[ -f "$project/build/basic/hello.cpp" ] || fail "add_basic_program wrote no C++"
run_headless "$project/build/hello" || fail "the project's program is not a runtime program"
pass "find_package(kvarn) and add_basic_program build a user's listing"

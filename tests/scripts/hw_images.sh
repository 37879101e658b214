#!/usr/bin/env bash
# Hardware images drawn through OpenGL in a real window and read back from its pixels: uploads at
# the image's own size and through each forced fallback, drawing into an image and then into the
# window, mirroring, handle reuse after a free, depth clears, triangles and a window resize.
source "$(dirname "$0")/lib/x11.sh"
require_build_dir
require_display
probe=$(tool_path hw_image_probe)

# llvmpipe's worker threads synchronise in uninstrumented driver code, which ThreadSanitizer
# reports as races inside swrast_dri.so; rasterising on the calling thread keeps reports ours.
export LP_NUM_THREADS=0

start_bg "$test_tmp/out" "$test_tmp/err" "$probe"
wait_exit "$bg_pid" 120
cat "$test_tmp/out"
[ "$exit_code" = 0 ] || fail "hw_image_probe exit code $exit_code: $(cat "$test_tmp/err")"
# Sanitizer reports land here even when the probe ends through _exit.
[ ! -s "$test_tmp/err" ] || fail "stderr: $(cat "$test_tmp/err")"
for case in "uploads at own size and through each fallback give the same pixels" \
    "rectangle into an image destination, then the image into the window" \
    "reversed corners mirror the picture" \
    "caches forget a freed handle before it is reused" \
    "depth clear of an image destination" \
    "2D triangles cover the pixels they touch; 3D culling per destination" \
    "deferred images made on another thread upload on first draw" \
    "the window projection follows a new window size"; do
    grep -qxF "ok: $case" "$test_tmp/out" || fail "case did not pass: $case"
done
pass "hardware images"

#!/usr/bin/env bash
# Start-up seen from outside: the working directory is the executable's folder wherever it was
# started from, COMMAND$ joins the arguments with single blanks, no blending table is made until
# the first blend (which gives the formula's bytes before and after the tables are there), the
# tick count runs at 18.2 Hz, END's exit sequence ends the process with code 0, and a print to the
# shown page has its frame built before the next regular frame offer.
set -u
probe="$BUILD_DIR/tests/startup_probe"
fail() { echo "FAIL: $*"; exit 1; }

cd /tmp || fail "no /tmp"
out=$(timeout 20 "$probe" a "b c") ; code=$?
echo "$out"
[ $code -eq 0 ] || fail "exit code $code"
expected_dir=$(cd "$(dirname "$probe")" && pwd -P)
grep -qxF "cwd=$expected_dir" <<<"$out" || fail "working directory is not $expected_dir"
grep -qxF "command=[a b c]" <<<"$out" || fail "COMMAND\$ is not 'a b c'"
for when in start opaque_fill; do
    grep -qxF "blend_tables_after_$when=0" <<<"$out" || fail "blending tables made after $when"
done
grep -qxF "blend_tables_after_blend=1" <<<"$out" || fail "the first blend did not ask for the tables"
grep -qxF "blend_tables_ready=1" <<<"$out" || fail "blending tables never became ready"
bytes=$(sed -n 's/^blend_before_tables=\([0-9a-f]*\) blend_with_tables=\([0-9a-f]*\) formula=\([0-9a-f]*\)$/\1 \2 \3/p' <<<"$out")
read -r before with formula <<<"$bytes"
[ -n "$formula" ] && [ "$before" = "$formula" ] && [ "$with" = "$formula" ] ||
    fail "blended bytes before/with tables/formula: $bytes"

out=$(timeout 20 "$probe") || fail "second run"
grep -qxF "command=[]" <<<"$out" || fail "COMMAND\$ is not empty without arguments"
ticks=$(sed -n 's/^ticks_per_3s=//p' <<<"$out")
# 18.2 ticks a second: 54.6 in three seconds, give or take the tick being read late.
[ "$ticks" -ge 53 ] && [ "$ticks" -le 56 ] || fail "tick rate: $ticks ticks in 3 s"

out=$(PROBE_MODE=frame_wake timeout 60 "$probe") || fail "frame wake run: exit code $?"
echo "$out"
grep -qxF "early_builds_while_idle=0" <<<"$out" || fail "frames built early with nothing printed"
grep -qxF "early_frame=yes" <<<"$out" || fail "a print did not have its frame built before the next offer"
echo "startup: all checks passed"

#!/usr/bin/env bash
# Start-up seen from outside: the working directory is the executable's folder wherever it was
# started from, COMMAND$ joins the arguments with single blanks, no blending table is made until
# the first blend (which gives the formula's bytes before and after the tables are there), the
# tick count runs at 18.2 Hz, END's exit sequence ends the process with code 0, and a print to the
# shown page has its frame built before the next regular frame offer. While the program waits for a
# key the timer thread rests between blink changes with the blink's cadence unchanged, and the tick
# count read after such a rest is the clock's.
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
out=$(PROBE_MODE=key_wait timeout 20 "$probe") || fail "key wait run: exit code $?"
echo "$out"
read -r rests offers builds lag < <(sed -n \
    's/^rests=\([0-9]*\) offers_per_1500ms=\([0-9]*\) builds_per_1500ms=\([0-9]*\) tick_lag=\(-*[0-9]*\)$/\1 \2 \3 \4/p' \
    <<<"$out")
[ -n "$lag" ] || fail "key wait report missing"
[ "$rests" -ge 1 ] || fail "the timer thread never rested while the program waited for a key"
# One offer every ~33 ms, counted in whole blink phases of 8: about 45 in 1.5 s.
[ "$offers" -ge 32 ] && [ "$offers" -le 56 ] || fail "blink offers in 1.5 s: $offers"
# A build at each blink change and each return to the wait, not one every offer.
[ "$builds" -le 24 ] || fail "frames built in 1.5 s of waiting: $builds"
[ "$lag" -ge 0 ] && [ "$lag" -le 1 ] || fail "tick count read after a rest is $lag ticks behind"
echo "startup: all checks passed"

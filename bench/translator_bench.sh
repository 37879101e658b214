#!/usr/bin/env bash
# Programs translated by kvarn beside the same algorithm written plainly in C++ and beside
# PC-BASIC interpreting the same listing, in one run, as CPU seconds per repetition and ratios:
#   sieve    bench/basic/sieve.bas    16-bit integer loops and an array (goal: within 2x of C++)
#   strings  bench/basic/strings.bas  concatenation and MID$ (goal: within 3x of C++)
#   mandel   bench/basic/mandel.bas   SCREEN 13 Mandelbrot with PSET
# and the time from kvarn to a running 1,000-line program (generated here; goal under 5 s), for
# the optimisations kvarn could use (-O0, -O1, -Og, -O2), with the sieve's speed at each; then, as
# kvarn is configured (-O1, and the conf's "large" options for a large program), the 1,000-line
# program, one of 2,000 lines and a 1,000-line program of SUBs, FUNCTIONs and blocks.
#
#   bench/translator_bench.sh [BUILD_DIR]     (default build/plain; needs kvarn_ready built)
#
# Each listing runs REPS repetitions of its work (its "FOR R = 1 TO n" line is rewritten);
# programs end with SYSTEM. A translated program runs in its window (on $DISPLAY, or a private
# Xvfb); the CPU time of an empty program (start-up, window, exit) is taken off. PC-BASIC
# (Debian's python3-pcbasic) runs one repetition without a window; "n/a" where it is not
# installed or refuses the listing, and "refused" where kvarn refuses it. Figures are CPU time
# (user + system) of the whole process, which a loaded machine moves less than elapsed time; the
# load average is printed first.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/plain}
kvarn="$build_dir/translator/kvarn"
[ -x "$kvarn" ] || { echo "no $kvarn (build the kvarn_ready target first)" >&2; exit 1; }
conf="$build_dir/translator/kvarn.conf"

work=$(mktemp -d "${TMPDIR:-/tmp}/translator_bench.XXXXXX")
source scripts/lib/xvfb.sh
cleanup() {
    rm -rf "$work"
    xvfb_stop
}
trap cleanup EXIT
[ -n "${DISPLAY:-}" ] || xvfb_start || exit 1
echo "display $DISPLAY, build $build_dir, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# cpu_seconds COMMAND...: runs it (stdout to $work/last.out) and prints user+system seconds.
cpu_seconds() {
    /usr/bin/time -f "%U %S" -o "$work/time" "$@" >"$work/last.out" 2>"$work/last.err" ||
        return 1
    awk '{ printf "%.3f", $1 + $2 }' "$work/time"
}

# program_seconds PROGRAM: runs a translated program to its end and prints its CPU seconds. A
# program that ends with the key prompt is given a key once its window is up (keys before the
# prompt are dropped, so one is sent every half second); waiting costs next to no CPU.
program_seconds() {
    /usr/bin/time -f "%U %S" -o "$work/time" "$1" </dev/null >"$work/last.out" 2>"$work/last.err" &
    local pid=$! w
    while kill -0 "$pid" 2>/dev/null; do
        sleep 0.5
        w=$(xdotool search --all --onlyvisible --classname '^rt_window$' 2>/dev/null | head -n 1) || true
        [ -z "$w" ] || xdotool windowfocus "$w" key Return 2>/dev/null || true
    done
    wait "$pid" || return 1
    awk '{ printf "%.3f", $1 + $2 }' "$work/time"
}

# with_reps LISTING REPS OUT: the listing with its repetition count set.
with_reps() {
    sed -E "s/FOR R = 1 TO [0-9]+/FOR R = 1 TO $2/" "$1" >"$3"
}

# The start-up cost of a translated program and of PC-BASIC, taken off every figure. Ours waits a
# second before it ends: a program that ends at once never loads the GL driver, which every
# measured program does once its start has settled.
printf '10 SLEEP 1\n20 SYSTEM\n' >"$work/IDLE.BAS"
"$kvarn" "$work/IDLE.BAS"
empty_ours=$(program_seconds "$work/IDLE")
printf '10 SYSTEM\n' >"$work/EMPTY.BAS"
have_pcbasic=0
empty_pcbasic=0
if command -v pcbasic >/dev/null; then
    have_pcbasic=1
    empty_pcbasic=$(cpu_seconds pcbasic "$work/EMPTY.BAS" -n -q -o="$work/pcbasic.out" </dev/null)
fi

cxx=$(sed -n 's/^cxx //p' "$conf")
per_rep() { awk -v t="$1" -v e="$2" -v n="$3" 'BEGIN { v = (t - e) / n; if (v < 0) v = 0; printf "%.6f", v }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else printf "-" }'; }

printf '%-8s %14s %14s %14s %10s %12s  %s\n' program "kvarn s/rep" "C++ s/rep" "PC-BASIC s/rep" \
    kvarn/C++ PC-BASIC/kvarn goal
# name  kvarn-reps  C++-reps  PC-BASIC-reps  goal
while read -r name ours_reps cpp_reps pc_reps goal; do
    listing="bench/basic/$name.bas"
    with_reps "$listing" "$ours_reps" "$work/$name.bas"
    ours="refused"
    if "$kvarn" "$work/$name.bas" 2>"$work/$name.kvarn.err"; then
        t=$(program_seconds "$work/$name") && ours=$(per_rep "$t" "$empty_ours" "$ours_reps") ||
            ours="failed"
    fi
    "$cxx" -O2 -ffp-contract=off -o "$work/${name}_cpp" "bench/translator/$name.cpp"
    t=$(cpu_seconds "$work/${name}_cpp" "$cpp_reps")
    cpp=$(per_rep "$t" 0 "$cpp_reps")
    pc="n/a"
    if [ "$have_pcbasic" = 1 ]; then
        with_reps "$listing" "$pc_reps" "$work/${name}_pc.bas"
        # PC-BASIC reads standard input: keep it off this loop's list.
        if t=$(cpu_seconds timeout 600 pcbasic "$work/${name}_pc.bas" -n -q -o="$work/pcbasic.out" \
            </dev/null) &&
            ! grep -qiE "error|illegal|syntax|overflow|out of" "$work/pcbasic.out"; then
            pc=$(per_rep "$t" "$empty_pcbasic" "$pc_reps")
        fi
    fi
    kc="-"
    pk="-"
    [[ "$ours" =~ ^[0-9] ]] && kc=$(ratio "$ours" "$cpp")
    [[ "$ours" =~ ^[0-9] && "$pc" =~ ^[0-9] ]] && pk=$(ratio "$pc" "$ours")
    printf '%-8s %14s %14s %14s %10s %12s  %s\n' "$name" "$ours" "$cpp" "$pc" "$kc" "$pk" "$goal"
    [ "$ours" != refused ] || sed 's/^/    /' "$work/$name.kvarn.err" | head -n 3
done <<'EOF'
sieve 20000 20000 1 within 2x of C++
strings 5000 5000 20 within 3x of C++
mandel 20 100 1 -
EOF

# ---- the 1,000-line program: from kvarn to running, at each optimisation ----
# numbered_listing LINES: a generated listing of about LINES lines: groups of assignments,
# arithmetic, a counted loop, a test and PRINT, with a GOSUB. It waits for a key at its end, so
# its window is up long enough to be found.
numbered_listing() {
    awk -v lines="$1" 'BEGIN {
        last = lines * 10; n = 10
        print n " REM generated: a " lines "-line program"; n += 10
        for (g = 0; n < last - 100; g++) {
            print n " A" g " = " g " * 3 + 1"; n += 10
            print n " B" g "$ = \"line \" + STR$(A" g ")"; n += 10
            print n " FOR I = 1 TO 3: S = S + A" g " * I: NEXT I"; n += 10
            print n " IF S > 1E+30 THEN S = 0 ELSE S = S + 1"; n += 10
            print n " IF A" g " MOD 50 = 0 THEN PRINT B" g "$; S"; n += 10
            print n " GOSUB " (last - 10); n += 10
        }
        while (n < last - 10) { print n " S = S - 1"; n += 10 }
        print (last - 15) " SLEEP: SYSTEM"
        print (last - 10) " T = T + 1: RETURN"
    }'
}
numbered_listing 1000 >"$work/BIG.BAS"
# big_line PROGRAM KVARN LABEL SIEVE: kvarn --run of PROGRAM until its window is up (elapsed), the
# CPU of the whole run (kvarn, the compiler, the program) and, when SIEVE is set, the sieve built
# by the same kvarn.
big_line() {
    local bas="$1" private_kvarn="$2" label="$3" start end big w cpu elapsed sieve=""
    start=$(date +%s.%N)
    /usr/bin/time -f "%U %S" -o "$work/time" "$private_kvarn" --run "$bas" \
        </dev/null >/dev/null 2>"$work/big.err" &
    big=$!
    if ! w=$(timeout 600 xdotool search --sync --onlyvisible --classname '^rt_window$' 2>/dev/null | head -n 1); then
        echo "$label: no window:"
        head -n 5 "$work/big.err"
        kill "$big" 2>/dev/null || true
        return 0
    fi
    end=$(date +%s.%N)
    while kill -0 "$big" 2>/dev/null; do
        xdotool windowfocus "$w" key Return 2>/dev/null || true
        sleep 0.5
    done
    wait "$big" || true
    # /usr/bin/time counts kvarn and the compiler (waited-for children) and the program.
    cpu=$(awk '{ printf "%.2f", $1 + $2 }' "$work/time")
    elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
    if [ -n "$4" ]; then
        with_reps bench/basic/sieve.bas 5000 "$(dirname "$bas")/sieve.bas"
        sieve="refused"
        if "$private_kvarn" "$(dirname "$bas")/sieve.bas" 2>/dev/null; then
            t=$(program_seconds "$(dirname "$bas")/sieve") && sieve=$(per_rep "$t" "$empty_ours" 5000)
        fi
    fi
    printf '%-22s %12s %12s %16s\n' "$label" "$elapsed" "$cpu" "$sieve"
}

echo
echo "1,000-line program ($(wc -l <"$work/BIG.BAS") lines): kvarn --run until its window is up, CPU of the whole run, and the sieve at that optimisation"
printf '%-22s %12s %12s %16s\n' flags "elapsed s" "CPU s" "sieve s/rep"
current=$(sed -n 's/^compile \(-O[0-9sg]*\)$/\1/p' "$conf")
for level in -O0 -O1 -Og -O2; do
    private="$work/kvarn$level"
    mkdir -p "$private"
    cp "$kvarn" "$private/kvarn"
    # Every program at this level, large ones too.
    sed -e "s/^compile -O[0-9sg]*\$/compile $level/" -e "s/^large -O[0-9sg]*\$/large $level/" \
        "$conf" >"$private/kvarn.conf"
    # Its own precompiled headers, made with its options.
    sed -i "s#^prelude .*#prelude $private/kvarn_prelude.h#" "$private/kvarn.conf"
    cp "$build_dir/translator/pch/kvarn_prelude.h" "$private/"
    "$private/kvarn" --make-pch
    cp "$work/BIG.BAS" "$private/BIG.BAS"
    big_line "$private/BIG.BAS" "$private/kvarn" "$level" sieve
done

# The same program, one twice its size and a structured one, as kvarn is configured.
numbered_listing 2000 >"$work/BIG2000.BAS"
# SUBs with SELECT CASE, DO and FOR; FUNCTIONs with WHILE; a module of FOR and block IF.
awk 'BEGIN {
    subs = 28
    print "REM generated: a 1,000-line program of SUBs, FUNCTIONs and blocks"
    for (k = 0; k < subs; k++) print "DECLARE SUB Work" k " (n AS INTEGER)"
    for (k = 0; k < subs; k++) print "DECLARE FUNCTION Score" k "! (x AS SINGLE)"
    print "DIM SHARED total AS SINGLE, count AS INTEGER"
    for (k = 0; k < subs; k++) {
        print "FOR i% = 1 TO 3"
        print "    IF i% MOD 2 = 0 THEN"
        print "        Work" k " i%"
        print "    ELSE"
        print "        total = total + Score" k "(CSNG(i%))"
        print "    END IF"
        print "NEXT i%"
    }
    print "PRINT \"total\"; total; count"
    print "SLEEP"
    print "SYSTEM"
    print ""
    for (k = 0; k < subs; k++) {
        print "SUB Work" k " (n AS INTEGER)"
        print "    DIM a(10) AS INTEGER"
        print "    FOR j% = 1 TO n"
        print "        SELECT CASE j%"
        print "        CASE 1"
        print "            a(j%) = a(j%) + " k
        print "        CASE 2, 3"
        print "            a(j%) = a(j%) - 1"
        print "        CASE ELSE"
        print "            count = count + 1"
        print "        END SELECT"
        print "    NEXT j%"
        print "    DO WHILE n > 0"
        print "        n = n - 1"
        print "        count = count + 1"
        print "    LOOP"
        print "    IF count > 1000 THEN count = 0"
        print "END SUB"
        print ""
        print "FUNCTION Score" k "! (x AS SINGLE)"
        print "    s! = 0"
        print "    WHILE x > 0"
        print "        s! = s! + x * " k " / 3"
        print "        x = x - 1"
        print "    WEND"
        print "    Score" k "! = s!"
        print "END FUNCTION"
        print ""
    }
}' >"$work/STRUCT.BAS"
echo
echo "as kvarn is configured ($current; large programs: $(sed -n 's/^large //p' "$conf" | tr '\n' ' '))"
printf '%-22s %12s %12s %16s\n' program "elapsed s" "CPU s" ""
mkdir -p "$work/as_is"
for program in BIG BIG2000 STRUCT; do
    cp "$work/$program.BAS" "$work/as_is/"
    big_line "$work/as_is/$program.BAS" "$kvarn" "$program ($(wc -l <"$work/$program.BAS") lines)" ""
done
echo "goal: under 5 s from kvarn to the running program"

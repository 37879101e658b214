#!/usr/bin/env bash
# CHAIN between two real processes (no window): the first dresses its screen and chains, the
# second reports COMMAND$, its working folder and its screen. Chains into the same folder, into a
# subfolder, to a program found in the chaining program's folder, to one the translator builds
# there and to programs reached through symbolic links; arguments with quotes and shell characters reach the second program as plain words; a
# target that exists nowhere is error 53. No hand-over file is left behind in any case. A
# hand-over file of another user restores nothing.
set -u
fail() {
    echo "FAIL: [chain_processes] $*" >&2
    exit 1
}
probe="$BUILD_DIR/tests/chain_probe"
[ -x "$probe" ] || fail "chain_probe is not built in $BUILD_DIR"
tmp=$(mktemp -d "${TMPDIR:-/tmp}/chaintest.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
home="$tmp/home"
work="$tmp/work"
links="$tmp/links"
mkdir -p "$home/sub" "$work" "$links"
cp "$probe" "$home/first"
cp "$probe" "$home/PROG2"
cp "$probe" "$home/sub/Prog2"
# Programs reached through symbolic links: they live in $home/sub and look for the hand-over file
# there.
ln -s "$home/sub/Prog2" "$links/LINKED"
ln -s sub/Prog2 "$home/RELATIVE"
# The translator builds a program by copying the probe to the output it is given, and notes how it
# was called.
cat >"$home/kvarn" <<TRANSLATOR
#!/bin/sh
printf '%s\n' "\$@" >"$tmp/translator_args"
cp "$probe" "\$3"
TRANSLATOR
chmod +x "$home/kvarn"

chained_screen='pages write=1 display=0
page 0 cursor=30,10 size=80x25
page 0 row 3 col 5 attr 1E: Yellow on blue
page 0 row 10 col 20 attr 0C: Bright red
page 1 cursor=10,7 size=80x25
page 1 row 7 col 2 attr 4A: Page one
page 2 cursor=1,1 size=80x25
page 3 cursor=1,1 size=80x25
page 4 cursor=1,1 size=80x25
page 5 cursor=1,1 size=80x25
page 6 cursor=1,1 size=80x25
page 7 cursor=1,1 size=80x25
palette 1=FF204080 2=FF00AA00'
start_screen='pages write=0 display=0
page 0 cursor=1,1 size=80x25
page 1 cursor=1,1 size=80x25
page 2 cursor=1,1 size=80x25
page 3 cursor=1,1 size=80x25
page 4 cursor=1,1 size=80x25
page 5 cursor=1,1 size=80x25
page 6 cursor=1,1 size=80x25
page 7 cursor=1,1 size=80x25
palette 1=FF0000AA 2=FF00AA00'

leftovers() {
    find "$tmp" -name 'chain*.tmp' | sort
}

# run CD NAME: runs the first program (PROBE_CD=CD when not empty) chaining to NAME; the output of
# both processes is left in out. Returns when both have ended (both write to the same pipe).
run() {
    local cd="$1" name="$2"
    out=$(cd / && PROBE_CD="$cd" "$home/first" "chain:$name" 2>"$tmp/err") ||
        fail "$name: exit code $?"
    [ ! -s "$tmp/err" ] || fail "$name: stderr: $(cat "$tmp/err")"
}

# case: what, PROBE_CD, CHAIN name, expected COMMAND$, expected working folder.
cases=(
    "same folder|-|PROG2||$home"
    "subfolder, lower-case source name|-|sub/prog2.bas x y|x y|$home"
    "found in the chaining program's folder|$work|PROG2.EXE \"a b\" c|a b c|$work"
    "shell characters stay words|-|PROG2 \"x;touch $tmp/pwned\" \$(touch $tmp/pwned2) \`id\`|x;touch $tmp/pwned \$(touch $tmp/pwned2) \`id\`|$home"
    "built by the translator|$work|built.bas 1|1|$work"
    "through a symbolic link|$links|LINKED a|a|$links"
    "through a relative link in the chaining program's folder|$work|relative.bas||$work"
)
for c in "${cases[@]}"; do
    IFS='|' read -r what cd name command folder <<<"$c"
    [ "$cd" = - ] && cd=""
    run "$cd" "$name"
    grep -qxF "command=[$command]" <<<"$out" || fail "$what: COMMAND\$ is not [$command]:"$'\n'"$out"
    grep -qxF "cwd=$folder" <<<"$out" || fail "$what: working folder is not $folder:"$'\n'"$out"
    screen=$(grep -E '^(pages|page|palette) ' <<<"$out")
    [ "$screen" = "$chained_screen" ] || fail "$what: screen differs:"$'\n'"$out"
    [ -z "$(leftovers)" ] || fail "$what: hand-over files left: $(leftovers)"
    echo "ok: $what"
done
[ ! -e "$tmp/pwned" ] && [ ! -e "$tmp/pwned2" ] || fail "a shell ran a command from the arguments"
[ "$(cat "$tmp/translator_args")" = "-c
-o
$home/built
$work/built.bas" ] || fail "translator called with: $(cat "$tmp/translator_args")"

# From here on the translator builds nothing.
printf '#!/bin/sh\nexit 1\n' >"$home/kvarn"
for name in NOWHERE "sub/NOWHERE x" "nowhere.bas" "/no/such/folder/NOWHERE"; do
    run "$work" "$name"
    grep -qxF "error=53" <<<"$out" || fail "$name: no error 53:"$'\n'"$out"
    [ -z "$(leftovers)" ] || fail "$name: hand-over files left: $(leftovers)"
    echo "ok: $name exists nowhere: error 53, no file left"
done

# A hand-over file belongs to the user who wrote it: as root, one made by root is taken over,
# and the same file read by an unprivileged user is refused, deleted, and nothing restored.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    shared="$tmp/shared"
    mkdir "$shared"
    chmod 0711 "$tmp"
    chmod 0777 "$shared"
    cp "$probe" "$shared/PROG2"
    out=$(cd / && "$home/first" "save:$shared/chain555.tmp") || fail "save: exit code $?"
    grep -qxF saved <<<"$out" || fail "save: $out"
    cp "$shared/chain555.tmp" "$shared/chain556.tmp"
    chmod 0600 "$shared/chain556.tmp"
    out=$("$shared/PROG2" "(unique-tag:=/@*\$+-)chain556.tmp") || fail "owner's run: exit code $?"
    screen=$(grep -E '^(pages|page|palette) ' <<<"$out")
    [ "$screen" = "$chained_screen" ] || fail "the owner's own file was not taken over:"$'\n'"$out"
    out=$(setpriv --reuid=nobody --regid=nogroup --clear-groups "$shared/PROG2" \
        "(unique-tag:=/@*\$+-)chain555.tmp") || fail "nobody's run: exit code $?"
    grep -qxF "command=[]" <<<"$out" || fail "nobody's run: COMMAND\$:"$'\n'"$out"
    grep -qxF "cwd=$shared" <<<"$out" || fail "nobody's run: working folder changed:"$'\n'"$out"
    screen=$(grep -E '^(pages|page|palette) ' <<<"$out")
    [ "$screen" = "$start_screen" ] || fail "another user's file was taken over:"$'\n'"$out"
    [ ! -e "$shared/chain555.tmp" ] || fail "another user's hand-over file was not deleted"
    echo "ok: another user's hand-over file restores nothing and is deleted"
fi
echo "chain_processes: all checks passed"

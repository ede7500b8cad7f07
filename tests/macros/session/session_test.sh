#!/usr/bin/env bash
# Session restore with the macro library under kovrun: a clean exit keeps the open windows
# (files, cursors, the current one last) and a start without files reopens them; with /SESSION=0
# nothing is kept; with /KEEP=1 closing asks nothing and unsaved buffers come back through their
# recovery files; files on the command line are opened instead of the session.
# Arguments: kovrun kovc macro-home source-dir
set -u
kovrun=$1 kovc=$2 built=$3 src=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/MAC" "$work/cfg"
cp "$built/MAC/KOV.MCL" "$built/MAC/KOVPROC.MAC" "$built/MAC/KOVLOGO.MAC" "$work/home/MAC/"
cp "$src/show.s" "$work/SHOW.S"
(cd "$work" && "$kovc" -W SHOW.S >/dev/null && mv SHOW.MAC home/MAC/) || { echo "kovc failed"; exit 1; }
cd "$work"
export KOV_CFG_DIR=$work/cfg
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run ARGS...: one editor session as the editor starts it; its output in out.txt.
run() {
    timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc "$@" >out.txt 2>err.txt ||
        fail "kovrun $*: status $?: $(cat err.txt)"
}
# expect TEXT: the output of the last session is TEXT.
expect() {
    [ "$(cat out.txt)" = "$1" ] || fail "$2: got: $(cat out.txt)"
}
fresh() {
    printf 'a1\na2\na3\n' >a.txt
    printf 'b1\nb2\n' >b.txt
    rm -rf home/SESSION.KOV cfg/RECOVER
}

# A clean exit keeps the windows; the next start without files reopens them, the cursors where
# they were and the window in front last.
fresh
run --run KOV^KOV_BEGIN --run 'KOV^OPEN /F=b.txt' --keys '<Down><Right>' \
    --run 'KOV^OPEN /F=a.txt' --keys '<Down><Down><End>' --run KOV^EXIT
run --run KOV^KOV_BEGIN --run SHOW
expect $'window b.txt 2 2 0 b2\nwindow a.txt 3 3 0 a3\ncurrent a.txt' "reopened session"

# Files named on the command line are opened instead (kovrun has opened them before the start-up
# macros, which find them open).
run --run KOV^KOV_BEGIN --run SHOW b.txt
expect "$work/b.txt is already open."$'\nwindow b.txt 1 1 0 b1\ncurrent b.txt' \
    "command line over the session"

# Turned off: nothing is kept, nothing reopened.
fresh
printf '/SESSION=0\r\n' >home/OPTIONS.KOV
run --run KOV^KOV_BEGIN --run 'KOV^OPEN /F=a.txt' --run KOV^EXIT
[ ! -e home/SESSION.KOV ] || fail "a session was kept with /SESSION=0"
run --run KOV^KOV_BEGIN --run SHOW
expect $'window ?No-File? 1 1 0 \ncurrent ?No-File?' "no session with /SESSION=0"

# Keep unsaved: closing asks nothing, the files on disk stay as they were, and the next start
# gets the unsaved buffers back (a file's and a new one's) besides the session's windows.
fresh
printf '/KEEP=1\r\n' >home/OPTIONS.KOV
run --run KOV^KOV_BEGIN --run 'KOV^OPEN /F=a.txt' --keys 'typed ' --run 'KOV^OPEN /F=b.txt' \
    --run KOV^NEW_FILE --keys 'new text' --run KOV^EXIT
[ -z "$(cat out.txt)" ] || fail "closing with /KEEP=1 asked or saved: $(cat out.txt)"
[ "$(cat a.txt)" = $'a1\na2\na3' ] || fail "a.txt was written: $(cat a.txt)"
[ "$(ls cfg/RECOVER | grep -c '\.REC$')" = 2 ] || fail "recovery files kept: $(ls cfg/RECOVER)"
run --recover --run KOV^KOV_BEGIN --run SHOW
grep -q '^window ?No-File? 1 9 1 new text$' out.txt || fail "new buffer: $(cat out.txt)"
grep -q '^window a.txt 1 7 1 typed a1$' out.txt || fail "unsaved a.txt: $(cat out.txt)"
grep -q '^window b.txt 1 1 0 b1$' out.txt || fail "session's b.txt: $(cat out.txt)"
[ "$(grep -c '^window a.txt' out.txt)" = 1 ] || fail "a.txt opened twice: $(cat out.txt)"

exit $failures

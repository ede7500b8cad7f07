#!/usr/bin/env bash
# typed_session_test.sh BIN-DIR KOVC-EXE MACRO-SOURCES WORK-DIR
# Starts KOVARA.EXE on a file on the test's Xvfb display, types into it with X key events,
# saves with F2 and compares the file byte for byte; then a second KOVARA.EXE hands a second
# file over, which is typed into and saved in the first editor. Screenshots of both steps stay
# in WORK-DIR.
set -u
bin=$1 kovc=$2 sources=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
. "$here/editor_session.sh"
need_tools xdotool

prepare_session || exit 1

start_display || exit 1

printf 'first line\nsecond line\n' >"$work/one.txt"
printf 'other file\n' >"$work/two.txt"

start_editor "$work/one.txt" || exit 1

xdotool windowfocus "$window"
sleep 0.3
xdotool type --delay 20 'Typed: '
xdotool key End Down Home
xdotool type --delay 20 '> '
xdotool key ctrl+End Return
xdotool type --delay 20 'last, with <angle> & "quotes"'
xdotool key F2
printf 'Typed: first line\n> second line\nlast, with <angle> & "quotes"\n' >"$work/one.expected"
wait_for "$work/one.txt" "$work/one.expected" || fail "one.txt: $(od -c "$work/one.txt" | head -5)"
shot typed

# A second launcher hands its file over and ends; the running editor opens it.
KOV_WINE_TIMEOUT=30 "$wine_run" "$work/KOVARA.EXE" "$(winpath "$work/two.txt")"
rc=$?
[ "$rc" = 0 ] || fail "second launcher exit code $rc"
[ "$(xdotool search --name '^Kovara( - \[.*\])?$' | wc -l)" = 1 ] || fail "a second editor window appeared"
sleep 1
xdotool windowfocus "$window"
xdotool type --delay 20 'handed over: '
xdotool key F2
printf 'handed over: other file\n' >"$work/two.expected"
wait_for "$work/two.txt" "$work/two.expected" || fail "two.txt: $(od -c "$work/two.txt" | head -5)"
cmp -s "$work/one.txt" "$work/one.expected" || fail "one.txt changed by the hand-over"
shot handed_over

# Both files are saved, so closing is allowed.
xdotool windowfocus "$window" key alt+F4
wait_editor_end || fail "the editor did not close"
[ "$status" = 0 ] && echo "typed session passed"
exit $status

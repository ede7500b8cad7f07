#!/usr/bin/env bash
# missing_macros_session_test.sh BIN-DIR KOVC-EXE MACRO-SOURCES WORK-DIR
# KOVARA.EXE started as a user would, without any compiled macros beside it: the editor opens,
# a message box names what is missing (a screenshot of it stays in WORK-DIR as
# missing_macros.png), Enter answers it, the editor stays up and Alt+F4 still closes it.
set -u
bin=$1 kovc=$2 sources=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
. "$here/editor_session.sh"
need_tools xdotool

prepare_session || exit 1
rm -rf "$work/MAC"
start_display || exit 1
printf 'text\n' >"$work/one.txt"

start_editor "$work/one.txt" || exit 1
# The frame and the box share the caption: the box is the second window of that name.
for _ in $(seq 1 50); do
    [ "$(xdotool search --name '^Kovara$' 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.2
done
[ "$(xdotool search --name '^Kovara$' | wc -l)" -ge 2 ] || fail "no message box"
sleep 1
box=$(xdotool search --name '^Kovara$' 2>/dev/null | grep -vx "$window" | head -n 1)
[ -n "$box" ] && shot_window "$box" missing_macros
xdotool key Return
sleep 1
kill -0 "$editor" 2>/dev/null || fail "the editor ended after the box"
[ "$(xdotool search --name '^Kovara$' | wc -l)" = 1 ] || fail "the box is still there"
xdotool windowfocus "$window" key alt+F4
wait_editor_end || fail "the editor did not close"
[ "$status" = 0 ] && echo "missing macros session passed"
exit $status

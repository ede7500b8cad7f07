#!/usr/bin/env bash
# clipboard_session_test.sh BIN-DIR KOVC-EXE MACRO-SOURCES WORK-DIR
# KOVARA.EXE on the test's Xvfb display exchanges text with the X clipboard: a line block
# marked with F6 / F7 and copied with Ctrl+C is read with xclip; text that xclip puts on the
# clipboard is pasted with Ctrl+V and saved; one Ctrl+Z takes the paste back. The clipboard and
# the files are compared byte for byte. A screenshot of the pasted text stays in WORK-DIR.
set -u
bin=$1 kovc=$2 sources=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
. "$here/editor_session.sh"
need_tools xdotool xclip

prepare_session || exit 1

start_display || exit 1

# A Unix file: its line breaks are LF, the clipboard's CR LF.
printf 'alpha\nbeta\tgamma  <&>\ndelta\n' >"$work/one.txt"
cp "$work/one.txt" "$work/one.original"
start_editor "$work/one.txt" || exit 1
xdotool windowfocus "$window"
sleep 0.3

# The three lines as a line block onto the clipboard; X clients read them with LF line ends.
xdotool key F6 Down Down F7 ctrl+c
printf 'alpha\nbeta\tgamma  <&>\ndelta\n' >"$work/copied.expected"
copied=0
for _ in $(seq 1 25); do
    xclip -o -selection clipboard >"$work/copied.bin" 2>/dev/null
    cmp -s "$work/copied.bin" "$work/copied.expected" && { copied=1; break; }
    sleep 0.2
done
[ $copied = 1 ] || fail "copied: $(od -c "$work/copied.bin" | head -5)"

# Text with CR LF, a lone LF and no final line end, owned by xclip, pasted at the top.
printf 'pasted one\r\npasted two\nend of paste ' >"$work/paste.bin"
xclip -quiet -i -selection clipboard <"$work/paste.bin" >/dev/null 2>&1 &
xclip_pid=$!
sleep 0.5
xdotool windowfocus "$window"
xdotool key ctrl+Home ctrl+v
sleep 0.3
shot pasted
xdotool key F2
printf 'pasted one\npasted two\nend of paste alpha\nbeta\tgamma  <&>\ndelta\n' >"$work/one.expected"
wait_for "$work/one.txt" "$work/one.expected" || fail "pasted: $(od -c "$work/one.txt" | head -8)"

# One undo takes the whole paste back.
xdotool key ctrl+z F2
wait_for "$work/one.txt" "$work/one.original" || fail "undone: $(od -c "$work/one.txt" | head -8)"
kill "$xclip_pid" 2>/dev/null
wait "$xclip_pid" 2>/dev/null

xdotool windowfocus "$window" key alt+F4
wait_editor_end || fail "the editor did not close"
[ "$status" = 0 ] && echo "clipboard session passed"
exit $status

#!/usr/bin/env bash
# keymac_editor_test.sh BIN-DIR KOVC-EXE MACRO-SOURCES SESSION-DIR WORK-DIR KOVTOOLS-DLL
# A keystroke macro in KOVARA.EXE under Wine, typed with X key events: F11 (KEY_RECORD, added
# to the shipped key map for the test) records an edit of the first line, KEYMAC^MakeKeyMac
# stores it and binds it to F5, F5 plays it on the three lines below, F2 saves; the file is
# compared byte for byte. Screenshots while recording and after playing stay in WORK-DIR.
set -u
bin=$1 kovc=$2 sources=$3 src=$4 work=$5 kovtools=$6
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../../../..
. "$root/tests/launcher/editor_session.sh"
need_tools xdotool

rm -rf "$work"
mkdir -p "$work/MAC"
cp "$bin/KOVARA.EXE" "$bin/KOVLIB.DLL" "$work/"
# The control library gives the editor its status window, whose record field shows the state.
cp "$kovtools" "$work/KOVTOOLS.DLL"
cp "$sources/KOV.S" "$sources/SESSION.S" "$src/KEYMAC.S" "$work/MAC/"
# The shipped key map with F11 bound to KEY_RECORD.
awk '{ print } bind && /^\{$/ { print "    CMD_TO_KEY(378, KEY_RECORD, 0);"; bind = 0 }
     /^MACRO BIND$/ { bind = 1 }' "$sources/KEYS.S" >"$work/MAC/KEYS.S"
grep -q 'CMD_TO_KEY(378, KEY_RECORD, 0)' "$work/MAC/KEYS.S" || { echo "FAIL: F11 not bound"; exit 1; }
(cd "$work/MAC" && for s in KEYS KOV SESSION KEYMAC; do
    "$wine_run" "$kovc" -W "$s.S" >"$s.log" 2>&1 || { echo "kovc $s.S failed"; cat "$s.log"; exit 1; }
done) || exit 1

start_display || exit 1

printf 'alpha\nbeta\ngamma\ndelta\n' >"$work/text.txt"
printf '// alpha;\n// beta;\n// gamma;\n// delta;\n' >"$work/expected.txt"

start_editor "$work/text.txt" || exit 1

xdotool windowfocus "$window"
sleep 0.3
xdotool key F11 Home
xdotool type --delay 20 '// '
xdotool key End semicolon
shot recording
xdotool key Down F11
sleep 0.5
for _ in 1 2 3; do
    xdotool key F5
    sleep 1
done
shot played
xdotool key F2
if ! wait_for "$work/text.txt" "$work/expected.txt"; then
    echo "FAIL: saved text differs"; od -c "$work/text.txt" | head -8; status=1
fi

xdotool windowfocus "$window" key alt+F4
wait_editor_end || fail "the editor did not close"
[ "$status" = 0 ] && echo "keystroke macro session passed"
exit $status

#!/usr/bin/env bash
# A keystroke macro recorded and played in a kovrun --keys session: F11 (KEY_RECORD) records an
# edit of the first line, KEYMAC^MakeKeyMac stores it and binds it to F5, F5 plays it on the
# three lines below, F2 saves; the saved file must equal the expected text byte for byte.
# Arguments: kovrun kovc macro-home session-dir
set -u
kovrun=$1 kovc=$2 home=$3 src=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/MAC"
cp "$home/MAC/KEYS.MAC" "$work/home/MAC/"
cp "$src/KEYMAC.S" "$work/home/MAC/"
failures=0
if ! (cd "$work/home/MAC" && "$kovc" -W KEYMAC.S >"$work/kovc.log" 2>&1); then
    echo "FAIL: KEYMAC.S did not compile: $(cat "$work/kovc.log")"; exit 1
fi
cp "$src/input.txt" "$work/text.txt"
"$kovrun" --home "$work/home" "$work/text.txt" --run KEYMAC^SETUP --keys "$(cat "$src/keys.txt")" \
    >"$work/out" 2>"$work/err"
status=$?
if [ "$status" != 0 ] || [ -s "$work/err" ]; then
    echo "FAIL: kovrun status $status, stderr: $(cat "$work/err")"; failures=$((failures + 1))
fi
if [ "$(tail -n 1 "$work/out")" != "Saved $work/text.txt" ]; then
    echo "FAIL: the save key did not run: $(cat "$work/out")"; failures=$((failures + 1))
fi
if ! cmp -s "$work/text.txt" "$src/expected.txt"; then
    echo "FAIL: saved text differs"; od -c "$work/text.txt"; failures=$((failures + 1))
fi
exit $failures

#!/usr/bin/env bash
# A whole editing session typed through kovrun --keys: the key map binds cursor keys, Enter,
# Backspace, Delete, undo, redo, block keys and a save key; the saved file must equal the
# expected text byte for byte.
# Arguments: kovc kovrun session-dir
set -u
kovc=$1 kovrun=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/MAC"
cp "$src/KEYMAP.S" "$work/KEYMAP.S"
(cd "$work" && "$kovc" KEYMAP.S >/dev/null) || { echo "kovc failed"; exit 1; }
mv "$work/KEYMAP.MAC" "$work/MAC/"
cp "$src/input.txt" "$work/text.txt"
"$kovrun" --home "$work" "$work/text.txt" --load KEYMAP --run BIND --keys "$(cat "$src/keys.txt")" \
    >"$work/out" 2>"$work/err"
status=$?
failures=0
if [ "$status" != 0 ] || [ -s "$work/err" ]; then
    echo "FAIL: kovrun status $status, stderr: $(cat "$work/err")"; failures=$((failures + 1))
fi
if [ "$(tail -n 1 "$work/out")" != "saved" ]; then
    echo "FAIL: the save key did not run: $(cat "$work/out")"; failures=$((failures + 1))
fi
if ! cmp -s "$work/text.txt" "$src/expected.txt"; then
    echo "FAIL: saved text differs"; od -c "$work/text.txt"; failures=$((failures + 1))
fi
exit $failures

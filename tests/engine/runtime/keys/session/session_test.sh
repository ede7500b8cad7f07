#!/usr/bin/env bash
# A whole editing session typed through kovrun --keys with the shipped key map (macros/KEYS.S):
# cursor keys, Enter, Backspace, Delete, undo, redo, block keys and the save key; the saved file
# must equal the expected text byte for byte.
# Arguments: kovrun macro-home session-dir
set -u
kovrun=$1 home=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$src/input.txt" "$work/text.txt"
"$kovrun" --home "$home" "$work/text.txt" --run KEYS^BIND --keys "$(cat "$src/keys.txt")" \
    >"$work/out" 2>"$work/err"
status=$?
failures=0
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

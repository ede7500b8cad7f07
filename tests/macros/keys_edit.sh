#!/usr/bin/env bash
# Edits a Unix and a DOS file through the key map's EDIT macro and checks that each file is
# saved with its own line ends, its last line ended, and the old text kept as the backup.
set -eu
kovrun="$1"
home="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

check() {   # name, original bytes, expected bytes after the edit
    printf "$2" > "$1"
    "$kovrun" --home "$home" --run "KEYS^EDIT $1" --keys '<Ctrl+End><Enter>third<F2>' > out.txt
    grep -q "^Saved " out.txt || { echo "$1: no save message"; cat out.txt; exit 1; }
    printf "$3" > expected
    cmp "$1" expected || { echo "$1: saved bytes differ"; od -c "$1"; exit 1; }
    printf "$2" > original
    backup="${1%.*}.BAK"
    cmp "$backup" original || { echo "$1: backup differs"; exit 1; }
}

check unix.txt 'first\nsecond\n' 'first\nsecond\nthird\n'
check dos.txt 'first\r\nsecond\r\n' 'first\r\nsecond\r\nthird\r\n'
echo "line ends kept"

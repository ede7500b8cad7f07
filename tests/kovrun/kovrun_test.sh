#!/usr/bin/env bash
# Runs kovrun on a compiled macro file and checks its output lines and exit statuses.
# Arguments: kovc kovrun source-dir
set -u
kovc=$1 kovrun=$2 src=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/MAC"
cp "$src/hello.s" "$work/HELLO.S"
(cd "$work" && "$kovc" HELLO.S >/dev/null) || { echo "kovc failed"; exit 1; }
mv "$work/HELLO.MAC" "$work/MAC/"
failures=0
check() { # expected-status expected-stdout expected-stderr args...
    local status=$1 out=$2 err=$3
    shift 3
    "$kovrun" --home "$work" "$@" >"$work/out" 2>"$work/err"
    local got=$?
    if [ "$got" != "$status" ] || [ "$(cat "$work/out")" != "$out" ] ||
        [ "$(cat "$work/err")" != "$err" ]; then
        echo "FAIL: kovrun $*: status $got (want $status)"
        echo "  stdout: $(cat "$work/out")"; echo "  stderr: $(cat "$work/err")"
        failures=$((failures + 1))
    fi
}
check 0 "hello a b" "" --run "HELLO a b"
check 0 $'hello 1\nhello 2' "" --load HELLO --run "HELLO 1" --run "HELLO 2"
check 3 "" "MACRO ERROR #3: BAD   PC = 13   Divide by zero" --load HELLO --run BAD
check 4 "" "" --run NOSUCH
check 4 "5001" "" --run NOSUCH --load HELLO --run LEVEL
printf 'one\n' >"$work/text.txt"
check 0 "" "" "$work/text.txt" --save
# The engine's own exports are imported by the module name KOVLIB: a text scrambled and restored
# comes back whole, the scrambled form has no blank, and the instance is the module's handle.
check 0 "1 0 round trip text 1" "" --run "HELLO^SCRAMBLE round trip text"
# Files named on the command line load with their line ends detected: a Unix file is two lines.
printf 'one\ntwo' >"$work/unix.txt"
check 0 "2 two" "" "$work/unix.txt" --load HELLO --run LINES
# Keys: assigned ones act, unassigned characters are typed, options act in the order given.
printf 'one\n' >"$work/typed.txt"
check 0 $'hello key F5\nhello char Esc' "" "$work/typed.txt" --keys "x<F5>" --load HELLO \
    --run BIND --keys "ab<F5><Esc><<<Shift+C>" --save
if [ "$(cat "$work/typed.txt")" != "xab<Cone" ]; then
    echo "FAIL: typed text: $(cat "$work/typed.txt")"; failures=$((failures + 1))
fi
# A macro still waiting for a key when the typed keys run out is broken off.
check 3 "got 122" \
    "MACRO ERROR #1000: WAIT   PC = 18   Ctrl-Break was hit.  Do you wish to abort this macro (unexpected results could occur)?" \
    --load HELLO --run BIND --keys "<F6>z"
# Recovery: a foreign file in the recovery directory is reported and skipped, and the run goes on;
# a clean end leaves no recovery file of its own behind.
mkdir -p "$work/cfg/RECOVER"
printf 'not a recovery file\n' >"$work/cfg/RECOVER/KOV999999_1.REC"
export KOV_CFG_DIR="$work/cfg"
check 0 $'idle 1\nhello a' "Recovery: KOV999999_1.REC: not a recovery file; skipped" \
    --recover --keys "typed" --idle --load HELLO --run "HELLO a"
if [ "$(ls "$work/cfg/RECOVER")" != "KOV999999_1.REC" ]; then
    echo "FAIL: recovery directory: $(ls "$work/cfg/RECOVER")"; failures=$((failures + 1))
fi
unset KOV_CFG_DIR
"$kovrun" --keys "<NoSuchKey>" >/dev/null 2>"$work/err"
if [ $? != 2 ] || ! grep -q 'unknown key name <NoSuchKey>' "$work/err"; then
    echo "FAIL: unknown key name"; failures=$((failures + 1))
fi
"$kovrun" --nonsense >/dev/null 2>"$work/err"
if [ $? != 2 ] || ! grep -q '^usage: kovrun' "$work/err"; then
    echo "FAIL: usage error"; failures=$((failures + 1))
fi
exit $failures

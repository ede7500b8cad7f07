#!/usr/bin/env bash
# Every macro command line the engine runs by its fixed name, run through kovrun with the macro
# library and KovProc loaded: each must be found (no error 5001, kovrun's status 4), must run
# without an error box, and, where its effect shows headless, must have it.
# Arguments: kovrun macro-home kovc shuttle
set -u
kovrun=$1 built=$2 kovc=$3 shuttle=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/MAC"
cp "$built/MAC/KOV.MCL" "$built/MAC/KOVPROC.MAC" "$built/MAC/KOVLOGO.MAC" "$work/home/MAC/"
# TOUCH^TOUCH /F=file/T=text: another program writing a file during a session.
cp "$(dirname "$0")/TOUCH.S" "$work/home/MAC/"
(cd "$work/home/MAC" && "$kovc" -W TOUCH.S >/dev/null) || { echo "TOUCH.S did not compile"; exit 1; }
cd "$work"
failures=0

fail() {
    echo "FAIL $1: $2"
    failures=$((failures + 1))
}

# names LINE [EXPECTED-OUTPUT-PATTERN]: runs the line in a window holding a.txt.
names() {
    printf 'alpha beta\n' >a.txt
    timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc a.txt --run "$1" >out.txt 2>err.txt
    local status=$?
    if [ "$status" != 0 ] || [ -s err.txt ]; then
        fail "$1" "status $status: $(cat err.txt)"
    elif [ -n "${2:-}" ] && ! grep -q -- "$2" out.txt; then
        fail "$1" "no '$2' in: $(cat out.txt)"
    fi
}

names 'KOVLOGO /M=0'
names 'KOVLOGO /M=1' 'Kovara'
names 'KOV^KOV_BEGIN' 'a.txt is already open'
names 'UpdateToolboxes'
names 'KovActivate'
names 'KOERROR'
names 'PARMLOAD /M=1' 'a.txt is already open'
names 'ProcDragDrop'
names 'MOUSE^STATOP /T=11' 'Overtype'
names 'KOVHELP^KOVHELP_CONTEXT' 'Ctrl+F find'
names 'QUICKLOAD /F=0' 'No such recent file'
names 'WINDOW^WINOP /T=15'
names 'Window^WinOp /T=1'
names 'Window^WinOp /T=8'
names 'Window^WinOp /T=10'
names 'Window^WinOp /T=11'
names 'STAT^STATOP /T=33' 'a.txt: line 1, column 1, Unix line ends'
names 'FINDWIN /NM=1'
names 'TEXT^NEXT_PARAGRAPH'
names 'PRINT^TRANSHF'
names 'MOUSE^MouseRClick' 'Ctrl+V paste'
names 'MOUSE^MouseDblClick'
names 'KODEBUG /B=0/N=MAIN/FN=TEST.MAC' 'Debugging MAIN of TEST.MAC'
names 'KODEBUG /B=1'
names 'KODEBUG /B=2'
names 'KODEBUG /B=3'
names 'KeyMac^MakeKeyMac' 'Ctrl+Shift+P plays it'
names 'EXIT'

# session NAME EXPECTED-A EXPECTED-B ARGS...: a.txt and b.txt open in two windows (b current
# after the start), kovrun's arguments follow; both files are compared afterwards.
session() {
    local name=$1 wantA=$2 wantB=$3
    shift 3
    printf 'alpha beta\n\npara two\n' >a.txt
    printf 'bee\n' >b.txt
    timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc a.txt b.txt \
        --run KOV^KOV_BEGIN "$@" >out.txt 2>err.txt
    local status=$?
    printf "$wantA" >wantA.txt
    printf "$wantB" >wantB.txt
    if [ "$status" != 0 ] || [ -s err.txt ]; then
        fail "$name" "status $status: $(cat err.txt)"
    elif ! cmp -s a.txt wantA.txt || ! cmp -s b.txt wantB.txt; then
        fail "$name" "files differ: $(od -c a.txt) $(od -c b.txt)"
    fi
}

# Start-up brings the last file of the command line to the front; FINDWIN selects the other.
session front 'alpha beta\n\npara two\n' 'Xbee\n' --keys 'X<Ctrl+S>'
session findwin 'Xalpha beta\n\npara two\n' 'bee\n' --run 'FINDWIN /NM=1' --keys 'X<Ctrl+S>'
# The next paragraph starts on its first line.
session next_paragraph 'alpha beta\n\nXpara two\n' 'bee\n' --run 'FINDWIN /NM=1' \
    --run TEXT^NEXT_PARAGRAPH --keys 'X<Ctrl+S>'
# A double click marks the word under the cursor; Ctrl+C copies it.
session double_click 'alpha beta\n\npara twobeta\n' 'bee\n' --run 'FINDWIN /NM=1' \
    --keys '<Right><Right><Right><Right><Right><Right><Right>' --run MOUSE^MouseDblClick \
    --keys '<Ctrl+C><Ctrl+End><Ctrl+V><Ctrl+S>'
# Closing saves each changed file (headless nobody can answer the question, so nothing is
# lost) and ends the editor.
session exit_saves 'alpha beta\n\npara two\nend\n' 'bee!\n' --keys '<End>!' \
    --run 'FINDWIN /NM=1' --keys '<Ctrl+End><Enter>end' --run EXIT
grep -q 'Save changes to .*a.txt' out.txt || fail exit_saves "no question: $(cat out.txt)"

# Ctrl+F6 and Ctrl+Shift+F6 go round the windows (b.txt is current after the start).
session next_window 'Xalpha beta\n\npara two\n' 'bee\n' --keys '<Ctrl+F6>X<Ctrl+S>'
session previous_window 'alpha beta\n\npara two\n' 'Ybee\n' \
    --keys '<Ctrl+F6><Ctrl+Shift+F6>Y<Ctrl+S>'
# A file changed by another program is loaded again when the editor is activated (headless the
# question is answered Yes); one that did not change is left alone.
session reload 'alpha beta\n\npara two\n' 'Zchanged\n' --run 'TOUCH^TOUCH /F=b.txt/T=changed' \
    --run KovActivate --keys 'Z<Ctrl+S>'
grep -q 'Loaded again: .*b.txt' out.txt || fail reload "no reload message: $(cat out.txt)"
session no_reload 'alpha beta\n\npara two\n' 'Zbee\n' --run KovActivate --keys 'Z<Ctrl+S>'
# Window > Close All asks about each changed file (headless: saved) and closes every window.
session close_all 'alpha beta\n\npara two\n!\n' 'bee\n!\n' --keys '<Ctrl+End><Enter>!' \
    --run 'FINDWIN /NM=1' --keys '<Ctrl+End><Enter>!' --run KOV^CLOSE_ALL
# Files dropped on the frame: headless there is no drop handle, and nothing happens.
session no_drop 'alpha beta\n\npara two\n' 'Xbee\n' --run ProcDragDrop --keys 'X<Ctrl+S>'

# Macro > Compile Current Macro Source: an error puts the cursor on its line (the X typed there)
# with the compiler's text on the message line; a good source is compiled and loaded, so that
# its macro runs at once.
cp "$kovc" home/kovc
printf 'MACRO_FILE BAD;\nMACRO B\n{\n    INT text;\n}\n' >bad.S
timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc --run KOV^KOV_BEGIN \
    --run 'KOV^OPEN /F=bad.S' --run TOOLS^TL_COMPILE --keys 'X<Ctrl+S>' >out.txt 2>err.txt
grep -q 'ERROR 36: Attempt to define reserved word' out.txt || fail compile_error "$(cat out.txt)"
[ "$(grep -n X bad.S | cut -d: -f1)" = 4 ] || fail compile_error_line "$(cat bad.S)"
printf "MACRO_FILE GOOD;\nMACRO G\n{\n    MAKE_MESSAGE('G ran');\n}\n" >good.S
timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc --run KOV^KOV_BEGIN \
    --run 'KOV^OPEN /F=good.S' --run TOOLS^TL_COMPILE --run 'G' >out.txt 2>err.txt
grep -q 'Compiled and loaded' out.txt && grep -q '^G ran' out.txt || fail compile_good "$(cat out.txt)"

# Tools > Run Command through the command runner: the output window shows what the command
# wrote and its exit code; F4 on "a.txt:2: here" opens a.txt at line 2.
cp "$shuttle" home/shuttle
session run_command 'alpha beta\nX\npara two\n' 'bee\n' \
    --run 'TOOLS^TL_COMMAND /C=//bin//echo a.txt:2: here' --keys '<F4>X<Ctrl+S>'
grep -q 'exit code 0' out.txt || fail run_command "no exit code: $(cat out.txt)"

exit $failures

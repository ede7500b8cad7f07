#!/usr/bin/env bash
# menu_session_test.sh BIN-DIR KOVC-EXE MACRO-SOURCES WORK-DIR
# The editor with the whole macro library on the test's Xvfb display, driven by X key and mouse
# events: two files from the command line open maximised; the menus are used with Alt keys
# (File > Save, Search > Go to Line, Edit > Copy and To Upper Case, Tools > Run Command,
# File > Exit), File > Print prints a page with its header and footer, the Replace and Find dialogs replace all and find, a macro source is compiled
# and its error found, a command's "file(line)" output is followed with F4, a block is
# marked by dragging the mouse and a word by a double click, the context menu of a right click
# pastes, Ctrl+F6 changes windows, and closing with a changed file answers its question with
# Yes. Both files are compared byte for byte; screenshots of the main states stay in WORK-DIR.
set -u
bin=$1 kovc=$2 sources=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../../..
. "$root/tests/launcher/editor_session.sh"
need_tools xdotool

rm -rf "$work"
mkdir -p "$work/MAC"
cp "$bin/KOVARA.EXE" "$bin/KOVLIB.DLL" "$work/"
cp "$kovc" "$work/KOVC.EXE"
for dll in KOVTOOLS.DLL KOVBMP.DLL SHUTTLE.EXE; do
    found=$(find "$bin/.." -name "$dll" -print -quit)
    [ -n "$found" ] || { echo "no $dll under $bin/.."; exit 1; }
    cp "$found" "$work/"
done
cp "$sources"/*.S "$work/MAC/"
# The library as the build makes it, by the Windows compiler: every source compiled, then all
# but the engine's own files merged into KOV.MCL.
(
    cd "$work/MAC" || exit 1
    {
        echo "[COMPILE]"
        for s in *.S; do echo "$s"; done
        echo "[MERGE]"
        echo "KOV.MCL"
        for s in *.S; do
            case ${s%.S} in DEMO | KOVLOGO | KOVPROC) ;; *) echo "${s%.S}.MAC" ;; esac
        done
    } >KOV.LST
    "$wine_run" "$kovc" -W -OKOVC.LOG -L KOV.LST >/dev/null 2>&1
    grep -q "ERROR" KOVC.LOG && { echo "kovc failed"; cat KOVC.LOG; exit 1; }
    [ -f KOV.MCL ] && [ -f KOVPROC.MAC ] || { echo "no KOV.MCL"; cat KOVC.LOG; exit 1; }
) || exit 1

start_display || exit 1
# The editor's folder is the work folder: a print job to the test printer's FILE: port lands
# there.
cd "$work" || exit 1

printf 'alpha\nbeta\ngamma\n' >"$work/one.txt"
printf 'int x;\n' >"$work/two.c"

start_editor "$work/one.txt" "$work/two.c" || exit 1
xdotool windowfocus "$window"
sleep 0.5
# The last file of the command line is in front, maximised: the frame's caption names it.
case "$(xdotool getwindowname "$window")" in
*two.c*) ;;
*) fail "caption: $(xdotool getwindowname "$window")" ;;
esac
shot_menus start

# A screenshot with the open menus and message boxes in it (Wine's popup windows are not in the
# root window's dump, so each is dumped and laid over it, the lowest first).
shot_menus() {
    local args=() id geometry
    xwd -silent -root >"$work/screen.xwd"
    while read -r id geometry; do
        [ "$(xwininfo -id "$id" | awk '/Map State/{print $3}')" = IsViewable ] || continue
        xwd -silent -id "$id" >"$work/$id.xwd" || continue
        args+=("$work/$id.xwd" $(echo "$geometry" | awk -F'[x+]' '{print $3, $4}'))
    done < <(xwininfo -root -children | awk -v frame="$(printf '0x%x' "$window")" \
        '/"kovara.exe"/ && $1 != frame {print $1, $(NF-1)}' | tac)
    python3 "$here/menu_shot.py" "$root/scripts/xwd2png" "$work/screen.xwd" "$work/$1.png" 960 768 \
        "${args[@]}"
    rm -f "$work"/*.xwd
}

# Text rows and columns of the maximised window, in the frame's coordinates: the first row's
# middle and the first column's left edge, and one cell.
row1=78 col1=17 cell=8 rowh=17
at() { # column row: the middle of that character cell
    echo $((col1 + ($1 - 1) * cell + cell / 2)) $((row1 + ($2 - 1) * rowh))
}

# two.c: a typed character, File > Save.
xdotool type --delay 30 'y'
xdotool key alt+f
sleep 1
shot_menus file_menu
xdotool key s
printf 'yint x;\n' >"$work/two.expected"
wait_for "$work/two.c" "$work/two.expected" || fail "two.c: $(od -c "$work/two.c" | head -3)"

# File > Print (Ctrl+P) through the print dialog: the page has the file name and the date at
# the top and "Page 1 of 1" at the bottom.
rm -f "$work/FILE:"
xdotool key ctrl+p
[ -n "$(wait_window '^Print$' 25)" ] || fail "no Print dialog"
sleep 0.5
shot_menus print_dialog
xdotool key Return
for _ in $(seq 1 50); do
    [ -s "$work/FILE:" ] && break
    sleep 0.2
done
sleep 1
if command -v ps2ascii >/dev/null; then
    printed=$(ps2ascii "$work/FILE:" 2>/dev/null)
    grep -q 'two.c' <<<"$printed" && grep -q 'Page 1 of 1' <<<"$printed" && grep -q 'yint x;' <<<"$printed" ||
        fail "printed page: $printed"
fi

# The Replace dialog (Ctrl+H) replaces every "x" from the cursor on; the Find dialog (Ctrl+F)
# finds "zz", where a typed "=" goes; Ctrl+S saves.
xdotool key ctrl+h
[ -n "$(wait_window '^Replace$' 25)" ] || fail "no Replace dialog"
xdotool type --delay 30 'x'
xdotool key Tab
xdotool type --delay 30 'zz'
sleep 0.3
shot_menus replace_dialog
xdotool key alt+a
sleep 0.5
xdotool key ctrl+Home ctrl+f
[ -n "$(wait_window '^Find$' 25)" ] || fail "no Find dialog"
xdotool type --delay 30 'zz'
sleep 0.3
shot_menus find_dialog
xdotool key Return
sleep 0.5
xdotool type --delay 30 '='
xdotool key ctrl+s
printf 'yint =zz;\n' >"$work/two.expected"
wait_for "$work/two.c" "$work/two.expected" || fail "two.c after the dialogs: $(od -c "$work/two.c" | head -3)"

# one.txt (Ctrl+F6): the mouse marks "beta" by dragging; Edit > Copy.
xdotool key ctrl+F6
sleep 0.3
read -r x y <<<"$(at 1 2)"
xdotool mousemove --window "$window" $((x - cell / 2 + 1)) "$y" mousedown 1
sleep 0.2
read -r x y <<<"$(at 5 2)"
xdotool mousemove --window "$window" $((x - cell / 2 + 1)) "$y"
sleep 0.2
xdotool mouseup 1
sleep 0.3
xdotool key alt+e
sleep 1
shot_menus edit_menu
xdotool key c
sleep 0.2

# Search > Go to Line 3 (its dialog), typed text; at a new last line the context menu pastes.
xdotool key alt+s g
[ -n "$(wait_window '^Go to Line$' 25)" ] || fail "no Go to Line dialog"
xdotool type --delay 30 '3'
xdotool key Return
xdotool type --delay 30 '> '
xdotool key ctrl+End Return
read -r x y <<<"$(at 3 4)"
xdotool mousemove --window "$window" "$x" "$y" click 3
sleep 1
shot_menus context_menu
xdotool key p
sleep 0.3

# A double click marks "alpha"; Edit > To Upper Case.
read -r x y <<<"$(at 3 1)"
xdotool mousemove --window "$window" "$x" "$y" click --repeat 2 --delay 80 1
sleep 0.3
xdotool key alt+e o
sleep 0.3
shot_menus edited

# A macro source opened with Ctrl+O (the file dialog) and compiled with Ctrl+F9: the cursor lands on the error's
# line, where a typed X goes; Ctrl+S saves it.
printf 'MACRO_FILE BAD;\nMACRO B\n{\n    INT text;\n}\n' >"$work/bad.S"
xdotool key ctrl+o
[ -n "$(wait_window '^Open$' 25)" ] || fail "no Open dialog"
sleep 0.5
xdotool type --delay 10 "$(winpath "$work/bad.S")"
shot_menus open_dialog
xdotool key Return
sleep 0.8
xdotool key ctrl+F9
sleep 3
shot_menus compiled
xdotool type --delay 30 'X'
xdotool key ctrl+s
sleep 0.5
[ "$(grep -n X "$work/bad.S" | cut -d: -f1)" = 4 ] || fail "compile error line: $(cat "$work/bad.S")"

# Tools > Run Command (its dialog) runs "echo" through the command runner into the output
# window; F4 on its "bad.S(2): note" opens bad.S at line 2, where a typed Y goes.
xdotool key alt+t r
[ -n "$(wait_window '^Run a Command$' 25)" ] || fail "no Run a Command dialog"
xdotool type --delay 10 'echo bad.S(2): note'
xdotool key Return
sleep 3
shot_menus command_output
xdotool key F4
sleep 0.5
xdotool type --delay 30 'Y'
xdotool key ctrl+s
sleep 0.5
[ "$(grep -n '^Y' "$work/bad.S" | cut -d: -f1)" = 2 ] || fail "F4 line: $(cat "$work/bad.S")"

# Options > Settings opens its dialog; Esc leaves everything as it was.
xdotool key alt+o s
[ -n "$(wait_window '^Settings$' 25)" ] || fail "no Settings dialog"
sleep 0.3
shot_menus settings_dialog
xdotool key Escape
sleep 0.3
[ -z "$(xdotool search --name '^Settings$' 2>/dev/null)" ] || fail "Esc left the Settings dialog"

# File > Exit: one.txt has changes, its question is answered Yes.
xdotool key alt+f x
question=$(wait_window '^Kovara$' 50)
if [ -n "$question" ]; then
    sleep 0.5
    shot_menus question
    xdotool windowfocus "$question" key y
else
    fail "no question about the changed file"
fi
wait_editor_end || fail "the editor did not close"
printf 'ALPHA\nbeta\n> gamma\nbeta\n' >"$work/one.expected"
cmp -s "$work/one.txt" "$work/one.expected" || fail "one.txt: $(od -c "$work/one.txt" | head -5)"
cmp -s "$work/two.c" "$work/two.expected" || fail "two.c changed after its save"
[ "$status" = 0 ] && echo "menu session passed"
exit $status

#!/usr/bin/env bash
# The editor's key map typed through kovrun with the macro library, one case a row: the file
# before, the keys (and macro command lines run between them), the file saved with Ctrl+S,
# compared byte for byte. Every session starts as the editor does (KOV^KOV_BEGIN) and opens
# its file with KOV^OPEN, so that line ends are detected as they are for the user.
# Arguments: kovrun macro-home
set -u
kovrun=$1 built=$2
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
mkdir -p "$work/home/MAC"
cp "$built/MAC/KOV.MCL" "$built/MAC/KOVPROC.MAC" "$built/MAC/KOVLOGO.MAC" "$work/home/MAC/"
cd "$work"
failures=0

# session NAME BEFORE EXPECTED STEP...: BEFORE and EXPECTED are printf formats; a STEP is keys,
# or "run:" followed by a macro command line.
session() {
    local name=$1 before=$2 expected=$3
    shift 3
    local args=() step
    for step in "$@"; do
        if [[ $step == run:* ]]; then
            args+=(--run "${step#run:}")
        else
            args+=(--keys "$step")
        fi
    done
    rm -f text.txt
    printf "$before" >text.txt
    timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc --run KOV^KOV_BEGIN \
        --run 'KOV^OPEN /F=text.txt' "${args[@]}" >out.txt 2>err.txt
    local status=$?
    printf "$expected" >expected.txt
    if [ "$status" != 0 ] || [ -s err.txt ]; then
        echo "FAIL $name: kovrun status $status: $(cat err.txt)"
        failures=$((failures + 1))
    elif ! cmp -s text.txt expected.txt; then
        echo "FAIL $name: saved bytes differ"; od -c text.txt; cat out.txt
        failures=$((failures + 1))
    fi
}

lines40=$(for i in $(seq 1 40); do printf 'line %s\\n' "$i"; done)

# Movement.
session arrows 'ab\ncd\nef\n' '2ab\n4cd1\nef3\n' '<Down><End>1<Ctrl+Home>2<Ctrl+End>3<Up><Home>4<Ctrl+S>'
session arrows_left_right 'abc\n' 'aXbYc\n' '<Right><Right><Left>X<Right>Y<Ctrl+S>'
session words 'one two three\n' 'one two YXthree\n' '<Ctrl+Right><Ctrl+Right>X<Ctrl+Left>Y<Ctrl+S>'
session pages "$lines40" "$(printf '%s' "$lines40" | sed 's/line 10\\n/Pline 10\\n/; s/line 19\\n/Qline 19\\n/')" \
    '<Page Down>P<Home><Page Down>Q<Page Up><Page Up><Ctrl+S>'

# Marking with Shift, the clipboard.
session shift_cut_paste 'hello world\n' ' worldhello\n' \
    '<Shift+Right><Shift+Right><Shift+Right><Shift+Right><Shift+Right><Ctrl+X><End><Ctrl+V><Ctrl+S>'
session shift_end_copy 'abc\n' 'abc\nabc\n' '<Shift+End><Ctrl+C><End><Enter><Ctrl+V><Ctrl+S>'
session shift_down_lines 'l1\nl2\nl3\n' 'l3\n' '<Shift+Down><Shift+Down><Ctrl+X><Ctrl+S>'
session shift_backwards 'abcdef\n' 'abcd\n' '<End><Shift+Left><Shift+Left><Delete><Ctrl+S>'
session shift_words 'one two three\n' 'three\n' '<Ctrl+Shift+Right><Ctrl+Shift+Right><BS><Ctrl+S>'
session shift_home_end_file 'a\nb\nc\n' 'a\nX\n' '<Down><Ctrl+Shift+End>X<Ctrl+S>'
session ins_del_keys 'ab\n' 'ba\n' \
    '<Shift+Right><Ctrl+Insert><End><Shift+Insert><Home><Shift+Right><Shift+Delete><Ctrl+S>'
session select_all 'a\nb\n' 'a\nba\nb\n' '<Ctrl+A><Ctrl+C><Ctrl+End><Ctrl+V><Ctrl+S>'
session paste_over_selection 'one two\n' 'one one\n' \
    '<Ctrl+Shift+Right><Ctrl+C><Home><Ctrl+Right><Shift+End><Ctrl+V><Ctrl+S>'
session plain_move_unmarks 'abc\n' 'Xbc\n' '<Shift+Right><Left><Delete>X<Ctrl+S>'

# Indenting a marked block, tabs.
session indent 'x\ny\nz\n' '    x\n    y\nz\n' '<Shift+Down><Shift+Down><Tab><Ctrl+S>'
session unindent '    x\n\ty\n  z\n' 'x\ny\nz\n' '<Shift+Down><Shift+Down><Shift+Down><Shift+Tab><Ctrl+S>'
session tab_types 'ab\n' 'a\tb\n' '<Right><Tab><Ctrl+S>'

# Deleting, undo and redo, overtype.
session delete_keys 'one two\n' 'ne X\n' '<End><Ctrl+BS>X<Home><Delete><Ctrl+S>'
session backspace_joins 'ab\ncd\n' 'abcd\n' '<Down><BS><Ctrl+S>'
session undo_redo 'abc\n' 'abc\n' '<End><Enter>x<Ctrl+Z><Ctrl+Z><Ctrl+S>'
session redo 'abc\n' 'abcX\n' '<End>X<Ctrl+Z><Ctrl+Y><Ctrl+S>'
session overtype 'abcd\n' 'XYZd\n' '<Insert>XY<Insert>Z<Delete><Ctrl+S>'

# Find, replace and go to line: through their command macros and through their keys.
session find_keys 'a b a b\n' 'a 1b a 2b\n' '<Ctrl+F>b<Enter>1<F3>2<Ctrl+S>'
session find_previous 'xa xb xc\n' 'xa 1xb xc\n' '<End><Ctrl+F>x<Enter><Shift+F3><Shift+F3>1<Ctrl+S>'
session find_macro 'one two\n' 'one >two\n' 'run:SEARCH^FIND /T=two' '><Ctrl+S>'
session find_regexp 'a1 b22 c333\n' 'a1 b22 |c333\n' 'run:SEARCH^FIND /T=[0-9][0-9][0-9]/O=1' '<Left>|<Ctrl+S>'
session replace_all_macro 'cat dog cat\ncat\n' 'cow dog cow\ncow\n' 'run:SEARCH^CHANGE /T=cat/R=cow/A=1' '<Ctrl+S>'
session replace_one_macro 'cat cat\n' 'a/b cat\n' 'run:SEARCH^CHANGE /T=cat/R=a//b' '<Ctrl+S>'
session replace_keys 'cat dog cat\n' 'cow dog cow\n' '<Ctrl+H>cat<Enter>cow<Enter><Ctrl+S>'
session goto_line 'a\nb\nc\n' 'a\nb\nXc\n' '<Ctrl+G>3<Enter>X<Ctrl+S>'
session goto_macro 'a\nb\nc\n' 'a\nXb\nc\n' 'run:SEARCH^GOTO_LN /L=2' 'X<Ctrl+S>'

# Case and brackets: a marked block or the word at the cursor; a bracket to its partner.
session upper_block 'alpha beta\n' 'ALPHA beta\n' '<Ctrl+Shift+Right><Ctrl+Shift+U><Ctrl+S>'
session lower_word 'ABC DEF\n' 'abc DEF\n' '<Right><Ctrl+U><Ctrl+S>'
session upper_lines 'ab\ncd\nef\n' 'aB\nCd\nef\n' '<Right><Shift+Down><Ctrl+Shift+U><Ctrl+S>'
session bracket_forward 'f(a(b)c)x\n' 'f(a(b)cZ)x\n' '<Right><Ctrl+]>Z<Ctrl+S>'
session bracket_backward 'f(a(b)c)x\n' 'fZ(a(b)c)x\n' '<End><Left><Left><Ctrl+]>Z<Ctrl+S>'
session bracket_lines 'if {\n  x;\n}\n' 'if {\n  x;\nZ}\n' '<End><Left><Ctrl+]>Z<Ctrl+S>'

# Menu items run by their command ids as choosing them does.
session menu_indent 'x\ny\n' '    x\ny\n' 'run:MENUS^MN_RUN /ID=1113' '<Ctrl+S>'
session menu_paste 'ab\n' 'abab\n' '<Shift+End>' 'run:MENUS^MN_RUN /ID=1104' '<End>' \
    'run:MENUS^MN_RUN /ID=1105' '<Ctrl+S>'
session menu_undo 'ab\n' 'ab\n' 'x' 'run:MENUS^MN_RUN /ID=1101' '<Ctrl+S>'

# Keystroke macros: Ctrl+Shift+R records, Ctrl+Shift+P plays.
session keystroke_macro 'a\nb\nc\n' '[a]\n[b]\n[c]\n' \
    '<Ctrl+Shift+R><Home>[<End>]<Down><Ctrl+Shift+R><Ctrl+Shift+P><Ctrl+Shift+P><Ctrl+S>'

# Line ends: a DOS file and a Unix file keep theirs, the last line's end included.
session dos_line_ends 'a\r\nb\r\n' 'a\r\nb\r\nc\r\n' '<Ctrl+End><Enter>c<Ctrl+S>'
session unix_line_ends 'a\nb' 'a\nb\nc' '<Ctrl+End><Enter>c<Ctrl+S>'

# Options and file states: OPTIONS.KOV in the program directory gives new files their line
# ends and switches backups off; a read-only file says so and is not saved over.
check() {   # name, condition command...
    local name=$1
    shift
    if ! "$@"; then
        echo "FAIL $name"; cat out.txt err.txt; failures=$((failures + 1))
    fi
}
open_new() {   # options line, keys
    printf '%s\n' "$1" >home/OPTIONS.KOV
    rm -f new.txt
    timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc --run KOV^KOV_BEGIN \
        --run 'KOV^OPEN /F=new.txt' --keys "$2" >out.txt 2>err.txt
}
open_new '/EOL=CRLF' 'a<Enter>b<Ctrl+S>'
check new_file_crlf cmp -s new.txt <(printf 'a\r\nb\r\n')
open_new '/EOL=LF' 'a<Enter>b<Ctrl+S>'
check new_file_lf cmp -s new.txt <(printf 'a\nb\n')

# The Settings dialog's command applies the options and writes them for the next start.
rm -f home/OPTIONS.KOV new.txt
timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc --run KOV^KOV_BEGIN \
    --run 'OPTIONS^OPT_SET /BAK=0/SYN=1/EOL=LF/RM=60' --run 'KOV^OPEN /F=new.txt' \
    --keys 'a<Enter>b<Ctrl+S>' >out.txt 2>err.txt
check options_written cmp -s home/OPTIONS.KOV <(printf '/EOL=LF/BAK=0/SYN=1/RM=60\n')
check options_applied cmp -s new.txt <(printf 'a\nb\n')

# View > Word Wrap with the margin at column 10: typing past it breaks the line at a blank.
printf '/RM=10\n' >home/OPTIONS.KOV
session word_wrap '\n' 'aaa bbb\nccc ddd\n' 'run:MENUS^MN_RUN /ID=1303' 'aaa bbb ccc ddd<Ctrl+S>'
# A damaged options file and recent-file list: the editor starts with the defaults.
head -c 300 /dev/urandom >home/OPTIONS.KOV
head -c 300 /dev/urandom >home/HISTORY.KOV
session damaged_settings 'a\n' 'xa\n' 'x<Ctrl+S>'
rm -f home/HISTORY.KOV

rm -f home/OPTIONS.KOV
session backup_kept 'old\n' 'new\n' '<Shift+End>new<Ctrl+S>'
check backup_kept cmp -s text.BAK <(printf 'old\n')
printf '/BAK=0\n' >home/OPTIONS.KOV
rm -f text.BAK
session no_backup 'old\n' 'new\n' '<Shift+End>new<Ctrl+S>'
check no_backup test ! -e text.BAK
rm -f home/OPTIONS.KOV

# File > Save As writes the text under the new name, which the window keeps; the old file
# stays as it was, and the new name is the newest recent file.
session save_as 'old\n' 'old\n' 'new ' 'run:KOV^SAVE_AS /F=other.txt' 'more<Ctrl+S>'
check save_as cmp -s other.txt <(printf 'new moreold\n')
check save_as_history grep -q 'other.txt$' home/HISTORY.KOV
rm -f other.txt other.BAK home/HISTORY.KOV

printf 'keep\n' >text.txt
chmod a-w text.txt
timeout 60 "$kovrun" --home "$work/home" --load KOV.MCL --load KovProc --run KOV^KOV_BEGIN \
    --run 'KOV^OPEN /F=text.txt' --keys 'x<Ctrl+S>' >out.txt 2>err.txt
check read_only_says_so grep -q 'text.txt is read-only.$' out.txt
check read_only_not_saved cmp -s text.txt <(printf 'keep\n')
chmod u+w text.txt

exit $failures

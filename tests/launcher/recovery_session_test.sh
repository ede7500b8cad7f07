#!/usr/bin/env bash
# recovery_session_test.sh BIN-DIR KOVC-EXE MACRO-SOURCES WORK-DIR
# KOVARA.EXE on the test's Xvfb display, typed into with X key events: text typed into two files
# and a new buffer survives a kill of the editor (the next start lists the recovery files and
# Recover brings all three back), and the windows of a clean exit are reopened by the next start
# without files, each with its cursor. Screenshots stay in WORK-DIR.
set -u
bin=$1 kovc=$2 sources=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$here/../..
. "$here/editor_session.sh"
need_tools xdotool
unset KOV_CFG_DIR KOV_USERS_DIR KOV_ID KOV_RECOVERY

prepare_session || exit 1

start_display || exit 1

# Starts the editor without files and waits for its frame.
start_bare() {
    start_editor
}
# Hands file $1 to the running editor, which brings its window to the front.
hand_over() {
    KOV_WINE_TIMEOUT=30 "$wine_run" "$work/KOVARA.EXE" "$(winpath "$1")" || fail "hand-over of $1"
    sleep 1
    xdotool windowfocus "$window"
    sleep 0.3
}
# Waits until the recovery folder holds $1 recovery files besides those named in $2.
wait_for_recovery_files() {
    for _ in $(seq 1 50); do
        [ "$(ls "$work/RECOVER" 2>/dev/null | grep '\.REC$' | grep -cv "^${2:-none}")" = "$1" ] &&
            return 0
        sleep 0.2
    done
    return 1
}
# Ends the editor process at once, as a crash or a kill would.
kill_editor() {
    KOV_WINE_TIMEOUT=30 "$wine_run" taskkill /F /IM KOVARA.EXE >/dev/null 2>&1
    wait "$editor" 2>/dev/null
    sleep 1
}
# Closes the editor with Alt+F4 and waits for it to end.
close_editor() {
    xdotool windowfocus "$window" key alt+F4
    wait_editor_end || { fail "the editor did not close"; kill_editor; }
}

# 1. Typed into two files and a new buffer, then killed: the recovery files are there.
printf 'first line\nsecond line\n' >"$work/one.txt"
printf 'other file\n' >"$work/two.txt"
start_editor "$work/one.txt" || exit 1
xdotool windowfocus "$window"
sleep 0.3
xdotool type --delay 20 'alpha '
hand_over "$work/two.txt"
xdotool type --delay 20 'beta '
xdotool key ctrl+n
sleep 0.5
xdotool type --delay 20 'gamma, never saved'
wait_for_recovery_files 3 || fail "three recovery files were not written: $(ls "$work/RECOVER")"
shot before_kill
kill_editor
killed=$(ls "$work/RECOVER" | grep '\.REC$' | head -n 1 | sed 's/_.*//')
cmp -s "$work/one.txt" <(printf 'first line\nsecond line\n') || fail "one.txt was written"

# 2. The next start lists them; Recover opens all three, and the new editor keeps them.
start_bare || exit 1
dialog=""
for _ in $(seq 1 50); do
    dialog=$(xdotool search --name '^Recover unsaved changes$' 2>/dev/null | head -n 1)
    [ -n "$dialog" ] && break
    sleep 0.2
done
[ -n "$dialog" ] || fail "no recovery list at start-up"
sleep 1.5
shot_window "$dialog" recovery_list
xdotool windowfocus "$dialog" key Return
sleep 1
[ -z "$(xdotool search --name '^Recover unsaved changes$' 2>/dev/null)" ] ||
    fail "the recovery list stayed open"
wait_for_recovery_files 3 "$killed" || fail "the recovered buffers were not kept again"
recovered=$(ls "$work/RECOVER" | grep '\.REC$' | grep -v "^$killed" | sed "s|^|$work/RECOVER/|")
for text in 'alpha first line' 'beta other file' 'gamma, never saved'; do
    # shellcheck disable=SC2086
    grep -qa "$text" $recovered || fail "not recovered: $text"
done
[ -z "$(ls "$work/RECOVER" | grep "^$killed")" ] || fail "the killed editor's files are left"
shot recovered
kill_editor
rm -rf "$work/RECOVER"

# 3. A clean exit keeps the windows; the next start without files reopens them with their
# cursors, the window that was in front in front again.
printf 'first line\nsecond line\n' >"$work/one.txt"
printf 'other file\n' >"$work/two.txt"
start_editor "$work/one.txt" || exit 1
xdotool windowfocus "$window"
sleep 0.3
xdotool key Down
hand_over "$work/two.txt"
xdotool key End
sleep 0.3
close_editor
[ -f "$work/SESSION.KOV" ] || fail "no session was kept"
start_bare || exit 1
xdotool windowfocus "$window"
sleep 0.3
shot session_reopened
xdotool type --delay 20 'Z'
xdotool key F2
printf 'other fileZ\n' >"$work/two.expected"
wait_for "$work/two.txt" "$work/two.expected" || fail "two.txt: $(od -c "$work/two.txt" | head -3)"
hand_over "$work/one.txt"
xdotool type --delay 20 'Y'
xdotool key F2
printf 'first line\nYsecond line\n' >"$work/one.expected"
wait_for "$work/one.txt" "$work/one.expected" || fail "one.txt: $(od -c "$work/one.txt" | head -3)"
close_editor
[ "$status" = 0 ] && echo "recovery session passed"
exit $status

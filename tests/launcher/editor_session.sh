# Sourced by the tests that drive KOVARA.EXE on the test's Xvfb display with X events. Needs
# $root (the source tree) and $work (the session folder, holding KOVARA.EXE).
wine_run=$root/scripts/wine-run

# Skips the test (exit 77) when one of the programs named is not installed.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/setup.sh)"; exit 77; }
    done
}

# A failed check: said, and the test's status set; the test goes on.
fail() { echo "FAIL: $*"; status=1; }
status=0

# Makes $work afresh with KOVARA.EXE, KOVLIB.DLL and the start-up macros KEYS and KOV compiled
# by the Windows compiler into $work/MAC; needs $bin, $kovc and $sources.
prepare_session() {
    rm -rf "$work"
    mkdir -p "$work/MAC"
    cp "$bin/KOVARA.EXE" "$bin/KOVLIB.DLL" "$work/"
    cp "$sources/KEYS.S" "$sources/KOV.S" "$sources/SESSION.S" "$work/MAC/"
    (cd "$work/MAC" && for s in KEYS KOV SESSION; do
        "$wine_run" "$kovc" -W "$s.S" >"$s.log" 2>&1 ||
            { echo "kovc $s.S failed"; cat "$s.log"; exit 1; }
    done)
}

# Starts Wine and the display and points DISPLAY at it.
start_display() {
    "$wine_run" --start || return 1
    local state=${KOV_WINE_DIR:-$root/build/wine}
    export DISPLAY=":$(cat "$state/xvfb.display")"
}

# A Linux path as the editor sees it, on drive Z:.
winpath() { echo "Z:${1//\//\\}"; }

# Starts the editor on the files named and waits for its frame: $editor is the wine process,
# $window the frame's X window (its caption is "Kovara", or with a maximised document window
# "Kovara - [file]").
start_editor() {
    local files=() f
    for f in "$@"; do files+=("$(winpath "$f")"); done
    KOV_WINE_TIMEOUT=90 "$wine_run" "$work/KOVARA.EXE" "${files[@]}" &
    editor=$!
    window=$(wait_window '^Kovara( - \[.*\])?$' 100)
    [ -n "$window" ] || { echo "FAIL: no editor window"; kill "$editor"; return 1; }
    sleep 1
}

# Prints the first X window whose name matches the pattern $1, waiting up to $2 times 0.2 s;
# nothing when none appears.
wait_window() {
    local found=""
    for _ in $(seq 1 "$2"); do
        found=$(xdotool search --name "$1" 2>/dev/null | head -n 1)
        [ -n "$found" ] && break
        sleep 0.2
    done
    echo "$found"
}

# Waits up to 10 s for the editor ($editor) to end; returns 1 (and ends it) when it does not.
wait_editor_end() {
    local code=0
    for _ in $(seq 1 50); do
        kill -0 "$editor" 2>/dev/null || break
        sleep 0.2
    done
    if kill -0 "$editor" 2>/dev/null; then
        kill "$editor"
        code=1
    fi
    wait "$editor" 2>/dev/null
    return $code
}

# A screenshot of the editor's part of the screen, as $work/$1.png.
shot() {
    xwd -silent -root >"$work/screen.xwd" &&
        python3 "$root/scripts/xwd2png" "$work/screen.xwd" "$work/$1.png" 0 0 960 768
    rm -f "$work/screen.xwd"
}

# A screenshot of one top-level window ($1, an X window id) as $work/$2.png: dialogs and message
# boxes come out black in a capture of the whole screen here, so they are taken on their own.
shot_window() {
    xwd -silent -id "$1" >"$work/window.xwd" &&
        python3 "$root/scripts/xwd2png" "$work/window.xwd" "$work/$2.png"
    rm -f "$work/window.xwd"
}

# Waits until file $1 holds exactly the bytes of $2.
wait_for() {
    for _ in $(seq 1 50); do
        cmp -s "$1" "$2" && return 0
        sleep 0.2
    done
    return 1
}

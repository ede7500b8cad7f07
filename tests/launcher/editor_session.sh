# Sourced by the tests that drive KOVARA.EXE on the test's Xvfb display with X events. Needs
# $root (the source tree) and $work (the session folder, holding KOVARA.EXE).
wine_run=$root/scripts/wine-run

# Starts Wine and the display and points DISPLAY at it.
start_display() {
    "$wine_run" --start || return 1
    local state=${KOV_WINE_DIR:-$root/build/wine}
    export DISPLAY=":$(cat "$state/xvfb.display")"
}

# A Linux path as the editor sees it, on drive Z:.
winpath() { echo "Z:${1//\//\\}"; }

# Starts the editor on file $1 and waits for its frame: $editor is the wine process, $window
# the frame's X window.
start_editor() {
    KOV_WINE_TIMEOUT=90 "$wine_run" "$work/KOVARA.EXE" "$(winpath "$1")" &
    editor=$!
    window=""
    for _ in $(seq 1 100); do
        window=$(xdotool search --name '^Kovara$' 2>/dev/null | head -n 1)
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ] || { echo "FAIL: no editor window"; kill "$editor"; return 1; }
    sleep 1
}

# A screenshot of the editor's part of the screen, as $work/$1.png.
shot() {
    xwd -silent -root >"$work/screen.xwd" &&
        python3 "$root/scripts/xwd2png" "$work/screen.xwd" "$work/$1.png" 0 0 960 768
    rm -f "$work/screen.xwd"
}

# Waits until file $1 holds exactly the bytes of $2.
wait_for() {
    for _ in $(seq 1 50); do
        cmp -s "$1" "$2" && return 0
        sleep 0.2
    done
    return 1
}

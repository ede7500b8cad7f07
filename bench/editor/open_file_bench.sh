#!/usr/bin/env bash
# open_file_bench.sh [LINES [ROUNDS]]: KOVARA's engine and windows under Wine opening the
# text-store benchmark's file (1,000,000 lines unless told) and going to its last line with
# Ctrl+End, until the status window shows that line's number, against vim -es going to the
# last line of the same file; the rounds alternate the two. Rows give the time inside the
# editor's process, the whole process (Wine's start included) and resident memory. Needs the
# win32 build (build/win32) and vim.
set -euo pipefail
lines=${1:-1000000}
rounds=${2:-5}
root=$(cd "$(dirname "$0")/../.." && pwd)
bench=$root/build/win32/bench/editor/open_last_line.exe
wine_run=$root/scripts/wine-run
command -v vim >/dev/null || { echo "vim is not installed"; exit 1; }
[ -x "$bench" ] || { echo "build $bench first (cmake --build --preset win32)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
winpath() { echo "Z:${1//\//\\}"; }
file=$work/big.txt
"$wine_run" "$bench" --generate "$(winpath "$file")" "$lines"
bytes=$(stat -c %s "$file")
# The editor's own resident size, holding a one-line file.
printf 'x\n' >"$work/small.txt"
empty=$("$wine_run" "$bench" "$(winpath "$root/macros")" "$(winpath "$work/small.txt")" 1 |
        awk '/^working set bytes/ {print $4}')
now() { date +%s.%N; }
ours=() whole=() theirs=() set=() vimrss=()
for r in $(seq 1 "$rounds"); do
    for turn in 1 2; do
        if [ $(( (r + turn) % 2 )) = 0 ]; then
            start=$(now)
            out=$("$wine_run" "$bench" "$(winpath "$root/macros")" "$(winpath "$file")" "$lines")
            end=$(now)
            ours+=("$(echo "$out" | awk '/open-to-last-line ms/ {print $3 / 1000}')")
            set+=("$(echo "$out" | awk '/^working set bytes/ {print $4}')")
            whole+=("$(echo "$end - $start" | bc -l)")
        else
            start=$(now)
            /usr/bin/time -o "$work/rss" -f %M vim -es -u NONE -i NONE -c '$' -c 'q!' "$file" \
                >/dev/null 2>&1
            end=$(now)
            theirs+=("$(echo "$end - $start" | bc -l)")
            vimrss+=("$(cat "$work/rss")")
        fi
    done
done
# ratio rows: least time, peer's least, least and median of the per-round ratios
python3 - "$bytes" "$lines" "${ours[*]}" "${whole[*]}" "${theirs[*]}" "${set[*]}" \
    "${vimrss[*]}" "$empty" <<'PY'
import statistics, sys
bytes_, lines = int(sys.argv[1]), int(sys.argv[2])
ours, whole, theirs = ([float(x) for x in a.split()] for a in sys.argv[3:6])
working, vim_kb = [int(x) for x in sys.argv[6].split()], [int(x) for x in sys.argv[7].split()]
empty = int(sys.argv[8])
print(f"file: {lines} lines, {bytes_ / 1e6:.1f} MB; wall-clock seconds, {len(ours)} rounds")
def row(work, mine, peer):
    ratios = [a / b for a, b in zip(mine, peer)]
    print(f"ROW|editor|{work}|{min(mine):.3f}|vim -es|{min(peer):.3f}|{min(ratios):.2f}|"
          f"{statistics.median(ratios):.2f}|2")
row("open and show the last line (in the process)", ours, theirs)
row("open and show the last line (whole process, Wine's start included)", whole, theirs)
w = statistics.median(working)
v = statistics.median(vim_kb) * 1024
print(f"ROW|editor|resident memory holding the file|{w / bytes_:.2f} x the file|vim -es|"
      f"{v / bytes_:.2f} x the file|{w / v:.2f}|{w / v:.2f}|")
print(f"ROW|editor|resident memory the file adds to the editor|{(w - empty) / bytes_:.2f} x the file"
      f"|||||1.2")
PY

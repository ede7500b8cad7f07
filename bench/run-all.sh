#!/usr/bin/env bash
# Runs every benchmark of the native release build and prints their rows as one table:
# ours and the peer's least processor time, and the least and median ratio of the rounds.
# Usage: bench/run-all.sh BUILD_DIR [LINES]
set -euo pipefail
build=${1:-build/host}
lines=${2:-1000000}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
run() {
    echo "== $*" >&2
    "$@" | tee -a "$out" | grep -v '^ROW|' >&2 || echo "ROW|$1|failed to run||||||" >>"$out"
}
run "$build/bench/textstore/textstore_bench" "$lines"
run "$build/bench/search/bench_search" "$lines"
run "$build/bench/interp/interp_bench"
run "$build/bench/compile/bench_compile"
run "$build/bench/paint/paint_bench"
run "$build/bench/recovery/recovery_bench" "$lines"
echo
{
    echo "bench|work|ours s|peer|peer s|min ratio|median ratio|goal"
    grep '^ROW|' "$out" | cut -d'|' -f2-
} | column -t -s'|'

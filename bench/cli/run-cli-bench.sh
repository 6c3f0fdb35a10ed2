#!/usr/bin/env bash
# Times the printer program's command line by hand, each against its floor, as whole
# processes, alternating the two so that a busy machine weighs on both alike:
#   bench/cli/run-cli-bench.sh [BUILD_DIR]        (default: build)
# (a) ledgra --output of 500 full-score sheets on A4 at 600 dpi against pdf_floor, a minimal
#     QPdfWriter program writing the same 500 pages of the same lines: medians, spread, ratio
#     (target at most 1.2), and the file's size per page;
# (b) the same for 500 pages of --layout guitar --bars 4 (a staff and a tablature in each
#     system, 4 measures, on A4 at 600 dpi) against pdf_floor drawing the same lines: target
#     at most 1.1;
# (c) ledgra --print of 500 sheets against the spooler's floor (bench/print's
#     print_spooler_floor: the same page submitted 500 times with libcups over one
#     connection): part (a) of bench/print/run-print-bench.sh, which alternates it with the
#     floor and the window's run into a stopped queue, jobs purged before each run, and
#     reports medians of wall and processor time and their ratios (target at most 1.05).
# LEDGRA_BENCH_PDF_RUNS (15) sets the runs of (a) and (b), LEDGRA_BENCH_ROUNDS (9) the rounds
# of (c).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
ledgra=$build/ledgra/Ledgra
floor_pdf=$build/bench/cli/pdf_floor
sheets=500
pdf_runs=${LEDGRA_BENCH_PDF_RUNS:-15}

work=$(mktemp -d /tmp/ledgra-cli-bench.XXXXXX)
cleanup() {
  rm -rf "$work"
}
trap cleanup EXIT

# The command line needs no display.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

ms() { # ms COMMAND...: the command's wall-clock time in milliseconds; it must succeed
  local t0 t1
  t0=$(date +%s%N)
  "$@" >/dev/null 2>"$work/last.err" || { echo "failed: $* ($(cat "$work/last.err"))" >&2; exit 1; }
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000000 ))
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%d to %d ms", v[1], v[NR] }'; }
report() { # report NAME FILE
  echo "$1: median $(median "$2") ms ($(spread "$2"), $(wc -l <"$2") runs): $(tr '\n' ' ' <"$2")"
}
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" -v target="$3" \
  'BEGIN { printf "ratio of the medians %.3f (target <= %s)\n", a / b, target }'; }

# pdf TARGET LEDGRA_OPTIONS... -- FLOOR_OPTIONS...: alternating runs of both, reported.
pdf() {
  local target=$1; shift
  local ours=() floor=()
  while [ "$1" != -- ]; do ours+=("$1"); shift; done; shift
  floor=("$@")
  : >"$work/pdf-ledgra"; : >"$work/pdf-floor"
  for _ in $(seq "$pdf_runs"); do
    ms "$ledgra" --output "$work/ledgra.pdf" --sheets "$sheets" --paper A4 "${ours[@]}" >>"$work/pdf-ledgra"
    ms "$floor_pdf" "$work/floor.pdf" "$sheets" "${floor[@]}" >>"$work/pdf-floor"
  done
  report "ledgra --output" "$work/pdf-ledgra"
  report "pdf_floor     " "$work/pdf-floor"
  ratio "$work/pdf-ledgra" "$work/pdf-floor" "$target"
  size=$(stat -c %s "$work/ledgra.pdf")
  echo "file: $size bytes, $(( size / sheets )) bytes a page (the floor's: $(( $(stat -c %s "$work/floor.pdf") / sheets )))"
}

echo "== (a) $sheets-sheet PDF, full score on A4 at 600 dpi, lines 2 dots wide"
pdf 1.2 --

echo "== (b) $sheets-sheet PDF, --layout guitar --bars 4 on A4 at 600 dpi, lines 2 dots wide"
pdf 1.1 --layout guitar --bars 4 -- guitar

echo "== (c) ledgra --print of $sheets sheets against the spooler's floor"
# Measured with the window's run, in alternating rounds into a stopped queue: bench/print.
LEDGRA_BENCH_PARTS=a "$root/bench/print/run-print-bench.sh" "$build"

#!/usr/bin/env bash
# Times the printer program's command line by hand, each against its floor, as whole
# processes, alternating the two so that a busy machine weighs on both alike:
#   bench/cli/run-cli-bench.sh [BUILD_DIR]        (default: build)
# (a) ledgra --output of 500 full-score sheets on A4 at 600 dpi against pdf_floor, a minimal
#     QPdfWriter program writing the same 500 pages of the same lines: medians, spread, ratio
#     (target at most 1.2), and the file's size per page;
# (b) ledgra --print of 500 sheets into a private CUPS scheduler against the spooler's floor
#     (bench/print's print_spooler_floor: the same page submitted 500 times with libcups over
#     one connection): medians, spread, ratio (target at most 1.05). Each run starts with the
#     scheduler idle.
# LEDGRA_BENCH_PDF_RUNS (15) and LEDGRA_BENCH_PRINT_RUNS (5) set the runs of each.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
ledgra=$build/ledgra/Ledgra
floor_pdf=$build/bench/cli/pdf_floor
floor_print=$build/bench/print/print_spooler_floor
sheets=500
pdf_runs=${LEDGRA_BENCH_PDF_RUNS:-15}
print_runs=${LEDGRA_BENCH_PRINT_RUNS:-5}

work=$(mktemp -d /tmp/ledgra-cli-bench.XXXXXX)
cupsd_dir=$work/cupsd
cleanup() {
  "$root/platform/print/tests/private-cupsd.sh" stop "$cupsd_dir"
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

echo "== (a) $sheets-sheet PDF, full score on A4 at 600 dpi, lines 2 dots wide"
: >"$work/pdf-ledgra"; : >"$work/pdf-floor"
for _ in $(seq "$pdf_runs"); do
  ms "$ledgra" --output "$work/ledgra.pdf" --sheets "$sheets" --paper A4 >>"$work/pdf-ledgra"
  ms "$floor_pdf" "$work/floor.pdf" "$sheets" >>"$work/pdf-floor"
done
report "ledgra --output" "$work/pdf-ledgra"
report "pdf_floor     " "$work/pdf-floor"
ratio "$work/pdf-ledgra" "$work/pdf-floor" 1.2
size=$(stat -c %s "$work/ledgra.pdf")
echo "file: $size bytes, $(( size / sheets )) bytes a page (the floor's: $(( $(stat -c %s "$work/floor.pdf") / sheets )))"

echo "== (b) $sheets-sheet print run into a private scheduler, queue ledgra-600, $print_runs rounds"
# Each round starts a scheduler afresh, so that no round meets the job history of another, and
# waits for it to be idle before each run: it prints the jobs it was given in the background,
# and a run that starts while it still does competes with it. A round times a 1-sheet and a
# 500-sheet run of each, in the order ABBA; the 1-sheet runs give the start-up, which the
# difference leaves out: the run proper, sheet after sheet.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$(cat "$cupsd_dir/cupsd.pid")/stat"; }
idle() { # no job left, and the scheduler has used no processor time for half a second
  local before
  for _ in $(seq 900); do
    if [ -z "$(lpstat -o)" ]; then
      before=$(cpu_ticks); sleep 0.5
      [ "$(cpu_ticks)" = "$before" ] && return
    else
      sleep 0.2
    fi
  done
}
export CUPS_SERVER=$cupsd_dir/cups.sock
for file in ledgra1 ledgra500 floor1 floor500 ledgra-run floor-run; do : >"$work/print-$file"; done
for _ in $(seq "$print_runs"); do
  "$root/platform/print/tests/private-cupsd.sh" start "$cupsd_dir" "$root/platform/print/tests/data" >/dev/null 2>&1
  "$ledgra" --print --printer ledgra-600 2>/dev/null
  # The floor sends the very page the program sends.
  page=$(ls "$cupsd_dir"/spool/d*-001 | tail -n 1)
  idle; l1=$(ms "$ledgra" --print --printer ledgra-600)
  idle; f1=$(ms "$floor_print" ledgra-600 "$page" 1)
  idle; f500=$(ms "$floor_print" ledgra-600 "$page" "$sheets")
  idle; l500=$(ms "$ledgra" --print --printer ledgra-600 --sheets "$sheets")
  echo "$l1" >>"$work/print-ledgra1"; echo "$l500" >>"$work/print-ledgra500"
  echo "$f1" >>"$work/print-floor1"; echo "$f500" >>"$work/print-floor500"
  echo $(( l500 - l1 )) >>"$work/print-ledgra-run"; echo $(( f500 - f1 )) >>"$work/print-floor-run"
  "$root/platform/print/tests/private-cupsd.sh" stop "$cupsd_dir"
done
report "ledgra --print, 1 sheet      " "$work/print-ledgra1"
report "print_spooler_floor, 1 sheet " "$work/print-floor1"
report "ledgra --print, $sheets sheets    " "$work/print-ledgra500"
report "print_spooler_floor, $sheets     " "$work/print-floor500"
echo -n "whole processes: "; ratio "$work/print-ledgra500" "$work/print-floor500" 1.05
report "ledgra, run proper ($sheets less 1)" "$work/print-ledgra-run"
report "floor, run proper ($sheets less 1) " "$work/print-floor-run"
echo -n "run proper: "; ratio "$work/print-ledgra-run" "$work/print-floor-run" 1.05

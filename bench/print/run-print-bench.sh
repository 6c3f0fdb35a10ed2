#!/usr/bin/env bash
# Runs the print benchmarks by hand against a private CUPS scheduler of their own:
#   bench/print/run-print-bench.sh [BUILD_DIR]        (default: build)
# (a) a 500-sheet run of the printer program against the spooler's floor (the same page
#     submitted 500 times with libcups, job and document), as one ratio, measured ABBA so that a scheduler
#     slowing down with its job history weighs on both alike; peak memory of a 500-sheet run
#     against a 1-sheet run;
# (b) start-up to the first shown window against a minimal Qt main window with a menu bar, a
#     label and a button, on a virtual X display, medians of alternating runs;
# (c) the longest stall of the user-interface thread (largest gap between ticks of a 10 ms
#     timer, less 10 ms) during a 500-sheet run like (a), during the first 10 s of a Print
#     against a scheduler that never answers, and with the dialog open against schedulers that
#     answer each request in 0.3 s and in 3 s; and how long after the click the dialog was on
#     the screen in each.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
bin=$build/bench/print
sheets=500
starts=${LEDGRA_BENCH_STARTS:-30}

work=$(mktemp -d /tmp/ledgra-print-bench.XXXXXX)
cupsd_dir=$work/cupsd
cleanup() {
  "$root/platform/print/tests/private-cupsd.sh" stop "$cupsd_dir"
  rm -rf "$work"
}
trap cleanup EXIT
"$root/platform/print/tests/private-cupsd.sh" start "$cupsd_dir" "$root/platform/print/tests/data" >/dev/null
export CUPS_SERVER=$cupsd_dir/cups.sock

# Each measurement starts with the scheduler idle: it prints the jobs it was given in the
# background, and a run that starts while it still does competes with it.
idle() { for _ in $(seq 600); do [ -z "$(lpstat -o)" ] && return; sleep 0.2; done; }

field() { # field NAME LINE: the value after NAME in a "name value name value" line
  awk -v name="$1" '{ for (i = 1; i < NF; ++i) if ($i == name) print $(i + 1) }' <<<"$2"
}

echo "== (a) print run into the private scheduler, queue ledgra-600"
one=$(QT_QPA_PLATFORM=offscreen "$bin/print_run_bench" 1)
echo "$one"
# The 1-sheet run's document is the floor's ready-made page: the same PDF the program sends.
page=$(ls "$cupsd_dir"/spool/d*-001 | tail -n 1)

idle; floor1=$("$bin/print_spooler_floor" ledgra-600 "$page" "$sheets"); echo "$floor1"
jobs_before=$(ls "$cupsd_dir"/spool/d*-001 | wc -l)
idle; run1=$(QT_QPA_PLATFORM=offscreen "$bin/print_run_bench" "$sheets"); echo "$run1"
echo "documents the run left in the spool: $(( $(ls "$cupsd_dir"/spool/d*-001 | wc -l) - jobs_before ))"
idle; run2=$(QT_QPA_PLATFORM=offscreen "$bin/print_run_bench" "$sheets"); echo "$run2"
idle; floor2=$("$bin/print_spooler_floor" ledgra-600 "$page" "$sheets"); echo "$floor2"

awk -v r1="$(field ms "$run1")" -v r2="$(field ms "$run2")" \
    -v f1="$(field ms "$floor1")" -v f2="$(field ms "$floor2")" -v n="$sheets" 'BEGIN {
  printf "run %.1f ms per %d sheets, floor %.1f ms: ratio %.3f (target <= 1.05)\n",
         (r1 + r2) / 2, n, (f1 + f2) / 2, (r1 + r2) / (f1 + f2) }'
awk -v big="$(field peak_kib "$run1")" -v small="$(field peak_kib "$one")" -v n="$sheets" 'BEGIN {
  printf "peak memory: %d sheets %d KiB, 1 sheet %d KiB: ratio %.3f (target <= 1.10)\n",
         n, big, small, big / small }'

echo "== (c) longest stall of the user-interface thread (target <= 100 ms each), dialog on screen (target <= 200 ms)"
idle; stalls=$(QT_QPA_PLATFORM=offscreen "$bin/print_run_bench" "$sheets" stalls)
echo "during a $sheets-sheet run: $(field stall_ms "$stalls") ms; dialog after $(field dialog_ms "$stalls") ms"
for scheduler in "silent 10" "300 10" "3000 15"; do
  set -- $scheduler
  out=$(QT_QPA_PLATFORM=offscreen "$bin/print_dialog_stall_bench" "$1" "$2")
  echo "first $2 s of a Print, scheduler answering after ${1} ms: $(field stall_ms "$out") ms; dialog after $(field dialog_ms "$out") ms ($(field requests "$out") requests)"
done

echo "== (b) start-up to the first shown window, $starts runs each, virtual X display"
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  set -euo pipefail
  time_one() { local t0 t1; t0=$(date +%s%N); "$1" >/dev/null 2>&1; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000 )); }
  median() { sort -n | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
  : >"$2/ledgra" ; : >"$2/minimal"
  for _ in $(seq "$3"); do
    time_one "$1/startup_ledgra_bench" >>"$2/ledgra"
    time_one "$1/startup_minimal_bench" >>"$2/minimal"
  done
  l=$(median <"$2/ledgra"); m=$(median <"$2/minimal")
  awk -v l="$l" -v m="$m" "BEGIN { printf \"Ledgra %.1f ms, minimal %.1f ms (medians): ratio %.3f (target <= 1.2)\n\", l / 1000, m / 1000, l / m }"
' _ "$bin" "$work" "$starts"

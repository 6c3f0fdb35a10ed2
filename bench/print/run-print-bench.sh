#!/usr/bin/env bash
# Runs the print benchmarks by hand against a private CUPS scheduler of their own:
#   bench/print/run-print-bench.sh [BUILD_DIR]        (default: build)
# The queue ledgra-600 is stopped (cupsdisable): it accepts jobs and runs no filter, so that
# what is timed is the client and the scheduler taking jobs, not the filters printing them.
# Every job is purged (cancel -a -x) and the scheduler left to settle before each run.
# (a) rounds alternating, in an order turned each round: the spooler's floor (the page the
#     program sends, submitted 500 times with libcups), a 500-sheet run of the window
#     (print_run_bench), and ledgra --print of 500 sheets (whole processes, and with 1-sheet
#     runs of both to take the start-up out); each run's jobs are counted in the scheduler.
#     Medians of the wall time and of the client's processor time (user and system), and the
#     ratios to the floor (target at most 1.05); peak memory of a 500-sheet window run against
#     a 1-sheet run (target within 10 %);
# (c) the longest stall of the user-interface thread (largest gap between ticks of a 10 ms
#     timer, less 10 ms) during 500-sheet window runs, during the first 10 s of a Print
#     against a scheduler that never answers, and with the dialog open against schedulers that
#     answer each request in 0.3 s and in 3 s; and how long after the click the dialog was on
#     the screen in each (targets 100 ms and 200 ms);
# (d) Quit clicked after 50 sheets of a 500-sheet window run: time to the end of the event
#     loop, with the scheduler answering at once (target 1 s) and through a stand-in holding
#     back every answer 0.3 s (target 3 s);
# (b) start-up to the first shown window against a minimal Qt main window with a menu bar, a
#     label and a button, on a virtual X display, medians of alternating runs (target 1.1);
# (e) beside 1 queue, then beside 301 (a scheduler of its own): ledgra --print of 1
#     sheet to a named queue (target: 301 within 1.3x of 1), the dialog filled after the click
#     (print_dialog_fill_bench) against lpstat -e (target within 1.3x).
# LEDGRA_BENCH_PARTS picks the parts ("a c d b e"); LEDGRA_BENCH_ROUNDS (9) the rounds of (a),
# LEDGRA_BENCH_STALL_RUNS (5) the window runs of (c), LEDGRA_BENCH_QUITS (7) and
# LEDGRA_BENCH_SLOW_QUITS (3) the Quits of (d), LEDGRA_BENCH_STARTS (30) the starts of (b),
# LEDGRA_BENCH_QUEUE_ROUNDS (15) the rounds of (e).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(realpath "${1:-$root/build}")
bin=$build/bench/print
ledgra=$build/ledgra/Ledgra
sheets=500
queue=ledgra-600
parts=${LEDGRA_BENCH_PARTS:-a c d b e}
rounds=${LEDGRA_BENCH_ROUNDS:-9}
stall_runs=${LEDGRA_BENCH_STALL_RUNS:-5}
quits=${LEDGRA_BENCH_QUITS:-7}
slow_quits=${LEDGRA_BENCH_SLOW_QUITS:-3}
starts=${LEDGRA_BENCH_STARTS:-30}
queue_rounds=${LEDGRA_BENCH_QUEUE_ROUNDS:-15}

work=$(mktemp -d /tmp/ledgra-print-bench.XXXXXX)
cupsd_dir=$work/cupsd
cleanup() {
  "$root/platform/print/tests/private-cupsd.sh" stop "$cupsd_dir"
  [ ! -d "$work/queues" ] || "$root/platform/print/tests/private-cupsd.sh" stop "$work/queues"
  rm -rf "$work"
}
trap cleanup EXIT
"$root/platform/print/tests/private-cupsd.sh" start "$cupsd_dir" "$root/platform/print/tests/data" >/dev/null 2>&1
export CUPS_SERVER=$cupsd_dir/cups.sock
export QT_QPA_PLATFORM=offscreen
cupsdisable "$queue"

has() { [[ " $parts " == *" $1 "* ]]; }
field() { # field NAME LINE: the value after NAME in a "name value name value" line
  awk -v name="$1" '{ for (i = 1; i < NF; ++i) if ($i == name) print $(i + 1) }' <<<"$2"
}
median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
spread() { sort -n "$1" | awk '{ v[NR] = $1 } END { printf "%s to %s", v[1], v[NR] }'; }
ratio() { awk -v a="$(median "$1")" -v b="$(median "$2")" 'BEGIN { printf "%.3f", a / b }'; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$(cat "$cupsd_dir/cupsd.pid")/stat"; }
tick_ms=$(( 1000 / $(getconf CLK_TCK) ))
# scheduler_cpu NAME TICKS_BEFORE: the scheduler's processor time since, in ms, to $work/NAME.sched
scheduler_cpu() { echo $(( ($(cpu_ticks) - $2) * tick_ms )) >>"$work/$1.sched"; }
jobs_in_queue() { lpstat -o "$queue" | wc -l; }
# Purges every job, then waits until the scheduler has used no processor time for 0.3 s.
purge() {
  local before
  cancel -a -x
  for _ in $(seq 100); do
    before=$(cpu_ticks); sleep 0.3
    [ "$(cpu_ticks)" = "$before" ] && [ "$(jobs_in_queue)" = 0 ] && return
  done
  echo "the scheduler did not settle" >&2; exit 1
}
expect_jobs() { # expect_jobs COUNT WHAT
  local jobs; jobs=$(jobs_in_queue)
  [ "$jobs" = "$1" ] || { echo "$2 left $jobs jobs in the scheduler, not $1" >&2; exit 1; }
}
# timed NAME COUNT COMMAND...: a whole process's wall, user+system time in ms, appended to
# $work/NAME.wall and $work/NAME.cpu; the process's output in $work/out.
timed() {
  local name=$1 count=$2 t; shift 2
  purge
  local TIMEFORMAT='%3R %3U %3S' ticks; ticks=$(cpu_ticks)
  { time "$@" >"$work/out" 2>"$work/err"; } 2>"$work/time" || { echo "failed: $* ($(cat "$work/err"))" >&2; exit 1; }
  scheduler_cpu "$name" "$ticks"
  expect_jobs "$count" "$name"
  t=$(cat "$work/time")
  awk '{ printf "%.1f\n", $1 * 1000 }' <<<"$t" >>"$work/$name.wall"
  awk '{ printf "%.1f\n", ($2 + $3) * 1000 }' <<<"$t" >>"$work/$name.cpu"
}
report() { # report LABEL NAME [FLOOR]: medians of NAME's wall and processor times, ratios to FLOOR's
  printf "%-34s wall %8.1f ms (%s), cpu %7.1f ms (%s)" "$1" "$(median "$work/$2.wall")" "$(spread "$work/$2.wall")" \
    "$(median "$work/$2.cpu")" "$(spread "$work/$2.cpu")"
  [ -z "${3:-}" ] || printf "; ratio wall %s (target <= 1.05), cpu %s" "$(ratio "$work/$2.wall" "$work/$3.wall")" \
    "$(ratio "$work/$2.cpu" "$work/$3.cpu")"
  [ ! -s "$work/$2.sched" ] || printf "; scheduler's cpu %s ms" "$(median "$work/$2.sched")"
  echo
}

# The page the program sends, for the floor to send too.
"$bin/print_run_bench" 1 2>/dev/null >"$work/one"
cp "$(ls "$cupsd_dir"/spool/d*-001 | tail -n 1)" "$work/page.pdf"

if has a; then
  echo "== (a) $sheets sheets into the stopped queue $queue, $rounds rounds (times in ms)"
  floor() { # in-process times of the floor's run, and the whole process's
    timed floor-process "$1" "$bin/print_spooler_floor" "$queue" "$work/page.pdf" "$1"
    if [ "$1" = "$sheets" ]; then
      field ms "$(cat "$work/out")" >>"$work/floor.wall"; field cpu_ms "$(cat "$work/out")" >>"$work/floor.cpu"
    fi
  }
  window() {
    purge
    local ticks; ticks=$(cpu_ticks)
    "$bin/print_run_bench" "$sheets" >"$work/out" 2>"$work/err" || { echo "window run failed: $(cat "$work/err")" >&2; exit 1; }
    scheduler_cpu window "$ticks"
    expect_jobs "$sheets" "the window run"
    field ms "$(head -n 1 "$work/out")" >>"$work/window.wall"; field cpu_ms "$(head -n 1 "$work/out")" >>"$work/window.cpu"
    field peak_kib "$(head -n 1 "$work/out")" >>"$work/window.peak"
  }
  cli() { timed "cli$1" "$1" "$ledgra" --print --printer "$queue" --sheets "$1"; }
  # The floor's whole processes of 500 sheets and of 1 go to files of their own.
  floor_of() { floor "$1"; for kind in wall cpu sched; do tail -n 1 "$work/floor-process.$kind" >>"$work/floor$1.$kind"; done; }
  floor500() { floor_of "$sheets"; }
  floor1() { floor_of 1; }
  for round in $(seq "$rounds"); do
    order=(floor500 window "cli $sheets" floor1 "cli 1")
    shift_by=$(( (round - 1) % 3 ))
    order=("${order[@]:shift_by:3-shift_by}" "${order[@]:0:shift_by}" floor1 "cli 1")
    for step in "${order[@]}"; do $step; done
    echo "round $round (${order[*]// /-}): floor $(tail -n 1 "$work/floor.wall")/$(tail -n 1 "$work/floor.cpu")," \
      "window $(tail -n 1 "$work/window.wall")/$(tail -n 1 "$work/window.cpu")," \
      "--print $(tail -n 1 "$work/cli$sheets.wall")/$(tail -n 1 "$work/cli$sheets.cpu") (wall/cpu)"
  done
  # The run proper of whole processes: the 500-sheet run less the 1-sheet run of its round.
  for kind in wall cpu; do
    paste -d ' ' "$work/cli$sheets.$kind" "$work/cli1.$kind" | awk '{ printf "%.1f\n", $1 - $2 }' >"$work/cli-run.$kind"
    paste -d ' ' "$work/floor500.$kind" "$work/floor1.$kind" | awk '{ printf "%.1f\n", $1 - $2 }' >"$work/floor-run.$kind"
  done
  echo "medians (spread) of $rounds rounds; every run's jobs counted in the scheduler: 1 or $sheets each"
  report "floor, in process" floor
  report "window run, in process" window floor
  report "floor, whole process" floor500
  report "ledgra --print, whole process" "cli$sheets" floor500
  report "floor, 1 sheet, whole process" floor1
  report "ledgra --print, 1 sheet" cli1
  report "floor, run proper (500 less 1)" floor-run
  report "ledgra --print, run proper" cli-run floor-run
  awk -v big="$(median "$work/window.peak")" -v small="$(field peak_kib "$(head -n 1 "$work/one")")" -v n="$sheets" 'BEGIN {
    printf "peak memory of the window: %d sheets %d KiB, 1 sheet %d KiB: ratio %.3f (target <= 1.10)\n", n, big, small, big / small }'
fi

if has c; then
  echo "== (c) longest stall of the user-interface thread (target <= 100 ms), dialog on screen (target <= 200 ms)"
  : >"$work/stalls"
  for _ in $(seq "$stall_runs"); do
    purge
    out=$("$bin/print_run_bench" "$sheets" stalls 2>/dev/null | head -n 1)
    expect_jobs "$sheets" "the window run"
    echo "$(field stall_ms "$out")" >>"$work/stalls"
    echo "during a $sheets-sheet window run: stall $(field stall_ms "$out") ms; dialog after $(field dialog_ms "$out") ms"
  done
  echo "during $stall_runs window runs: median $(median "$work/stalls") ms, longest $(sort -n "$work/stalls" | tail -n 1) ms"
  for scheduler in "silent 10" "300 10" "3000 15"; do
    set -- $scheduler
    out=$("$bin/print_dialog_stall_bench" "$1" "$2" 2>/dev/null)
    echo "first $2 s of a Print, scheduler answering after ${1} ms: $(field stall_ms "$out") ms; dialog after $(field dialog_ms "$out") ms ($(field requests "$out") requests)"
  done
fi

if has d; then
  echo "== (d) Quit after 50 of $sheets sheets: to the end of the event loop"
  for delay in 0 300; do
    runs=$quits; target=1000
    [ "$delay" = 0 ] || { runs=$slow_quits; target=3000; }
    : >"$work/quit$delay"
    for _ in $(seq "$runs"); do
      purge
      out=$("$bin/print_quit_bench" "$sheets" 50 "$delay" 2>/dev/null)
      field quit_ms "$out" >>"$work/quit$delay"
      echo "answers after $delay ms: Quit took $(field quit_ms "$out") ms; $(jobs_in_queue) jobs kept in the queue"
    done
    echo "answers after $delay ms, $runs Quits: median $(median "$work/quit$delay") ms, longest $(sort -n "$work/quit$delay" | tail -n 1) ms (target <= $target ms)"
  done
fi

if has b; then
  echo "== (b) start-up to the first shown window, $starts runs each, virtual X display"
  unset QT_QPA_PLATFORM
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
    awk -v l="$l" -v m="$m" "BEGIN { printf \"Ledgra %.1f ms, minimal %.1f ms (medians): ratio %.3f (target <= 1.1)\n\", l / 1000, m / 1000, l / m }"
  ' _ "$bin" "$work" "$starts"
fi

if has e; then
  echo "== (e) beside 1 queue, then beside 301, $queue_rounds rounds each (times in ms)"
  # A scheduler of its own, with ledgra-600 alone, stopped (it takes jobs and prints nothing).
  queues=$work/queues
  "$root/platform/print/tests/private-cupsd.sh" start "$queues" "$root/platform/print/tests/data" >/dev/null 2>&1
  many=(env CUPS_SERVER="$queues/cups.sock" CUPS_SERVERROOT="$queues/client" QT_QPA_PLATFORM=offscreen)
  for other in ledgra-odd ledgra-plain ledgra-reject ledgra-paused ledgra-many; do "${many[@]}" lpadmin -x "$other"; done
  "${many[@]}" cupsdisable ledgra-600
  wall_ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N); awk -v n=$(( t1 - t0 )) 'BEGIN { printf "%.1f\n", n / 1e6 }'; }
  one_round() { # one_round SUFFIX: a --print of one sheet, a dialog filled, an lpstat -e
    "${many[@]}" cancel -a -x
    wall_ms "${many[@]}" "$ledgra" --print --printer "$queue" --sheets 1 >>"$work/named$1"
    "${many[@]}" "$bin/print_dialog_fill_bench" 2>/dev/null | awk '{ print $2 }' >>"$work/fill$1"
    wall_ms "${many[@]}" lpstat -e >>"$work/lpstat$1"
  }
  for round in $(seq "$queue_rounds"); do one_round 1; done
  "${many[@]}" "$bin/print_dialog_fill_bench" 2>/dev/null | awk '{ print "printers in the dialog beside 1 queue:", $4 }'
  for i in $(seq -w 1 300); do "${many[@]}" lpadmin -p "bench-$i" -v file:///dev/null -E; done
  "${many[@]}" "$bin/print_dialog_fill_bench" 2>/dev/null | awk '{ print "printers in the dialog beside 301 queues:", $4 }'
  for round in $(seq "$queue_rounds"); do one_round 301; done
  med() { median "$work/$1"; }
  echo "ledgra --print --printer $queue --sheets 1, whole process: beside 1 queue $(med named1) ms ($(spread "$work/named1")), beside 301 $(med named301) ms ($(spread "$work/named301")): ratio $(ratio "$work/named301" "$work/named1") (target <= 1.3)"
  echo "the dialog filled after the click: beside 1 queue $(med fill1) ms, beside 301 $(med fill301) ms ($(spread "$work/fill301"))"
  echo "lpstat -e, whole process: beside 1 queue $(med lpstat1) ms, beside 301 $(med lpstat301) ms ($(spread "$work/lpstat301"))"
  echo "beside 301 queues, the dialog filled against lpstat -e: ratio $(ratio "$work/fill301" "$work/lpstat301") (target <= 1.3)"
fi

#!/usr/bin/env bash
# Start-up time to the first paint of the window, the program against a minimal Qt Widgets
# program that shows one window (Qt's "Hello world" label, and an empty window), side by side
# on one virtual X server with a window manager.
# Each run ends at the first paint (a probe loaded with LD_PRELOAD ends the process there), so a
# run's wall time is its start-up time. The programs take turns; the first run of each only
# warms the caches. Usage: bench/startup/run.sh [RUNS] (default 15). Builds into build/bench.
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-15}
build=build/bench
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" xvfb x11-utils openbox

cmake --preset bench >/dev/null
cmake --build --preset bench --target pathtree minimal_window first_paint_probe >/dev/null
program=$build/app/pathtree
minimal=$build/bench/startup/minimal_window
probe=$(realpath "$build/bench/startup/libfirst_paint_probe.so")

name=startup
. tests/e2e/display.sh
start_display 1280x1024
start_window_manager

# Milliseconds from the start of a program to the end of its first paint.
time_to_first_paint() {
  local start end
  start=$EPOCHREALTIME
  LD_PRELOAD=$probe timeout 20 "$@" >/dev/null 2>&1 || fail "$* did not paint"
  end=$EPOCHREALTIME
  # Microseconds with the fraction's separator taken out, whichever the locale uses.
  echo "$(((${end//[.,]/} - ${start//[.,]/}) / 1000))"
}

median() {
  printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

time_to_first_paint "$minimal" empty >/dev/null
time_to_first_paint "$minimal" >/dev/null
time_to_first_paint "$program" >/dev/null
empty_times=()
hello_times=()
program_times=()
printf '%-7s %14s %14s %14s\n' run "empty/ms" "hello/ms" "pathtree/ms"
for run in $(seq "$runs"); do
  empty=$(time_to_first_paint "$minimal" empty)
  hello=$(time_to_first_paint "$minimal")
  program_time=$(time_to_first_paint "$program")
  empty_times+=("$empty")
  hello_times+=("$hello")
  program_times+=("$program_time")
  printf '%-7s %14s %14s %14s\n' "$run" "${empty_times[-1]}" "${hello_times[-1]}" "${program_times[-1]}"
done
empty_median=$(median "${empty_times[@]}")
hello_median=$(median "${hello_times[@]}")
program_median=$(median "${program_times[@]}")
printf '%-7s %14s %14s %14s\n' median "$empty_median" "$hello_median" "$program_median"
echo "pathtree / hello: $(ratio "$program_median" "$hello_median") (target: at most 1.30)"
echo "pathtree / empty: $(ratio "$program_median" "$empty_median") (an empty window loads no fonts)"

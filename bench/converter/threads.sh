#!/usr/bin/env bash
# The thread count, whole process, in rounds of one run of each (medians, and the first run
# apart), then peak RSS from GNU time:
# - on one CPU (taskset -c 0), every list reading and the default reading of 1e6 against the same
#   with --parallel=1: one CPU costs nothing for having threads (target: within 1.05);
# - on four CPUs (taskset -c 0-3), the default reading of 1e7 against --parallel=1 (at least 2x);
# - with BEFORE=REV, that build on one CPU beside them.
# The paths come from make_paths.py, the codes from make_codes. Builds into build/bench-converter.
# Usage: [BEFORE=REV] bench/converter/threads.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
. bench/converter/builds.sh
program=$ours
codes=$(codes_of 1000000)
large=$(codes_of 10000000)
paths=$data/paths-1000000.txt
shuffled=$data/shuffled-1000000.txt
[ -s "$shuffled" ] || python3 bench/converter/make_paths.py 1000000 "$data/found-1000000.txt" "$shuffled"
records=$data/records-1000000.txt
[ -s "$records" ] || tr '\n' '\0' <"$paths" >"$records"
labelled=$data/labelled-1000000.txt
[ -s "$labelled" ] || awk '{ print $0 "\tlabel" NR }' "$shuffled" >"$labelled"
runs=9

# name and arguments of each mode on one CPU
modes=(
  "default" "$codes"
  "-d /" "-d / $paths"
  "-d / -m" "-d / -m $paths"
  "-d / -m -s" "-d / -m -s $shuffled"
  "-d / --sort=name" "-d / --sort=name $shuffled"
  "--labels -d / -m" "--labels -d / -m $labelled"
  "-z -d /" "-z -d / $records"
)
one=()
for ((i = 0; i < ${#modes[@]}; i += 2)); do
  one+=("1 CPU: ${modes[i]}" "taskset -c 0 $program ${modes[i + 1]}"
        "1 CPU -j1: ${modes[i]}" "taskset -c 0 $program --parallel=1 ${modes[i + 1]}")
  [ -z "${before:-}" ] || one+=("1 CPU before: ${modes[i]}" "taskset -c 0 $before ${modes[i + 1]}")
done
compare "$data/threads-one.json" "$runs" "${one[@]}"
four=("4 CPUs: default 1e7" "taskset -c 0-3 $program $large" "4 CPUs -j1: default 1e7" "taskset -c 0-3 $program --parallel=1 $large")
compare "$data/threads-four.json" "$runs" "${four[@]}"

{
  for ((i = 0; i < ${#one[@]}; i += 2)); do
    # shellcheck disable=SC2086
    /usr/bin/time -f %M -o "$data/rss" ${one[i + 1]} >/dev/null
    echo "${one[i]} $(( $(cat "$data/rss") / 1024 ))"
  done
  for ((i = 0; i < ${#four[@]}; i += 2)); do
    # shellcheck disable=SC2086
    /usr/bin/time -f %M -o "$data/rss" ${four[i + 1]} >/dev/null
    echo "${four[i]} $(( $(cat "$data/rss") / 1024 ))"
  done
} >"$data/threads-rss"

PYTHONPATH=bench/converter python3 - "$data" "${modes[@]}" <<'PY'
import sys
from report import medians, peaks, target
data, modes = sys.argv[1], sys.argv[2::2]
m = medians([f"{data}/threads-{label}.json" for label in ("one", "four")], peaks(f"{data}/threads-rss"), 34)
for mode in modes:
    ratio = m[f"1 CPU: {mode}"] / m[f"1 CPU -j1: {mode}"]
    target(f"1 CPU: {mode} / --parallel=1", ratio, "<= 1.05", ratio <= 1.05)
ratio = m["4 CPUs -j1: default 1e7"] / m["4 CPUs: default 1e7"]
target("4 CPUs: --parallel=1 / default, 1e7", ratio, ">= 2", ratio >= 2)
PY

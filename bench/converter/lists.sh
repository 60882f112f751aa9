#!/usr/bin/env bash
# The options of reading a list, whole process, side by side with tree --fromfile in rounds of
# one run of each per comparison (medians, and the first run apart), then peak RSS from GNU time:
# - -d / --merge --case-sensitive on shuffled paths, against tree --fromfile on the same file;
# - --sort=version -d / on shuffled paths, against tree --fromfile -v;
# - --merge on the sorted generated codes, against the default reading of the same file.
# - -m -s -d / -c on 80,000 roots, and on 80,000 siblings under one parent, crafted against the
#   tables' hash under a known key, against random names of the same size; and, with BEFORE=REV,
#   that build on names sharing one value of the unkeyed hash it had.
# The paths come from make_paths.py (a find(1) list and the same shuffled), the codes from
# make_codes, the crafted names from make_collisions. Builds a Release converter into build/bench-converter.
# Usage: bench/converter/lists.sh [COUNT]   (default: 1000000)
set -euo pipefail
cd "$(dirname "$0")/../.."
n=${1:-1000000}
. bench/converter/builds.sh
program=$ours

codes=$(codes_of "$n")
found=$data/found-$n.txt
shuffled=$data/shuffled-$n.txt
[ -s "$shuffled" ] || python3 bench/converter/make_paths.py "$n" "$found" "$shuffled"
runs=10

compare "$data/lists-merge.json" "$runs" "merged, case kept" "$program -d / --merge --case-sensitive $shuffled" \
  "tree --fromfile" "tree --fromfile $shuffled"
compare "$data/lists-version.json" "$runs" "by version" "$program --sort=version -d / $shuffled" \
  "tree --fromfile -v" "tree --fromfile -v $shuffled"
compare "$data/lists-sorted.json" "$runs" "merged codes" "$program --merge $codes" "default codes" "$program $codes"

# Names crafted against a key that no run has: each run draws its own.
hostile=()
for kind in keyed-roots random-roots keyed-siblings random-siblings fixed-roots fixed-siblings; do
  [ -s "$data/$kind.txt" ] || "$build/generator/make_collisions" "$kind" 80000 "$data/$kind.txt"
done
for kind in keyed-roots random-roots keyed-siblings random-siblings; do
  hostile+=("$kind" "$program -m -s -d / -c $data/$kind.txt")
done
if [ -n "${before:-}" ]; then
  for kind in fixed-roots fixed-siblings random-roots; do hostile+=("before: $kind" "$before -m -s -d / -c $data/$kind.txt"); done
fi
compare "$data/lists-hostile.json" "$runs" "${hostile[@]}"

rss() { /usr/bin/time -f %M -o "$data/rss" "$@" >/dev/null; echo $(( $(cat "$data/rss") / 1024 )); }
{
  echo "merged, case kept $(rss "$program" -d / --merge --case-sensitive "$shuffled")"
  echo "tree --fromfile $(rss tree --fromfile "$shuffled")"
  echo "by version $(rss "$program" --sort=version -d / "$shuffled")"
  echo "tree --fromfile -v $(rss tree --fromfile -v "$shuffled")"
  echo "merged codes $(rss "$program" --merge "$codes")"
  echo "default codes $(rss "$program" "$codes")"
  for ((i = 0; i < ${#hostile[@]}; i += 2)); do
    # shellcheck disable=SC2086
    echo "${hostile[i]} $(rss ${hostile[i + 1]})"
  done
} > "$data/lists-rss"

PYTHONPATH=bench/converter python3 - "$data" "$shuffled" "$program" <<'PY'
import os, subprocess, sys
from report import medians, peaks, target
data, shuffled, program = sys.argv[1:]
rss = peaks(f"{data}/lists-rss")
out = len(subprocess.run([program, "-d", "/", "--merge", "--case-sensitive", shuffled], capture_output=True).stdout)
io = (os.path.getsize(shuffled) + out) / 2**20
m = medians([f"{data}/lists-{label}.json" for label in ("merge", "version", "sorted", "hostile")], rss, 26)
target("tree --fromfile / merged, case kept", m["tree --fromfile"] / m["merged, case kept"], ">= 10",
       m["tree --fromfile"] / m["merged, case kept"] >= 10)
target("peak MB of merged, case kept / (input + output MB)", int(rss["merged, case kept"]) / io, "<= 2",
       int(rss["merged, case kept"]) / io <= 2)
target("tree --fromfile -v / by version", m["tree --fromfile -v"] / m["by version"], ">= 10",
       m["tree --fromfile -v"] / m["by version"] >= 10)
target("--merge / default on sorted codes", m["merged codes"] / m["default codes"], "<= 1.5",
       m["merged codes"] / m["default codes"] <= 1.5)
for crowd in ("roots", "siblings"):
    ratio = m[f"keyed-{crowd}"] / m[f"random-{crowd}"]
    target(f"80,000 crafted {crowd} / random ones", ratio, "<= 2", ratio <= 2)
PY

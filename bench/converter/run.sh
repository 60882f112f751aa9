#!/usr/bin/env bash
# The converter as users meet it, whole process: `pathtree-outline FILE > out` against
# `tree --fromfile` on the same codes with "/" for "-", and against `wc -l FILE`, side by side
# in one hyperfine run per size (medians of repeated runs, and the first run apart), on generated
# files of 1e4, 1e5, 1e6 and 1e7 codes; then the converter's peak RSS from GNU time, and a table
# against the targets. Builds a Release converter into build/bench-converter.
# Usage: bench/converter/run.sh [SIZES...]   (default: 10000 100000 1000000 10000000)
set -euo pipefail
cd "$(dirname "$0")/../.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000 10000000)
. bench/converter/setup.sh

# Fewer runs where tree takes seconds each.
runs_for() { case $1 in 10000000) echo 3 ;; 1000000) echo 20 ;; *) echo 30 ;; esac; }

# The process alone, on no input: what every run's peak memory starts from.
/usr/bin/time -f %M -o "$data/rss-0" "$program" /dev/null >/dev/null

for n in "${sizes[@]}"; do
  codes=$data/codes-$n.txt
  paths=$data/paths-$n.txt
  [ -s "$codes" ] && [ -s "$paths" ] || "$build/generator/make_codes" "$n" "$codes" "$paths"
  # Each run writes a new file: the old one is removed before it, untimed, so that no run pays
  # for giving back the blocks of the one before.
  hyperfine --style basic --runs "$(runs_for "$n")" --export-json "$data/time-$n.json" \
    --prepare "rm -f $data/out-$n" -n pathtree-outline "$program $codes > $data/out-$n" \
    --prepare "rm -f $data/tree-$n" -n "tree --fromfile" "tree --fromfile $paths > $data/tree-$n" \
    --prepare "rm -f $data/wc-$n" -n "wc -l" "wc -l $codes > $data/wc-$n"
  /usr/bin/time -f %M -o "$data/rss-$n" "$program" "$codes" >"$data/out-$n"
  # Every run wrote the same outline; check that the last one is whole.
  [ "$(stat -c %s "$data/out-$n")" -gt 0 ] || { echo "no outline for $n codes" >&2; exit 1; }
done

python3 - "$data" "${sizes[@]}" <<'PY'
import json, os, sys
data, sizes = sys.argv[1], [int(s) for s in sys.argv[2:]]
rows = {}
base = int(open(f"{data}/rss-0").read().split()[-1]) * 1024 / 1e6
print(f"\nPeak RSS of the process on no input: {base:.1f} MB; the RSS ratio below is of what the input adds to it.")
print(f"{'codes':>9} {'input MB':>9} {'output MB':>9} {'ours ms':>9} {'(first)':>9} {'tree ms':>9} {'wc -l ms':>9}"
      f" {'tree/ours':>9} {'ours/wc':>8} {'ns/code':>8} {'RSS MB':>7} {'RSS/(in+out)':>12}")
for n in sizes:
    results = {r["command"]: r for r in json.load(open(f"{data}/time-{n}.json"))["results"]}
    ours, tree, wc = (results[c] for c in ("pathtree-outline", "tree --fromfile", "wc -l"))
    size_in = os.path.getsize(f"{data}/codes-{n}.txt") / 1e6
    size_out = os.path.getsize(f"{data}/out-{n}") / 1e6
    rss = int(open(f"{data}/rss-{n}").read().split()[-1]) * 1024 / 1e6
    rows[n] = dict(ours=ours["median"], tree=tree["median"], wc=wc["median"], rss=rss - base, io=size_in + size_out)
    print(f"{n:>9} {size_in:>9.1f} {size_out:>9.1f} {ours['median'] * 1e3:>9.1f} {ours['times'][0] * 1e3:>9.1f}"
          f" {tree['median'] * 1e3:>9.1f} {wc['median'] * 1e3:>9.2f} {tree['median'] / ours['median']:>9.1f}"
          f" {ours['median'] / wc['median']:>8.1f} {ours['median'] / n * 1e9:>8.1f} {rss:>7.1f}"
          f" {(rss - base) / (size_in + size_out):>12.2f}")
print("\nTargets (medians; 'first' is the first run of the series, before any repeat):")
def target(name, value, goal, ok):
    print(f"  {name:<44} {value:>8.2f}  target {goal:<8} {'met' if ok else 'MISSED'}")
if 1000000 in rows:
    r = rows[1000000]
    target("1e6 codes: tree --fromfile / pathtree-outline", r["tree"] / r["ours"], ">= 20", r["tree"] / r["ours"] >= 20)
    target("1e6 codes: pathtree-outline / wc -l", r["ours"] / r["wc"], "<= 10", r["ours"] / r["wc"] <= 10)
if 100000 in rows and 10000000 in rows:
    ratio = (rows[10000000]["ours"] / 1e7) / (rows[100000]["ours"] / 1e5)
    target("time per code, 1e7 against 1e5", ratio, "<= 1.3", ratio <= 1.3)
for n, r in rows.items():
    target(f"{n} codes: peak RSS above the base / (in + out)", r["rss"] / r["io"], "<= 2", r["rss"] / r["io"] <= 2)
PY

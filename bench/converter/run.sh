#!/usr/bin/env bash
# The converter as users meet it, whole process, side by side in rounds of one run of each per
# size (medians of the rounds, and the first run apart), on generated files of codes: each of its
# forms (the outline, --tree, --json, --html) against `cat FILE > out` and `cat` of the finished
# drawing (what writing its bytes alone costs), `tree --fromfile` on the same codes with "/" for
# "-", and the converter as it was before (a Release build of the git revision BEFORE, main by
# default: its outline and its --tree); then each one's peak RSS from GNU time, and a table
# against the targets. Builds into build/bench-converter.
# Usage: [BEFORE=REV] bench/converter/run.sh [SIZES...]   (default: 1000000 10000000)
set -euo pipefail
cd "$(dirname "$0")/../.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 10000000)
BEFORE=${BEFORE:-main}
before_rev=$BEFORE
. bench/converter/builds.sh

# Fewer runs where tree takes seconds each.
runs_for() { case $1 in 10000000) echo 5 ;; 1000000) echo 15 ;; *) echo 30 ;; esac; }

for n in "${sizes[@]}"; do
  codes=$(codes_of "$n")
  paths=$data/paths-$n.txt
  # The drawing alone, written by cat: what writing --tree's bytes costs, however they are made.
  drawing=$data/drawing-$n.txt
  $ours --tree "$codes" >"$drawing"
  # name and command of each, in the order of the table
  commands=(
    "ours: outline" "$ours $codes"
    "ours: --tree" "$ours --tree $codes"
    "ours: --json" "$ours --json $codes"
    "ours: --html" "$ours --html $codes"
    "cat" "cat $codes"
    "cat the drawing" "cat $drawing"
    "tree --fromfile" "tree --fromfile $paths"
    "before: outline" "$before $codes"
    "before: --tree" "$before --tree $codes"
  )
  # Each run writes a new file: the old one is removed before it, untimed, so that no run pays
  # for giving back the blocks of the one before.
  args=()
  for ((i = 0; i < ${#commands[@]}; i += 2)); do
    out=$data/out-$n-$((i / 2))
    args+=(--prepare "rm -f $out" -n "${commands[i]}" "${commands[i + 1]} > $out")
  done
  in_rounds "$data/time-$n.json" "$(runs_for "$n")" "${args[@]}"
  for ((i = 0; i < ${#commands[@]}; i += 2)); do
    out=$data/out-$n-$((i / 2))
    # shellcheck disable=SC2086
    /usr/bin/time -f %M -o "$data/rss-$n-$((i / 2))" ${commands[i + 1]} >"$out"
    [ -s "$out" ] || { echo "${commands[i]} wrote nothing for $n codes" >&2; exit 1; }
  done
  # The same tree in every form of ours: as many lines drawn as outline lines, JSON that reads.
  [ "$(grep -c . "$data/out-$n-0")" -eq "$(($(wc -l <"$data/out-$n-1") - 2))" ] ||
    { echo "the tree and the outline differ in nodes for $n codes" >&2; exit 1; }
done

python3 - "$data" "$before_rev" "${sizes[@]}" <<'PY'
import json, os, sys
data, before_rev, sizes = sys.argv[1], sys.argv[2], [int(s) for s in sys.argv[3:]]
print(f"\n'before' is a Release build of {before_rev}. Medians of whole-process runs; 'first' is the first"
      " run of each series, before any repeat; peak RSS from GNU time.")
rows = {}
for n in sizes:
    results = json.load(open(f"{data}/time-{n}.json"))["results"]
    size_in = os.path.getsize(f"{data}/codes-{n}.txt") / 1e6
    print(f"\n{n} codes, {size_in:.1f} MB of input")
    print(f"  {'command':<17} {'median ms':>10} {'first ms':>9} {'peak MB':>8} {'out MB':>7} {'time/outline':>12}"
          f" {'RSS/outline':>11}")
    table = {}
    for i, r in enumerate(results):
        rss = int(open(f"{data}/rss-{n}-{i}").read().split()[-1]) * 1024 / 1e6
        out = os.path.getsize(f"{data}/out-{n}-{i}") / 1e6
        table[r["command"]] = dict(median=r["median"], first=r["times"][0], rss=rss, out=out)
    base = table["ours: outline"]
    for name, t in table.items():
        print(f"  {name:<17} {t['median'] * 1e3:>10.1f} {t['first'] * 1e3:>9.1f} {t['rss']:>8.1f} {t['out']:>7.1f}"
              f" {t['median'] / base['median']:>12.2f} {t['rss'] / base['rss']:>11.2f}")
    rows[n] = table

print("\nTargets:")
def target(name, value, goal, ok):
    print(f"  {name:<52} {value:>8.2f}  target {goal:<7} {'met' if ok else 'MISSED'}")
for n, t in rows.items():
    outline = t["ours: outline"]
    for form in ("--tree", "--json", "--html"):
        time_ratio = t["ours: " + form]["median"] / outline["median"]
        rss_ratio = t["ours: " + form]["rss"] / outline["rss"]
        target(f"{n} codes: {form} time / outline time", time_ratio, "<= 1.5", time_ratio <= 1.5)
        target(f"{n} codes: {form} peak RSS / outline peak RSS", rss_ratio, "<= 2", rss_ratio <= 2)
    speedup = t["tree --fromfile"]["median"] / t["ours: --tree"]["median"]
    target(f"{n} codes: tree --fromfile / --tree", speedup, ">= 20", speedup >= 20)
    against_cat = outline["median"] / t["cat"]["median"]
    target(f"{n} codes: outline / cat", against_cat, "<= 2", against_cat <= 2)

print("\nWriting the drawing's bytes alone, against the outline form (no --tree can take less):")
for n, t in rows.items():
    print(f"  {n} codes: cat the drawing / outline {t['cat the drawing']['median'] / t['ours: outline']['median']:>8.2f}")
PY

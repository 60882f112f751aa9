#!/usr/bin/env bash
# What Debian's hardening flags (cmake/Hardening.cmake) cost the converter: its default reading,
# whole process, built from this tree with PATHTREE_HARDENING on and off, side by side in rounds
# of one run of each (medians of the rounds), on generated files of codes: a file named, which
# is read in parts on several cores, and the same codes from a pipe, converted as one on one
# core. Builds Release converters into build/bench-converter.
# Usage: bench/converter/hardening.sh [SIZES...]   (default: 1000000 10000000)
set -euo pipefail
cd "$(dirname "$0")/../.."
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1000000 10000000)
. bench/converter/builds.sh

cmake -S . -B "$build/unhardened" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPATHTREE_UI=OFF -DPATHTREE_TESTS=OFF \
  -DPATHTREE_HARDENING=OFF >/dev/null
cmake --build "$build/unhardened" --target pathtree-outline >/dev/null
plain=$(realpath "$build/unhardened/converter/pathtree-outline")
# The two builds differ in their flags, or the comparison says nothing.
readelf -d "$ours" | grep -q BIND_NOW || { echo "$ours is not built with -z now" >&2; exit 1; }
! readelf -d "$plain" | grep -q BIND_NOW || { echo "$plain is built with -z now" >&2; exit 1; }

runs_for() { case $1 in 10000000) echo 21 ;; 1000000) echo 41 ;; *) echo 41 ;; esac; }
for n in "${sizes[@]}"; do
  codes=$(codes_of "$n")
  echo "$n codes:"
  compare "$data/hardening-$n.json" "$(runs_for "$n")" "hardened" "$ours $codes" "unhardened" "$plain $codes" \
    "hardened, piped" "cat $codes | $ours" "unhardened, piped" "cat $codes | $plain"
done

python3 - "$data" "${sizes[@]}" <<'PY'
import json, sys
data, sizes = sys.argv[1], sys.argv[2:]
print(f"\n{'codes':>10} {'input':>6} {'hardened ms':>12} {'unhardened ms':>14} {'cost':>7}")
for n in sizes:
    medians = {r["command"]: r["median"] for r in json.load(open(f"{data}/hardening-{n}.json"))["results"]}
    for way, suffix in (("file", ""), ("pipe", ", piped")):
        hardened, plain = medians["hardened" + suffix], medians["unhardened" + suffix]
        print(f"{int(n):>10} {way:>6} {hardened * 1e3:>12.1f} {plain * 1e3:>14.1f} {(hardened / plain - 1) * 100:>+6.1f}%")
PY

#!/usr/bin/env bash
# --merge and --sorted on the window's reading, whole process, against the default reading, in
# rounds of one run of each per comparison (medians, and the first run apart), then peak RSS from
# GNU time, and the targets:
# - --merge on the sorted generated codes (COUNT, 1e6 by default) within 1.5x of the default;
# - --sorted and --merge --sorted on BIG generated codes (1e8 by default, 1.8 GB) at most 32 MB
#   of peak memory, and per code within 1.2x of the default on 1e7 codes.
# The codes come from make_codes; BEFORE (main by default) is the converter before, for its
# --merge and --sorted side by side. Builds Release converters into build/bench-converter.
# Usage: [BEFORE=REV] bench/converter/grouped.sh [COUNT [BIG]]
set -euo pipefail
cd "$(dirname "$0")/../.."
n=${1:-1000000}
big=${2:-100000000}
mid=10000000
BEFORE=${BEFORE:-main}
. bench/converter/builds.sh

small=$(codes_of "$n")
middle=$(codes_of "$mid")
large=$(codes_of "$big")

compare "$data/grouped-merge.json" 15 "merge 1e6" "$ours --merge $small" "default 1e6" "$ours $small" \
  "before: merge 1e6" "$before --merge $small"
compare "$data/grouped-middle.json" 5 "default 1e7" "$ours $middle" "sorted 1e7" "$ours --sorted $middle" \
  "merge sorted 1e7" "$ours --merge --sorted $middle" "before: sorted 1e7" "$before --sorted $middle" \
  "before: merge sorted 1e7" "$before --merge --sorted $middle"
compare "$data/grouped-big.json" 3 "sorted big" "$ours --sorted $large" "merge sorted big" "$ours --merge --sorted $large" \
  "sorted big, piped" "cat $large | $ours --sorted"

rss() { /usr/bin/time -f %M -o "$data/rss" "$@" >/dev/null; echo $(( $(cat "$data/rss") / 1024 )); }
{
  echo "merge 1e6 $(rss "$ours" --merge "$small")"
  echo "default 1e6 $(rss "$ours" "$small")"
  echo "before: merge 1e6 $(rss "$before" --merge "$small")"
  echo "default 1e7 $(rss "$ours" "$middle")"
  echo "sorted 1e7 $(rss "$ours" --sorted "$middle")"
  echo "merge sorted 1e7 $(rss "$ours" --merge --sorted "$middle")"
  echo "before: sorted 1e7 $(rss "$before" --sorted "$middle")"
  echo "before: merge sorted 1e7 $(rss "$before" --merge --sorted "$middle")"
  echo "sorted big $(rss "$ours" --sorted "$large")"
  echo "merge sorted big $(rss "$ours" --merge --sorted "$large")"
  echo "sorted big, piped $(rss sh -c "cat $large | $ours --sorted")"
} > "$data/grouped-rss"
# The same outline from every way of reading a sorted list.
cmp <("$ours" "$middle") <("$ours" --merge --sorted "$middle")
cmp <("$ours" "$small") <("$ours" --merge "$small")

PYTHONPATH=bench/converter python3 - "$data" "$mid" "$big" <<'PY'
import sys
from report import medians, peaks, target
data, mid, big = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
rss = peaks(f"{data}/grouped-rss")
m = medians([f"{data}/grouped-{label}.json" for label in ("merge", "middle", "big")], rss, 26)
per = lambda name, count: m[name] / count
target("--merge / default on sorted 1e6 codes", m["merge 1e6"] / m["default 1e6"], "<= 1.5",
       m["merge 1e6"] / m["default 1e6"] <= 1.5, 58)
for name in ("sorted big", "merge sorted big", "sorted big, piped"):
    ratio = per(name, big) / per("default 1e7", mid)
    target(f"{name}: time per code / default's on 1e7", ratio, "<= 1.2", ratio <= 1.2, 58)
    target(f"{name}: peak MB", int(rss[name]), "<= 32", int(rss[name]) <= 32, 58)
PY

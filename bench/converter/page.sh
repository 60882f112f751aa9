#!/usr/bin/env bash
# The converter's page (--html) in the real browser: Debian's headless Chromium driven through the
# DevTools protocol (page_times.py, on tests/converter/chromium_page.py), each load in a fresh
# browser and timed as a whole process from its start: to the first paint, to the tree shown, to
# a branch opened by a click given as soon as it is shown, to the page loaded; and a click on a
# branch of the loaded page. The pages of 1e5 and 1e6 generated codes (make_codes), made by this
# tree's converter and by the converter before (a Release build of the git revision BEFORE, main
# by default), side by side in rounds of one load of each; medians of ROUNDS rounds (9 by
# default). Builds into build/bench-converter.
# Usage: [BEFORE=REV] bench/converter/page.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/../.."
rounds=${1:-9}
BEFORE=${BEFORE:-main}
. bench/converter/builds.sh
ensure_packages chromium

pages=()
for n in 100000 1000000; do
  codes=$(codes_of "$n")
  "$before" --html "$codes" >"$data/page-before-$n.html"
  "$ours" --html "$codes" >"$data/page-$n.html"
  pages+=("before: $n codes" "$data/page-before-$n.html" "ours: $n codes" "$data/page-$n.html")
done
echo "'before' is a Release build of $BEFORE."
python3 bench/converter/page_times.py "$rounds" "$data/page-times.json" "${pages[@]}"

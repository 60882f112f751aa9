# The converter's benchmarks share these: the packages they need, Release builds of the converter
# (this tree's, and with BEFORE a git revision's; revision_converter builds any other) and of the
# code generator, in build/bench-converter.
# Sourced from the root of the tree; sets build, data, ours, before (where BEFORE is given) and
# LC_ALL, and gives codes_of N, the file of N generated codes, written with paths-N.txt beside it.
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" python3
build=build/bench-converter
data=$build/data
mkdir -p "$data"

# At most four jobs: the machine is shared.
release_converter() {  # SOURCE BUILD
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPATHTREE_UI=OFF -DPATHTREE_TESTS=OFF >/dev/null
  cmake --build "$2" -j4 --target pathtree-outline >/dev/null
}
# A Release converter of a git revision, built from its files alone: revision_converter REV NAME
revision_converter() {
  rm -rf "$build/$2-src" && mkdir -p "$build/$2-src"
  git archive "$1" | tar -x -C "$build/$2-src"
  release_converter "$build/$2-src" "$build/$2"
  realpath "$build/$2/converter/pathtree-outline"
}
release_converter . "$build/release"
ours=$(realpath "$build/release/converter/pathtree-outline")
[ -z "${BEFORE:-}" ] || before=$(revision_converter "$BEFORE" before)
cmake -S bench/converter -B "$build/generator" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/generator" -j4 >/dev/null
export LC_ALL=C.UTF-8

codes_of() {  # N
  [ -s "$data/codes-$1.txt" ] || "$build/generator/make_codes" "$1" "$data/codes-$1.txt" "$data/paths-$1.txt" >&2
  echo "$data/codes-$1.txt"
}

# RUNS rounds of hyperfine's commands, each round one run of every command in turn, so that a
# host whose speed drifts over minutes slows every command alike. The rounds' results are merged
# into one JSON, each command's times in the order run and their median:
# in_rounds JSON RUNS HYPERFINE_ARGS...
in_rounds() {
  local json=$1 runs=$2; shift 2
  local round
  for round in $(seq "$runs"); do
    hyperfine --style basic --runs 1 --export-json "$json.$round" "$@" >/dev/null
  done
  python3 - "$json" "$runs" <<'PY'
import json, statistics, sys
path, runs = sys.argv[1], int(sys.argv[2])
merged = {}
for round in range(1, runs + 1):
    for result in json.load(open(f"{path}.{round}"))["results"]:
        merged.setdefault(result["command"], []).extend(result["times"])
results = [{"command": command, "times": times, "median": statistics.median(times), "min": min(times),
            "max": max(times)} for command, times in merged.items()]
json.dump({"results": results}, open(path, "w"), indent=1)
for r in results:
    print(f"  {r['command']}: median {r['median'] * 1e3:.1f} ms, range {r['min'] * 1e3:.1f} to"
          f" {r['max'] * 1e3:.1f} ms, {len(r['times'])} runs")
PY
}

# in_rounds of NAME COMMAND pairs, each run writing a new file (the old one removed before it,
# untimed): compare JSON RUNS NAME COMMAND [NAME COMMAND]...
compare() {
  local json=$1 runs=$2; shift 2
  local args=()
  while [ $# -gt 0 ]; do
    args+=(--prepare "rm -f $data/out" -n "$1" "$2 > $data/out")
    shift 2
  done
  in_rounds "$json" "$runs" "${args[@]}"
}

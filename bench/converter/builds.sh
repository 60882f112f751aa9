# The converter's benchmarks share these: the packages they need, Release builds of the converter
# (this tree's, and with BEFORE a git revision's) and of the code generator, in build/bench-converter.
# Sourced from the root of the tree; sets build, data, ours, before (where BEFORE is given) and
# LC_ALL, and gives codes_of N, the file of N generated codes, written with paths-N.txt beside it.
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" python3
build=build/bench-converter
data=$build/data
mkdir -p "$data"

release_converter() {  # SOURCE BUILD
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPATHTREE_UI=OFF -DPATHTREE_TESTS=OFF >/dev/null
  cmake --build "$2" --target pathtree-outline >/dev/null
}
release_converter . "$build/release"
ours=$(realpath "$build/release/converter/pathtree-outline")
if [ -n "${BEFORE:-}" ]; then
  rm -rf "$build/before-src" && mkdir -p "$build/before-src"
  git archive "$BEFORE" | tar -x -C "$build/before-src"
  release_converter "$build/before-src" "$build/before"
  before=$(realpath "$build/before/converter/pathtree-outline")
fi
cmake -S bench/converter -B "$build/generator" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/generator" >/dev/null
export LC_ALL=C.UTF-8

codes_of() {  # N
  [ -s "$data/codes-$1.txt" ] || "$build/generator/make_codes" "$1" "$data/codes-$1.txt" "$data/paths-$1.txt" >&2
  echo "$data/codes-$1.txt"
}

# One hyperfine run of NAME COMMAND pairs, each run writing a new file (the old one removed
# before it, untimed), exported to JSON: compare JSON RUNS NAME COMMAND [NAME COMMAND]...
compare() {
  local json=$1 runs=$2; shift 2
  local args=()
  while [ $# -gt 0 ]; do
    args+=(--prepare "rm -f $data/out" -n "$1" "$2 > $data/out")
    shift 2
  done
  hyperfine --style basic --runs "$runs" --export-json "$json" "${args[@]}"
}

# Sourced by the converter's benchmark scripts from the top of the tree: installs what they need,
# builds a Release converter and the code generator into build/bench-converter, and sets build,
# data (the generated files and results), program (the converter) and the locale.
. scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${BENCH_PACKAGES[@]}" python3
build=build/bench-converter
data=$build/data
mkdir -p "$data"

cmake -S . -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPATHTREE_UI=OFF -DPATHTREE_TESTS=OFF >/dev/null
cmake --build "$build/release" --target pathtree-outline >/dev/null
cmake -S bench/converter -B "$build/generator" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/generator" >/dev/null
program=$(realpath "$build/release/converter/pathtree-outline")
export LC_ALL=C.UTF-8

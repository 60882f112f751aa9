#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the programs, the
# window's desktop entry and icon (the entry must validate), the converter's manual page, and the
# library with its headers, CMake package and pkg-config file, against which a small program is
# built and run twice (with CMake, with pkg-config). Then the Debian packages hold the same files.
# Exits 77 (skipped) when a tool it needs is missing.
# Usage: install.sh BUILD_DIR UI SANITIZE   (ON when the window program is built, when the
# build is instrumented by the sanitizers)
set -euo pipefail
usage="usage: install.sh BUILD_DIR UI SANITIZE"
build=${1:?$usage}
ui=${2:?$usage}
sanitize=${3:?$usage}
# An instrumented library needs its runtime in every program that links it.
flags=()
[ "$sanitize" = ON ] && flags=(-fsanitize=address,undefined)
here=$(cd "$(dirname "$0")" && pwd)
tools=(cmake ninja c++ pkg-config cpack dpkg-deb)
[ "$ui" = ON ] && tools+=(desktop-file-validate)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "install: $tool is missing; skipped" >&2; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

fail() { echo "install: $*" >&2; exit 1; }
has() { [ -e "$prefix/$1" ] || fail "$1 is missing"; }

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(cd "$prefix" && find . -name libpathtree-outline.a -printf '%h\n' | sed 's|^\./||')
[ -n "$libdir" ] || fail "libpathtree-outline.a is missing"
for file in bin/pathtree-outline share/man/man1/pathtree-outline.1 include/pathtree/pathtree.h \
    include/pathtree/OutlineBuilder.h include/pathtree/detail/TextStore.h "$libdir/cmake/PathTree/PathTreeConfig.cmake" \
    "$libdir/pkgconfig/pathtree-outline.pc"; do
  has "$file"
done
printf '1-1\n' | "$prefix/bin/pathtree-outline" --lf | grep -qx $'\t1' || fail "the installed pathtree-outline does not convert"
echo "install: pathtree-outline, its manual page, the library, its headers, CMake package and pkg-config file in place"

if [ "$ui" = ON ]; then
  for file in bin/pathtree share/applications/pathtree.desktop share/icons/hicolor/scalable/apps/pathtree.svg; do
    has "$file"
  done
  [ -x "$prefix/bin/pathtree" ] || fail "bin/pathtree is not executable"
  desktop-file-validate "$prefix/share/applications/pathtree.desktop"
  grep -qx 'Exec=pathtree' "$prefix/share/applications/pathtree.desktop"
  grep -qx 'Icon=pathtree' "$prefix/share/applications/pathtree.desktop"
  echo "install: the window program, its desktop entry and icon in place; the entry validates"
fi

# A program of a user's own, against the installed package only.
# Installed headers only: none that a public one includes may be missing, and no internal one
# may be there.
[ -z "$(find "$prefix/include/pathtree" -name ShortBytes.h -o -name OutlineLines.h)" ] ||
  fail "an internal header is installed"
expected=$'1\n  1\n  2\n    1\n    2\n2\n'
cmake -S "$here/consumer" -B "$scratch/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_FLAGS="${flags[*]}" >/dev/null
cmake --build "$scratch/consumer" >/dev/null
[ "$("$scratch/consumer/consumer"; echo .)" = "$expected." ] || fail "the CMake consumer gives the wrong tree"
echo "install: a program built with find_package(PathTree) runs"
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
# shellcheck disable=SC2046
c++ -std=c++20 "${flags[@]}" "$here/consumer/main.cpp" $(pkg-config --cflags --libs pathtree-outline) -o "$scratch/pc-consumer"
[ "$("$scratch/pc-consumer"; echo .)" = "$expected." ] || fail "the pkg-config consumer gives the wrong tree"
echo "install: a program built with pkg-config pathtree-outline runs"

# The Debian packages: the programs in pathtree, the library in pathtree-dev.
(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
check_package() {
  local deb=$1
  shift
  [ -e "$deb" ] || fail "package $(basename "$deb") is missing"
  local contents
  contents=$(dpkg-deb -c "$deb")
  for file in "$@"; do
    grep -q "\./$file\$" <<<"$contents" || fail "$(basename "$deb"): $file is missing"
  done
  echo "package: $(basename "$deb") holds $*"
}
version=$(dpkg-deb -f "$scratch"/package/pathtree_*.deb Version)
arch=$(dpkg-deb -f "$scratch"/package/pathtree_*.deb Architecture)
programs=(usr/bin/pathtree-outline usr/share/man/man1/pathtree-outline.1)
[ "$ui" = ON ] && programs+=(usr/bin/pathtree usr/share/applications/pathtree.desktop
  usr/share/icons/hicolor/scalable/apps/pathtree.svg)
check_package "$scratch/package/pathtree_${version}_$arch.deb" "${programs[@]}"
check_package "$scratch/package/pathtree-dev_${version}_$arch.deb" usr/include/pathtree/pathtree.h \
  "usr/$libdir/libpathtree-outline.a" "usr/$libdir/cmake/PathTree/PathTreeConfig.cmake" \
  "usr/$libdir/pkgconfig/pathtree-outline.pc"

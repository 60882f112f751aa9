#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the programs with their
# manual pages, the window's desktop entry and icon (the entry must validate), the converter's
# shell completions, each package's copyright file and changelog, and the library with its
# headers, CMake package and pkg-config file, against which a small program is built and run
# twice (with CMake, with pkg-config). Then the Debian packages: each holds its own files and no
# others, lintian finds no error in any, and with the real dpkg the converter's package installs
# alone (it needs no Qt or X library), works where man and each shell look for its page and
# completion, and is removed again; so is the library's, against which the small program is
# built from /usr, and the window's, whose page, desktop entry and libraries are then in place.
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
tools=(cmake ninja c++ pkg-config cpack dpkg dpkg-deb flock lintian readelf bash zsh fish man)
[ "$ui" = ON ] && tools+=(desktop-file-validate)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "install: $tool is missing; skipped" >&2; exit 77; }
done
bash_completion=/usr/share/bash-completion/bash_completion
[ -e "$bash_completion" ] || { echo "install: bash-completion is missing; skipped" >&2; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

fail() { echo "install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(cd "$prefix" && find . -name libpathtree-outline.a -printf '%h\n' | sed 's|^\./||')
[ -n "$libdir" ] || fail "libpathtree-outline.a is missing"

# What each package holds, as paths under the prefix.
converter_files=(bin/pathtree-outline share/man/man1/pathtree-outline.1.gz
  share/bash-completion/completions/pathtree-outline share/zsh/vendor-completions/_pathtree-outline
  share/fish/vendor_completions.d/pathtree-outline.fish
  share/doc/pathtree-outline/copyright share/doc/pathtree-outline/changelog.gz)
window_files=(bin/pathtree share/applications/pathtree.desktop share/icons/hicolor/scalable/apps/pathtree.svg
  share/man/man1/pathtree.1.gz share/doc/pathtree/copyright share/doc/pathtree/changelog.gz)
dev_files=(include/pathtree/{pathtree,Errors,ListTree,MemoryBudget,OutlineBuilder,OutlineLoader,PathCode,SegmentText}.h
  include/pathtree/{StringStream,TextCompare,ThreadCount,TreeNodes}.h include/pathtree/detail/{BlockArray,TextStore}.h
  "$libdir/libpathtree-outline.a" "$libdir"/cmake/PathTree/PathTree{Config,ConfigVersion,Targets}.cmake
  "$libdir/pkgconfig/pathtree-outline.pc" share/doc/libpathtree-dev/copyright share/doc/libpathtree-dev/changelog.gz)
# The targets' file of the build's configuration, named after it.
dev_files+=("$(cd "$prefix" && find "$libdir/cmake/PathTree" -name 'PathTreeTargets-*.cmake')")

installed=("${converter_files[@]}" "${dev_files[@]}")
[ "$ui" = ON ] && installed+=("${window_files[@]}")
for file in "${installed[@]}"; do
  [ -e "$prefix/$file" ] || fail "$file is missing"
done
# Installed headers only: none that a public one includes may be missing, and no internal one
# may be there.
[ -z "$(find "$prefix/include/pathtree" -name ShortBytes.h -o -name OutlineLines.h)" ] ||
  fail "an internal header is installed"
printf '1-1\n' | "$prefix/bin/pathtree-outline" --lf | grep -qx $'\t1' || fail "the installed pathtree-outline does not convert"
echo "install: the converter with its manual page and completions, the library with its headers,"
echo "install: CMake package and pkg-config file, and each package's copyright and changelog in place"

if [ "$ui" = ON ]; then
  [ -x "$prefix/bin/pathtree" ] || fail "bin/pathtree is not executable"
  desktop-file-validate "$prefix/share/applications/pathtree.desktop"
  grep -qx 'Exec=pathtree' "$prefix/share/applications/pathtree.desktop"
  grep -qx 'Icon=pathtree' "$prefix/share/applications/pathtree.desktop"
  echo "install: the window program, its manual page, desktop entry and icon in place; the entry validates"
fi

# A program of a user's own against an installed library: with CMake, then with pkg-config.
# Usage: check_consumer NAME [CMAKE_PREFIX_PATH]
expected=$'1\n  1\n  2\n    1\n    2\n2\nPath code 1, segment 2: " x" cannot stand in an outline line\n'
check_consumer() {
  local name=$1 prefix_path=${2:-}
  cmake -S "$here/consumer" -B "$scratch/$name" -G Ninja ${prefix_path:+-DCMAKE_PREFIX_PATH="$prefix_path"} \
    -DCMAKE_CXX_FLAGS="${flags[*]}" >/dev/null
  cmake --build "$scratch/$name" >/dev/null
  [ "$("$scratch/$name/consumer"; echo .)" = "$expected." ] || fail "$name: the CMake consumer gives the wrong tree"
  # shellcheck disable=SC2046
  c++ -std=c++20 "${flags[@]}" "$here/consumer/main.cpp" $(pkg-config --cflags --libs pathtree-outline) \
    -o "$scratch/$name/pc-consumer"
  [ "$("$scratch/$name/pc-consumer"; echo .)" = "$expected." ] || fail "$name: the pkg-config consumer gives the wrong tree"
  echo "install: $name: a program built with find_package(PathTree) runs, and one built with pkg-config"
}
PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig" check_consumer prefix-consumer "$prefix"

# The Debian packages.
(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
version=$(dpkg-deb -f "$scratch"/package/pathtree-outline_*.deb Version)
arch=$(dpkg-deb -f "$scratch"/package/pathtree-outline_*.deb Architecture)
deb() { echo "$scratch/package/$1_${version}_$arch.deb"; }

# Usage: check_package NAME FILE...   (the files it must hold, and no others, under /usr)
check_package() {
  local name=$1
  shift
  [ -e "$(deb "$name")" ] || fail "package $name is missing"
  local held wanted
  held=$(dpkg-deb --fsys-tarfile "$(deb "$name")" | tar -t | grep -v '/$' | sed 's|^\./||' | sort)
  wanted=$(printf 'usr/%s\n' "$@" | sort)
  [ "$held" = "$wanted" ] || fail "package $name holds other files than it should:
$(diff <(echo "$wanted") <(echo "$held"))"
  echo "package: $name holds its $# files"
}
packages=(pathtree-outline libpathtree-dev)
check_package pathtree-outline "${converter_files[@]}"
check_package libpathtree-dev "${dev_files[@]}"
if [ "$ui" = ON ]; then
  packages+=(pathtree)
  check_package pathtree "${window_files[@]}"
fi

# The changelog's latest entry is this version.
for name in "${packages[@]}"; do
  top=$(dpkg-deb --fsys-tarfile "$(deb "$name")" | tar -xO "./usr/share/doc/$name/changelog.gz" | gzip -dc | head -1)
  [[ $top == "pathtree ($version) "* ]] || fail "$name: the changelog begins with \"$top\", not with version $version"
done

depends=$(dpkg-deb -f "$(deb pathtree-outline)" Depends)
if grep -Eiq '(^|[ ,|])(libqt|qt6|libx|libgl|libegl|libwayland|libfontconfig|fonts-)' <<<"$depends"; then
  fail "pathtree-outline depends on a Qt, X or display library: $depends"
fi
# Read off the program by dpkg-shlibdeps: the C runtime, and the C++ runtime exactly where the
# program loads it; a build without the sanitizers links it into the program.
grep -q 'libc6 (' <<<"$depends" || fail "pathtree-outline does not depend on the C runtime it links: \"$depends\""
if readelf -d "$prefix/bin/pathtree-outline" | grep -q 'NEEDED.*\[libstdc++'; then
  [ "$sanitize" = ON ] || fail "pathtree-outline loads the C++ runtime, which a build without the sanitizers links in"
  grep -q 'libstdc++6 (' <<<"$depends" ||
    fail "pathtree-outline does not depend on the C++ runtime it loads: \"$depends\""
elif grep -q 'libstdc++6' <<<"$depends"; then
  fail "pathtree-outline depends on the C++ runtime it does not load: \"$depends\""
fi
echo "package: pathtree-outline depends on $depends only"
# The library's package needs the package of the C++ standard library that the build's compiler
# links, which owns the file the compiler names.
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
standard_library=$(realpath -s "$("$compiler" -print-file-name=libstdc++.so)")
owner=$(dpkg-query -S "$standard_library" | sed -n '1s/[:,].*//p')
dev_depends=$(dpkg-deb -f "$(deb libpathtree-dev)" Depends)
[ -n "$owner" ] && [ "$dev_depends" = "$owner" ] ||
  fail "libpathtree-dev depends on \"$dev_depends\", not on $owner, which owns $standard_library"
echo "package: libpathtree-dev depends on $dev_depends, the standard library that $compiler links"

# Without dpkg-shlibdeps (hidden in a mount namespace of its own) cpack makes no package rather
# than packages that depend on nothing.
if unshare -rm true 2>/dev/null; then
  refused_status=0
  unshare -rm sh -c 'mount --bind /dev/null "$(command -v dpkg-shlibdeps)" && cd "$1" && exec cpack -G DEB -B "$2"' \
    sh "$build" "$scratch/unread" >"$scratch/unread.log" 2>&1 || refused_status=$?
  [ "$refused_status" -ne 0 ] && grep -q 'cpack -G DEB needs dpkg-shlibdeps, from the Debian package' \
    "$scratch/unread.log" || fail "cpack without dpkg-shlibdeps did not refuse: $(cat "$scratch/unread.log")"
  [ -z "$(find "$scratch/unread" -name '*.deb' 2>/dev/null)" ] || fail "cpack without dpkg-shlibdeps made packages"
  echo "package: without dpkg-shlibdeps cpack refuses and makes no package"
else
  echo "package: no mount namespace to hide dpkg-shlibdeps in; its refusal not checked"
fi

debs=()
for name in "${packages[@]}"; do debs+=("$(deb "$name")"); done
# lintian exits 2 when it finds an error (its --fail-on=error), 1 when it cannot check.
lintian_status=0
lintian_report=$(lintian --no-tag-display-limit "${debs[@]}" 2>"$scratch/lintian.log") || lintian_status=$?
[ -z "$lintian_report" ] || echo "$lintian_report"
case $lintian_status in
  0) ;;
  2) fail "lintian reports errors" ;;
  *) fail "lintian could not check the packages: $(cat "$scratch/lintian.log")" ;;
esac
echo "package: lintian reports no error on ${packages[*]}"
# The programs are built with Debian's hardening flags, where no sanitizer's runtime stands in
# for the checked functions.
if [ "$sanitize" != ON ]; then
  unhardened=$(lintian --display-info \
    --tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro,hardening-no-pie "${debs[@]}" \
    2>"$scratch/lintian.log") || fail "lintian could not check the hardening: $(cat "$scratch/lintian.log")"
  [ -z "$unhardened" ] || fail "the programs lack hardening: $unhardened"
  echo "package: lintian finds the programs hardened"
fi

# The real dpkg, as root (or through sudo without a password). The builds' install tests, and
# those of other checkouts on this machine, take turns.
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  sudo -n true 2>/dev/null || { echo "install: dpkg needs root or sudo without a password; skipped" >&2; exit 77; }
  as_root=(sudo -n)
fi
exec 9>>/run/lock/pathtree-install-test.lock
flock -w 540 9 || fail "another install test holds /run/lock/pathtree-install-test.lock"
for name in "${packages[@]}"; do
  if dpkg-query -W -f='${Status}\n' "$name" 2>/dev/null | grep -q ' installed$'; then
    fail "the package $name is installed on this machine; this test installs and removes its own (dpkg -r $name)"
  fi
done
# Runs dpkg, waiting while another dpkg or apt holds its lock.
run_dpkg() {
  local attempt
  for attempt in $(seq 60); do
    "${as_root[@]}" dpkg "$@" >"$scratch/dpkg.log" 2>&1 && return 0
    grep -q 'lock' "$scratch/dpkg.log" || break
    sleep 5
  done
  cat "$scratch/dpkg.log" >&2
  fail "dpkg $* failed"
}
remove_installed() {
  local name
  for name in "${installed_packages[@]}"; do run_dpkg -r "$name"; done
  installed_packages=()
}
installed_packages=()
trap 'remove_installed; rm -rf "$scratch"' EXIT

run_dpkg -i "$(deb pathtree-outline)"
installed_packages=(pathtree-outline)
printf '1-1\n1-2\n' | /usr/bin/pathtree-outline --lf | cmp -s - <(printf '1\n\t1\n\t2\n') ||
  fail "the converter installed by dpkg does not convert"
[ "$(man -w pathtree-outline)" = /usr/share/man/man1/pathtree-outline.1.gz ] || fail "man does not find pathtree-outline(1)"
MANPAGER=cat man pathtree-outline 2>&1 | grep -q 'pathtree-outline - turn path codes' ||
  fail "man pathtree-outline does not show the page"
# Each shell finds the completion where it looks, with a clean home.
shell_env=(env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share")
mkdir -p "$scratch/home"
bash_loaded=$("${shell_env[@]}" bash -c '. "$1"; __load_completion pathtree-outline && complete -p pathtree-outline' \
  bash "$bash_completion")
[ "$bash_loaded" = "complete -F _pathtree_outline pathtree-outline" ] ||
  fail "bash-completion does not load the completion of pathtree-outline: $bash_loaded"
zsh_loaded=$("${shell_env[@]}" zsh -fc 'autoload -Uz compinit && compinit -u -D && print -r -- $_comps[pathtree-outline]')
[ "$zsh_loaded" = _pathtree-outline ] || fail "zsh's compinit does not find _pathtree-outline: $zsh_loaded"
fish_offers=$("${shell_env[@]}" fish -c 'complete -C "pathtree-outline --tr"')
grep -q $'^--tree\t' <<<"$fish_offers" || fail "fish does not complete pathtree-outline --tr: $fish_offers"
echo "dpkg: pathtree-outline installs alone and converts; man, bash, zsh and fish find its page and completions"
remove_installed
[ ! -e /usr/bin/pathtree-outline ] || fail "dpkg -r pathtree-outline left /usr/bin/pathtree-outline"

run_dpkg -i "$(deb libpathtree-dev)"
installed_packages=(libpathtree-dev)
check_consumer usr-consumer
remove_installed
echo "dpkg: libpathtree-dev installs alone, a program builds against it, and is removed again"

# The window's package: in place where the desktop and man look, with every library it links.
# Running the window is the end-to-end tests' part.
if [ "$ui" = ON ]; then
  run_dpkg -i "$(deb pathtree)"
  installed_packages=(pathtree)
  [ "$(man -w pathtree)" = /usr/share/man/man1/pathtree.1.gz ] || fail "man does not find pathtree(1)"
  desktop-file-validate /usr/share/applications/pathtree.desktop
  missing=$(ldd /usr/bin/pathtree | grep 'not found' || true)
  [ -z "$missing" ] || fail "the installed pathtree lacks libraries: $missing"
  remove_installed
  echo "dpkg: pathtree installs, man finds its page, its desktop entry validates, and it is removed again"
fi
[ -z "$(dpkg-query -W -f='${Status} ${Package}\n' "${packages[@]}" 2>/dev/null | grep ' installed ')" ] ||
  fail "a package of this test is still installed"

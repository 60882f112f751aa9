#!/usr/bin/env bash
# Installs the built program into a scratch prefix and checks that the program, its desktop
# entry and its icon land where desktops look for them, and that the entry validates.
# Usage: install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: install.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/pathtree share/applications/pathtree.desktop share/icons/hicolor/scalable/apps/pathtree.svg; do
  [ -e "$prefix/$file" ] || { echo "install: $file is missing" >&2; exit 1; }
done
[ -x "$prefix/bin/pathtree" ] || { echo "install: bin/pathtree is not executable" >&2; exit 1; }
desktop-file-validate "$prefix/share/applications/pathtree.desktop"
grep -qx 'Exec=pathtree' "$prefix/share/applications/pathtree.desktop"
grep -qx 'Icon=pathtree' "$prefix/share/applications/pathtree.desktop"
echo "install: program, desktop entry and icon in place; the entry validates"

# The Debian package holds the same files.
(cd "$build" && cpack -G DEB -B "$prefix/package" >/dev/null)
contents=$(dpkg-deb -c "$prefix"/package/*.deb)
for file in usr/bin/pathtree usr/share/applications/pathtree.desktop usr/share/icons/hicolor/scalable/apps/pathtree.svg; do
  grep -q "\./$file\$" <<<"$contents" || { echo "package: $file is missing" >&2; exit 1; }
done
echo "package: $(basename "$prefix"/package/*.deb) holds the program, its desktop entry and its icon"

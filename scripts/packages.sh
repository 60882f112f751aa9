# Installs the Debian packages that a command needs and the machine lacks. Sourced by the
# commands in this folder; safe to run again, since installed packages are skipped.

missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
      printf '%s\n' "$package"
  done
}

ensure_packages() {
  local missing
  missing=$(missing_packages "$@" | tr '\n' ' ')
  [ -z "${missing// /}" ] && return 0
  echo "Installing Debian packages: $missing"
  local runner=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      runner=(sudo)
    else
      echo "These Debian packages are needed but missing: $missing" >&2
      echo "Install them as root (apt-get install $missing), then run this command again." >&2
      exit 1
    fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  # shellcheck disable=SC2086
  "${runner[@]}" apt-get update -qq &&
    "${runner[@]}" apt-get install -y -qq --no-install-recommends $missing || {
      echo "Could not install: $missing" >&2
      exit 1
    }
}

# What building the converter and the library alone takes, without Qt or the tests
# (-DPATHTREE_UI=OFF -DPATHTREE_TESTS=OFF): scdoc makes the manual page, Python the converter's
# shell completions.
CONVERTER_BUILD_PACKAGES=(cmake ninja-build g++ scdoc python3)
# What the window adds: Qt 6 Widgets, the SVG icon engine it draws its icon with, and the font
# that stands in for its layout's.
WINDOW_BUILD_PACKAGES=(qt6-base-dev libqt6svg6 libgl-dev fonts-liberation2)
# What building everything with the tests takes: pkg-config for the test of the installed
# library, the test and benchmark libraries, and libSM, which the session manager that a test
# ends a session with links.
BUILD_PACKAGES=("${CONVERTER_BUILD_PACKAGES[@]}" "${WINDOW_BUILD_PACKAGES[@]}" pkg-config googletest libgtest-dev
  libgmock-dev libbenchmark-dev libsm-dev)
# What cpack -G DEB takes besides the build: dpkg-shlibdeps (in dpkg-dev), which reads the
# packages' dependencies off their programs, and file, with which CPack finds the programs.
PACKAGING_PACKAGES=(dpkg-dev file)
# What the end-to-end tests take: a virtual display with a window manager, X tools to find and
# drive the window, AT-SPI to read it as assistive technology does, the screen reader Orca with
# speech-dispatcher (whose audio plugins bring libao, with the null driver the test speaks to),
# the desktop-entry check and the Debian packaging tools with lintian to check the packages;
# Python for the converter's end-to-end runs, man and mandoc to read and check the manual pages
# (tree for the page that one names), and the three shells whose completions are tried; the
# locale sources from which the tests generate their multibyte locales; jq, which reads the
# converter's JSON, and headless Chromium, which loads its page.
TEST_PACKAGES=(xvfb xauth openbox xdotool x11-utils imagemagick dbus-daemon at-spi2-core
  python3-pyatspi orca speech-dispatcher speech-dispatcher-audio-plugins desktop-file-utils "${PACKAGING_PACKAGES[@]}"
  lintian python3 man-db mandoc tree bash-completion zsh fish locales jq chromium)
# What the fuzz targets take: clang and its fuzzer and sanitizer runtimes, in the version that
# matches the installed clang.
FUZZ_PACKAGES=(clang libclang-rt-dev)
# What the converter's benchmark takes: hyperfine for the timing, tree(1) as a yardstick, and
# GNU time for the peak memory.
BENCH_PACKAGES=(hyperfine tree time)

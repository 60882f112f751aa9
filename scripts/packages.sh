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

# What building the library, the window, the converter (scdoc makes the manual pages, Python the
# converter's shell completions) and the tests takes; the session manager that a test ends a
# session with links libSM.
BUILD_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libqt6svg6 libgl-dev googletest libgtest-dev
  libgmock-dev libbenchmark-dev fonts-liberation2 scdoc python3 libsm-dev)
# What the end-to-end tests take: a virtual display with a window manager, X tools to find and
# drive the window, AT-SPI to read it as assistive technology does, the screen reader Orca with
# speech-dispatcher (whose audio plugins bring libao, with the null driver the test speaks to),
# the desktop-entry check and the Debian packaging tools with lintian to check the packages;
# Python for the converter's end-to-end runs, man and mandoc to read and check the manual pages
# (tree for the page that one names), and the three shells whose completions are tried; the
# locale sources from which the tests generate their multibyte locales; jq, which reads the
# converter's JSON, and headless Chromium, which loads its page.
TEST_PACKAGES=(xvfb xauth openbox xdotool x11-utils imagemagick dbus-daemon at-spi2-core
  python3-pyatspi orca speech-dispatcher speech-dispatcher-audio-plugins desktop-file-utils dpkg-dev
  lintian python3 man-db mandoc tree bash-completion zsh fish locales jq chromium)
# What the fuzz targets take: clang and its fuzzer and sanitizer runtimes, in the version that
# matches the installed clang.
FUZZ_PACKAGES=(clang libclang-rt-dev)
# What the converter's benchmark takes: hyperfine for the timing, tree(1) as a yardstick, and
# GNU time for the peak memory.
BENCH_PACKAGES=(hyperfine tree time)

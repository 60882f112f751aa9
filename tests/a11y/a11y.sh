#!/usr/bin/env bash
# Runs the real program on a virtual display with a private D-Bus session and AT-SPI, and checks
# it through the accessibility interface (a11y_check.py). Usage: a11y.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?usage: a11y.sh PROGRAM}")
here=$(dirname "$(realpath "$0")")

if [ -z "${PATHTREE_IN_DBUS_SESSION:-}" ]; then
  export PATHTREE_IN_DBUS_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the descriptor.
exec {displayfd}<> <(:)
Xvfb -displayfd "$displayfd" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 20 number <&"$displayfd" || { echo "a11y: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$number"
export XDG_RUNTIME_DIR="$work"

# Qt talks to AT-SPI only when accessibility is on; this turns it on for this program alone.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$work/program.log" 2>&1 &
pids+=($!)

# Debian's own python3 has pyatspi; another python3 that PATH finds first may not.
if ! /usr/bin/python3 "$here/a11y_check.py"; then
  cat "$work/program.log" >&2
  exit 1
fi

#!/usr/bin/env bash
# Start-ups that used to wait forever must end with exit code 1 and one line on standard error,
# within a few seconds: on a display that accepts the connection and never answers, and when no
# thread can be created (a process limit of 1 for an unprivileged user, or an address space of
# 95 MB).
# Usage: startup_hang.sh PROGRAM SECONDS SANITIZED
#   SECONDS: the program's start-up limit. SANITIZED: 1 when AddressSanitizer is built in, whose
#   shadow memory cannot live in 95 MB of address space, so that case is left out there.
set -euo pipefail

program=$1
limit=$2
sanitized=$3

name=e2e-startup-hang
. "$(dirname "$0")/display.sh"
require_tools Xvfb python3 setpriv timeout

# Runs the program under a command prefix; it must end with exit code 1 within the limit and a
# little more, and its standard error must hold the line expected.
expect_end() {
  local what=$1 line=$2
  shift 2
  local status=0 began=$SECONDS
  timeout $((limit + 10)) "$@" >"$work/program.out" 2>"$work/program.err" || status=$?
  local took=$((SECONDS - began))
  [ "$status" -eq 1 ] || fail "$what: the exit code was $status, not 1, after $took s"
  ((took <= limit + 3)) || fail "$what: the program took $took s to end"
  grep -qxF "$line" "$work/program.err" || fail "$what: standard error did not say: $line"
  echo "$name: $what: exit code 1 after $took s, \"$line\""
}

# --- A display that accepts the connection and never answers -------------------------------

# A display number that no server uses.
number=200
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
socket=/tmp/.X11-unix/X$number
mkdir -p /tmp/.X11-unix
python3 - "$socket" "$work/silent-ready" <<'EOF' &
import socket, sys
listener = socket.socket(socket.AF_UNIX)
listener.bind(sys.argv[1])
listener.listen(8)
open(sys.argv[2], "w").close()
held = []
while True:
    held.append(listener.accept()[0])
EOF
started+=($!)
trap 'rm -f "$socket"; cleanup' EXIT
silent_ready() { [ -e "$work/silent-ready" ]; }
wait_for 10 silent_ready || fail "the silent display did not start"
expect_end "a silent display" \
  "$(basename "$program"): the main window cannot be created: the display :$number did not answer within $limit seconds" \
  env -u WAYLAND_DISPLAY DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$program"

# --- No thread can be created ---------------------------------------------------------------

start_display 1280x1024
window_line="$(basename "$program"): the main window cannot be created: the window was not shown within $limit seconds"

# The process limit holds for an unprivileged user only: root runs the program as a user of its
# own, made for this test.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=pathtree-e2e
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
fi
expect_end "a process limit of 1" "$window_line" \
  "${as_user[@]}" bash -c 'ulimit -u 1 && exec "$@"' limited "$program"

if [ "$sanitized" != 1 ]; then
  expect_end "an address space of 95 MB" "$window_line" bash -c 'ulimit -v 95000 && exec "$@"' limited "$program"
fi

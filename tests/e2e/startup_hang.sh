#!/usr/bin/env bash
# Start-ups that used to wait forever must end with exit code 1 and one line on standard error,
# within a few seconds: on a display, or a session bus, that accepts the connection and never
# answers, and when no thread can be created (a process limit of 1 for an unprivileged user, or
# an address space of 95 MB).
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
# Listens on a socket, takes every connection and never answers.
start_silent_server() {
  local socket=$1 ready=$work/ready-$RANDOM
  python3 - "$socket" "$ready" <<'EOF' &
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
  silent_ready() { [ -e "$ready" ]; }
  wait_for 10 silent_ready || fail "the silent server on $socket did not start"
}

start_silent_server "$socket"
trap 'rm -f "$socket"; cleanup' EXIT
expect_end "a silent display" \
  "$(basename "$program"): the main window cannot be created: the display :$number did not answer within $limit seconds" \
  env -u WAYLAND_DISPLAY DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$program"

# --- A session bus that accepts the connection and never answers -----------------------------

start_display 1280x1024
window_line="$(basename "$program"): the main window cannot be created: the window was not shown within $limit seconds"
start_silent_server "$work/bus"
expect_end "a silent session bus" "$window_line" env DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus" "$program"

# --- No thread can be created ---------------------------------------------------------------

thread_line="$(basename "$program"): the main window cannot be created: a thread could not be created (Resource temporarily unavailable)"

# With no thread to be had, the X connection's reader thread cannot start, and the start ends at
# once. In 95 MB of address space that thread still fits, and the session bus's, which the
# window then waits for, does not: the watchdog ends that start.
#
# The process limit holds for an unprivileged user only: root runs the program as a user of its
# own, made for this test, from a copy that it can reach wherever the build folder lies.
as_user=()
limited_program=$program
if [ "$(id -u)" -eq 0 ]; then
  user=pathtree-e2e
  id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user"
  as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
  mkdir "$work/reachable"
  limited_program=$work/reachable/$(basename "$program")
  cp "$program" "$limited_program"
  chmod 755 "$work" "$work/reachable"
fi
expect_end "a process limit of 1" "$thread_line" \
  "${as_user[@]}" bash -c 'ulimit -u 1 && exec "$@"' limited "$limited_program"

if [ "$sanitized" != 1 ]; then
  expect_end "an address space of 95 MB" "$window_line" bash -c 'ulimit -v 95000 && exec "$@"' limited "$program"
fi

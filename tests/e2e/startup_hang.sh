#!/usr/bin/env bash
# Start-ups on a display that answers late, or never. A display that is paused for 7 s (an Xvfb
# stopped and continued) must see the window: the program says once on standard error that the
# display has not answered yet, and starts. Start-ups that would wait forever must end with exit
# code 1 and one line on standard error after the notice: on a display, or a session bus, that
# accepts the connection and never answers, and when no thread can be created (a process limit
# of 1 for an unprivileged user, or an address space of 95 MB).
# Usage: startup_hang.sh PROGRAM NOTICE LIMIT SANITIZED
#   NOTICE: the seconds after which the program notes a slow start. LIMIT: the start-up limit
#   that this test sets through the program's test hook, in place of its minute. SANITIZED: 1
#   when AddressSanitizer is built in, whose shadow memory cannot live in 95 MB of address space,
#   so that case is left out there.
set -euo pipefail

program=$1
notice=$2
limit=$3
sanitized=$4
program_name=$(basename "$program")

name=e2e-startup-hang
. "$(dirname "$0")/display.sh"
require_tools Xvfb python3 setpriv timeout

# Runs the program under a command prefix with the shortened limit; it must end with exit code
# 1 within the limit and a little more, and its standard error must hold the line expected,
# after the notice expected (none when the start ends at once).
expect_end() {
  local what=$1 notice_line=$2 line=$3
  shift 3
  local status=0 began=$SECONDS
  # The program ends itself at its limit; what it needs past that to end grows with the load.
  local slack
  slack=$(patience 3)
  PATHTREE_TEST_HOOK_STARTUP_SECONDS=$limit timeout $((limit + slack + 10)) "$@" \
    >"$work/program.out" 2>"$work/program.err" || status=$?
  local took=$((SECONDS - began))
  [ "$status" -eq 1 ] || fail "$what: the exit code was $status, not 1, after $took s"
  ((took <= limit + slack)) || fail "$what: the program took $took s to end, past its limit of $limit s and $slack s more"
  grep -qxF "$line" "$work/program.err" || fail "$what: standard error did not say: $line"
  if [ -n "$notice_line" ]; then
    ((took >= limit)) || fail "$what: the program gave up after $took s, before the limit of $limit s"
    [ "$(grep -cxF "$notice_line" "$work/program.err")" -eq 1 ] ||
      fail "$what: standard error did not say once: $notice_line"
  fi
  echo "$name: $what: exit code 1 after $took s, \"$line\""
}

# --- A display that accepts the connection and never answers -------------------------------

# Listens on a socket, takes every connection and never answers. Given a socket's path it listens
# there; given "display" it takes a display number from 200 on that no server uses, by its lock
# file as X servers take one, so that a test run beside this one cannot take the same, and sets
# `number` to it. Its lock file and socket go when it is killed.
start_silent_server() {
  local where=$1 ready=$work/ready-$RANDOM
  python3 - "$where" "$ready" <<'EOF' &
import os, signal, socket, sys
where, ready = sys.argv[1:]
listener = socket.socket(socket.AF_UNIX)
taken = []
signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
try:
    if where == "display":
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        for number in range(200, 1000):
            try:
                os.close(os.open(f"/tmp/.X{number}-lock", os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o444))
            except FileExistsError:
                continue
            taken.append(f"/tmp/.X{number}-lock")
            if not os.path.exists(f"/tmp/.X11-unix/X{number}"):
                break
        listener.bind(f"/tmp/.X11-unix/X{number}")
        taken.append(f"/tmp/.X11-unix/X{number}")
        told = str(number)
    else:
        listener.bind(where)
        told = where
    listener.listen(8)
    with open(ready + ".tmp", "w") as f:
        f.write(told)
    os.rename(ready + ".tmp", ready)
    held = []
    while True:
        held.append(listener.accept()[0])
finally:
    for path in taken:
        os.unlink(path)
EOF
  started+=($!)
  silent_ready() { [ -e "$ready" ]; }
  wait_for 10 silent_ready || fail "the silent server on $where did not start within $waited"
  [ "$where" != display ] || number=$(cat "$ready")
}

start_silent_server display
expect_end "a silent display" \
  "$program_name: the display :$number has not answered yet; waiting up to $limit seconds" \
  "$program_name: the main window cannot be created: the display :$number did not answer within $limit seconds" \
  env -u WAYLAND_DISPLAY DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$program"

# --- A session bus that accepts the connection and never answers -----------------------------

start_display 1280x1024
window_notice="$program_name: the main window has not answered yet; waiting up to $limit seconds"
window_line="$program_name: the main window cannot be created: the window was not shown within $limit seconds"
start_silent_server "$work/bus"
expect_end "a silent session bus" "$window_notice" "$window_line" env DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus" "$program"

# --- No thread can be created ---------------------------------------------------------------

thread_line="$program_name: the main window cannot be created: a thread could not be created (Resource temporarily unavailable)"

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
expect_end "a process limit of 1" "" "$thread_line" \
  "${as_user[@]}" bash -c 'ulimit -u 1 && exec "$@"' limited "$limited_program"

if [ "$sanitized" != 1 ]; then
  expect_end "an address space of 95 MB" "$window_notice" "$window_line" bash -c 'ulimit -v 95000 && exec "$@"' limited "$program"
fi

# --- A display paused for 7 s ---------------------------------------------------------------

# The display of the silent session bus's case, its server stopped while the program connects:
# the connection is taken and the answers wait, as on a loaded remote display. The program runs
# with its own limit of a minute.
kill -STOP "$xvfb"
start_program "$program"
sleep 7
kill -CONT "$xvfb"
find_window
display_notice="$program_name: the display $DISPLAY has not answered yet; waiting up to 60 seconds"
[ "$(grep -cxF "$display_notice" "$work/program.err")" -eq 1 ] ||
  fail "a display paused for 7 s: standard error did not say once: $display_notice"
kill -TERM "$app"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "a display paused for 7 s: the program ended with exit code $status, not 0"
echo "$name: a display paused for 7 s: the window shown after \"$display_notice\"; exit code 0 on SIGTERM"

#!/usr/bin/env bash
# The end of the program from outside, on a virtual display: SIGTERM (log-off, shutdown), SIGHUP
# and SIGINT each close the window as the user would, and the program ends promptly with exit
# code 0; a stream of SIGTERM all through the close does no harm; SIGHUP stays ignored under
# nohup. Last, the display goes away under the running program, which then ends with the one
# other exit code, 1. Usage: termination.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?usage: termination.sh PROGRAM}")

name=termination
. "$(dirname "$0")/display.sh"
require_tools Xvfb xprop xdotool timeout nohup
export XDG_RUNTIME_DIR="$work"

start_display 1280x1024

program_ended() { ! kill -0 "$app" 2>/dev/null; }
no_window_left() { [ -z "$(xdotool search --name '^Form1$' 2>/dev/null)" ]; }

# Whether the kernel's record of the program has the signal in a mask of /proc/PID/status:
# SigCgt, the signals it handles, or SigIgn, those it ignores.
signal_in_mask() {
  local mask_name=$1 number
  number=$(kill -l "$2")
  local mask
  mask=$(sed -n "s/^$mask_name:[[:space:]]*//p" "/proc/$app/status" 2>/dev/null) || return 1
  [ -n "$mask" ] && (((16#$mask >> (number - 1)) & 1))
}
# The program handles the signal: only then can a signal sent test its handling rather than
# end a program still starting by the signal's default action.
handles() { signal_in_mask SigCgt "$1"; }
wait_until_handled() {
  wait_for 10 handles "$1" || fail "the program did not take SIG$1 in hand within $waited of its window"
}

# Waits for the program to end promptly (10 s on a quiet machine), then checks its exit code
# and that no window of it is left. The first argument says what ended it.
expect_clean_end() {
  local what=$1 status=0
  wait_for 10 program_ended || fail "the program did not end within $waited after $what"
  wait "$app" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with exit code $status after $what, not 0"
  no_window_left || fail "a window named Form1 is left after $what"
  [ ! -s "$work/program.err" ] || fail "the program wrote to standard error after $what"
  echo "$name: $what: exit code 0, window gone"
}

# A shell starts background jobs with SIGINT ignored, which the program keeps; the user's
# session does not, so the program starts here with every signal at its default.
start_default() { start_program --default-signal "$@" "$program"; }

for signal in TERM HUP INT; do
  start_default
  find_window
  wait_until_handled "$signal"
  kill -s "$signal" "$app"
  expect_clean_end "SIG$signal"
done

# Signals keep coming while the window closes and the program ends: none may stop the close
# half-way, hang it or end the program by the signal's default action.
start_default
find_window
wait_until_handled TERM
burst() { while kill -s TERM "$app" 2>/dev/null; do sleep 0.001; done; }
burst &
burster=$!
started+=("$burster")
expect_clean_end "a stream of SIGTERM"
wait "$burster" || true

# Under nohup, SIGHUP is ignored from the start and stays so: the kernel drops it, whatever
# the program is doing when it comes. SIGTERM still closes the window.
start_default nohup
find_window
wait_until_handled TERM
signal_in_mask SigIgn HUP || fail "the program took SIGHUP in hand under nohup instead of leaving it ignored"
kill -s HUP "$app"
kill -s TERM "$app"
expect_clean_end "SIGHUP under nohup, then SIGTERM"

# The display goes away: Qt ends the process itself, with exit code 1.
start_default
find_window
kill "${started[0]}"
wait "${started[0]}" 2>/dev/null || true
wait_for 10 program_ended || fail "the program did not end within $waited after its display went away"
status=0
wait "$app" || status=$?
[ "$status" -eq 1 ] || fail "the program ended with exit code $status when its display went away, not 1"
echo "$name: the display went away: exit code 1"

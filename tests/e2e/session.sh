#!/usr/bin/env bash
# The end of a session, on a virtual display with a session manager of the test's own
# (session_manager.cpp): asked to save itself at a checkpoint, the program asks the user nothing
# and goes on running; asked at log-off, it asks nothing either, and the session manager's
# "die" then closes the window, and the program ends with exit code 0.
# Usage: session.sh PROGRAM SESSION_MANAGER
set -euo pipefail
program=$(realpath "${1:?usage: session.sh PROGRAM SESSION_MANAGER}")
manager=$(realpath "${2:?usage: session.sh PROGRAM SESSION_MANAGER}")

name=session
. "$(dirname "$0")/display.sh"
require_tools Xvfb xprop xdotool
export XDG_RUNTIME_DIR="$work"
# ICE keeps its sockets and authority file under the home directory and /tmp/.ICE-unix.
export HOME="$work" ICEAUTHORITY="$work/.ICEauthority"

start_display 1280x1024

mkfifo "$work/manager.in"
"$manager" <"$work/manager.in" >"$work/manager.out" 2>"$work/manager.err" &
started+=($!)
exec 3>"$work/manager.in"
address_known() { grep -q '^SESSION_MANAGER=' "$work/manager.out"; }
wait_for 10 address_known || fail "the session manager did not start within $waited: $(cat "$work/manager.err")"
address=$(sed -n 's/^SESSION_MANAGER=//p' "$work/manager.out")

said() { grep -qxF "$1" "$work/manager.out"; }
program_ended() { ! kill -0 "$app" 2>/dev/null; }

start_program SESSION_MANAGER="$address" "$program"
find_window
wait_for 10 said registered || fail "the program did not register with the session manager within $waited"

echo checkpoint >&3
wait_for 10 said "save-done 1" || fail "the program did not answer the checkpoint within $waited: $(cat "$work/manager.out")"
# A second checkpoint answered shows the program still there after the first one had ended.
# The session manager ends when its one client goes: a write to it then fails, and says so.
saved_twice() { [ "$(grep -cxF "save-done 1" "$work/manager.out")" -ge 2 ]; }
trap '' PIPE
echo checkpoint >&3 || fail "the program ended at a checkpoint of the session: $(cat "$work/manager.out")"
wait_for 10 saved_twice || fail "the program did not answer a second checkpoint within $waited: $(cat "$work/manager.out")"
kill -0 "$app" 2>/dev/null || fail "the program ended at a checkpoint of the session"
! said interact-request || fail "the program asked the user something at a checkpoint"
echo "$name: checkpoint: saved without a question, the program goes on"

echo shutdown >&3
wait_for 10 program_ended || fail "the program did not end within $waited after the session ended"
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with exit code $status at the end of the session, not 0"
! said interact-request || fail "the program asked the user something at the end of the session"
[ -z "$(xdotool search --name '^Form1$' 2>/dev/null)" ] || fail "a window named Form1 is left"
echo "$name: log-off: saved without a question, closed by \"die\", exit code 0"

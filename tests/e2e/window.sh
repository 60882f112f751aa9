#!/usr/bin/env bash
# End-to-end run of the real program on a virtual X server (Xvfb) with a window manager
# (openbox): the frame's outer geometry, a press of the button, a screenshot, closing by Alt+F4
# with exit code 0; then start-ups without a display, which must end with exit code 1 and say so.
# Usage: window.sh PROGRAM OUTPUT_DIR. The screenshot is OUTPUT_DIR/pathtree.png.
set -euo pipefail

program=$1
output=$2
mkdir -p "$output"

name=e2e
. "$(dirname "$0")/display.sh"
require_tools Xvfb openbox xdotool xwininfo xprop import md5sum timeout

start_display 1280x1024
start_window_manager

# --- The program on the display ------------------------------------------------------------

start_program "$program"
find_window
find_frame
geometry_is_stored() { [ "$(geometry_of "$frame")" = "192,119 870x640" ]; }
# The frame arrives after the window is mapped, and the window fits itself to it then.
wait_for 10 geometry_is_stored || fail "outer geometry is $(geometry_of "$frame") after $waited, not 192,119 870x640"

read_client_geometry

# A checksum of the pixels of the tree view, which stands at 496,80 (265 x 281) in the window.
tree_pixels() {
  import -silent -window root -crop "265x281+$((client_x + 496))+$((client_y + 80))" rgb:- | md5sum
}
tree_changed_from() { [ "$(tree_pixels)" != "$1" ]; }

empty_tree=$(tree_pixels)
# Button1 stands at 232,400 (75 x 25): press it in the middle.
xdotool mousemove --sync $((client_x + 232 + 37)) $((client_y + 400 + 12)) click 1
wait_for 10 tree_changed_from "$empty_tree" || fail "the tree did not change after the button was pressed within $waited"

# Select the first node, which expands it, so that the screenshot shows the lines of a branch.
collapsed_tree=$(tree_pixels)
xdotool mousemove --sync $((client_x + 496 + 30)) $((client_y + 80 + 8)) click 1
wait_for 10 tree_changed_from "$collapsed_tree" || fail "the tree did not change when its first node was clicked within $waited"

import -silent -window root -crop "910x680+172+99" "$output/pathtree.png"

close_by_alt_f4() {
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
  xdotool key --clearmodifiers alt+F4
}
program_ended() { ! kill -0 "$app" 2>/dev/null; }
close_by_alt_f4
if ! wait_for 3 program_ended; then
  # Under heavy load openbox missed the key about once in five hundred runs, with the window
  # active and alone on the screen. Press again, but only if closing showed nothing new.
  visible=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l)
  [ "$visible" -eq 1 ] || fail "the program shows $visible windows after Alt+F4 instead of ending"
  echo "e2e: openbox missed Alt+F4; pressing it again"
  close_by_alt_f4
  wait_for 10 program_ended || fail "the program did not end after Alt+F4 within $waited"
fi
status=0
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with exit code $status after Alt+F4, not 0"
echo "e2e: window at 192,119 870x640, button pressed, closed by Alt+F4 with exit code 0"
echo "e2e: screenshot $output/pathtree.png"

# --- Without a display ---------------------------------------------------------------------

# Each case: what the environment lacks or names, and the reason the message must give.
expect_no_display() {
  local reason=$1
  shift
  local status=0
  timeout 20 env -u WAYLAND_DISPLAY "$@" "$program" >"$work/program.out" 2>"$work/program.err" || status=$?
  [ "$status" -eq 1 ] || fail "without a display ($*) the exit code was $status, not 1"
  grep -qxF "pathtree: the main window cannot be created: $reason" "$work/program.err" ||
    fail "without a display ($*) standard error did not say: $reason"
  echo "e2e: without a display ($*): exit code 1, \"$reason\""
}
expect_no_display "no display (DISPLAY is not set)" -u DISPLAY -u QT_QPA_PLATFORM
expect_no_display "no display (DISPLAY is not set)" -u DISPLAY QT_QPA_PLATFORM=xcb
expect_no_display "could not connect to display :65535" -u QT_QPA_PLATFORM DISPLAY=:65535

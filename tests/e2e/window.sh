#!/usr/bin/env bash
# End-to-end run of the real program on a virtual X server (Xvfb) with a window manager
# (openbox): the frame's outer geometry, a press of the button, a screenshot, closing by Alt+F4
# with exit code 0; then start-ups without a display, which must end with exit code 1 and say so.
# Usage: window.sh PROGRAM OUTPUT_DIR. The screenshot is OUTPUT_DIR/pathtree.png.
set -euo pipefail

program=$1
output=$2
mkdir -p "$output"

for tool in Xvfb openbox xdotool xwininfo xprop import md5sum timeout; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "e2e: $tool is missing; scripts/test installs what this test needs" >&2
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pathtree-e2e.XXXXXX")
started=()

cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "e2e: FAILED: $*" >&2
  if [ -s "$work/program.err" ]; then sed 's/^/  program: /' "$work/program.err" >&2; fi
  exit 1
}

# Runs a command again and again until it succeeds, for at most a number of seconds.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

# --- A virtual display and a window manager ------------------------------------------------

# Xvfb picks a free display number itself and writes it once it accepts connections.
mkfifo "$work/display"
# No reset when the last client goes: a client connecting meanwhile would be refused.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
started+=($!)
read -r -t 20 number <"$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$number"
server_answers() { xprop -root >/dev/null 2>&1; }
wait_for 20 server_answers || fail "Xvfb on $DISPLAY does not answer: $(cat "$work/xvfb.log")"
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# openbox with its packaged configuration, whatever the user's own says. It runs the startup
# command once it manages windows; a window mapped before then went unmanaged and stayed
# invisible about once in a hundred runs under load, so the program waits for that.
mkdir -p "$work/config"
XDG_CONFIG_HOME="$work/config" openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
started+=($!)
wm_ready() { [ -e "$work/openbox-ready" ]; }
wait_for 20 wm_ready || fail "openbox did not start on $DISPLAY: $(cat "$work/openbox.log")"

# --- The program on the display ------------------------------------------------------------

"$program" >"$work/program.out" 2>"$work/program.err" &
app=$!
started+=("$app")

# xdotool fails now and then with BadWindow when a window goes while it searches: search again.
find_window() {
  window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) || true
  [ -n "$window" ]
}
wait_for 30 find_window || fail "no visible window named Form1 appeared"

# xwininfo field of a window, such as "Absolute upper-left X".
field() { xwininfo -id "$1" | sed -n "s/^ *$2: *//p"; }

# The window manager's frame: the ancestor of the program's window just below the root.
frame=$window
while :; do
  tree=$(xwininfo -tree -id "$frame")
  parent=$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")
  root=$(sed -n 's/^ *Root window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")
  [ "$parent" = "$root" ] && break
  frame=$parent
done

# The frame's outer geometry, its X border included, as "x,y wxh".
outer_geometry() {
  local info border x y w h
  info=$(xwininfo -id "$frame")
  border=$(sed -n 's/^ *Border width: *//p' <<<"$info")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "$((x - border)),$((y - border)) $((w + 2 * border))x$((h + 2 * border))"
}
geometry_is_stored() { [ "$(outer_geometry)" = "192,119 870x640" ]; }
# The frame arrives after the window is mapped, and the window fits itself to it then.
wait_for 10 geometry_is_stored || fail "outer geometry is $(outer_geometry), not 192,119 870x640"
[ "$window" != "$frame" ] || fail "the window has no window manager frame"

client_x=$(field "$window" "Absolute upper-left X")
client_y=$(field "$window" "Absolute upper-left Y")

# A checksum of the pixels of the tree view, which stands at 496,80 (265 x 281) in the window.
tree_pixels() {
  import -silent -window root -crop "265x281+$((client_x + 496))+$((client_y + 80))" rgb:- | md5sum
}
tree_changed_from() { [ "$(tree_pixels)" != "$1" ]; }

empty_tree=$(tree_pixels)
# Button1 stands at 232,400 (75 x 25): press it in the middle.
xdotool mousemove --sync $((client_x + 232 + 37)) $((client_y + 400 + 12)) click 1
wait_for 10 tree_changed_from "$empty_tree" || fail "the tree did not change after the button was pressed"

# Select the first node, which expands it, so that the screenshot shows the lines of a branch.
collapsed_tree=$(tree_pixels)
xdotool mousemove --sync $((client_x + 496 + 30)) $((client_y + 80 + 8)) click 1
wait_for 10 tree_changed_from "$collapsed_tree" || fail "the tree did not change when its first node was clicked"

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
  wait_for 10 program_ended || fail "the program did not end after Alt+F4"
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

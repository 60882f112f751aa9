#!/usr/bin/env bash
# The real program on a high-density screen: started with QT_SCALE_FACTOR=2 under Xvfb and
# openbox, its outer frame is twice the stored place and size (give or take the window
# manager's frame rounding), and its controls and fonts are drawn at twice their stored sizes.
# Usage: hidpi.sh PROGRAM OUTPUT_DIR. The screenshot is OUTPUT_DIR/pathtree-scale2.png.
set -euo pipefail

program=$1
output=$2
mkdir -p "$output"

name=hidpi
. "$(dirname "$0")/display.sh"
require_tools Xvfb openbox xdotool xwininfo xprop import convert timeout
here=$(dirname "$(realpath "$0")")

start_display 2560x1600
start_window_manager

# Shoots the client area of the program started with the given scale factor, then ends it.
shoot_client() {
  local factor=$1 shot=$2
  start_program QT_SCALE_FACTOR="$factor" "$program"
  find_window
  find_frame
  # The window fits its frame once the frame is known; wait until it stands still.
  local before=""
  settled() {
    local now
    now=$(geometry_of "$frame")
    [ "$now" = "$before" ] && return 0
    before=$now
    sleep 0.2
    return 1
  }
  wait_for 10 settled || fail "the window did not settle at scale $factor within $waited"
  frame_geometry=$(geometry_of "$frame")
  import -silent -window "$window" -depth 8 "ppm:$shot"
  kill "$app"
  wait "$app" 2>/dev/null || true
}

shoot_client 1 "$work/scale1.ppm"
shoot_client 2 "$work/scale2.ppm"
convert "$work/scale2.ppm" "$output/pathtree-scale2.png"

# The outer frame: 2 x (192,119) and 2 x (870x640) in device pixels, within the pixel that the
# frame's margins lose when the window computes in logical pixels.
read -r x y w h < <(sed 's/[,x]/ /g' <<<"$frame_geometry")
near() { (($1 - $2 <= 2 && $2 - $1 <= 2)); }
near "$x" 384 && near "$y" 238 && near "$w" 1740 && near "$h" 1280 ||
  fail "outer frame at scale 2 is $frame_geometry, not about 384,238 1740x1280"
echo "hidpi: outer frame at scale 2 is $frame_geometry"

/usr/bin/python3 "$here/controls.py" "$work/scale1.ppm" "$work/scale2.ppm" 2

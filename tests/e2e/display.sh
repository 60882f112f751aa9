# What the end-to-end tests share, sourced by them: a virtual X server, a window manager, the
# program's window and its frame, and waiting on conditions instead of fixed sleeps. A test
# sets `name` (its prefix in messages) before sourcing this file.

work=$(mktemp -d "${TMPDIR:-/tmp}/pathtree-$name.XXXXXX")
started=()

cleanup() {
  local pid
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$name: FAILED: $*" >&2
  if [ -s "$work/program.err" ]; then sed 's/^/  program: /' "$work/program.err" >&2; fi
  exit 1
}

# Skips the test (exit 77) when a tool it needs is missing; scripts/test installs them all.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$name: $tool is missing; scripts/test installs what this test needs" >&2
      exit 77
    fi
  done
}

# A limit in seconds written for a quiet machine, as this machine needs it now (patience.py).
patience_rule=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/patience.py")
patience() { python3 "$patience_rule" "$1"; }

# Runs a command again and again until it succeeds, for at most a number of seconds as a quiet
# machine needs them, stretched by patience. Sets `waited` to the limit it had, for the message.
wait_for() {
  local seconds
  seconds=$(patience "$1")
  shift
  waited="$seconds s"
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.02
  done
}

# Starts Xvfb with a screen of the given size, exports its DISPLAY and sets `xvfb` to its process.
start_display() {
  local screen=${1:-1280x1024}
  # Xvfb picks a free display number itself and writes it once it accepts connections.
  mkfifo "$work/display"
  # No reset when the last client goes: a client connecting meanwhile would be refused.
  Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  started+=("$xvfb")
  local number limit
  limit=$(patience 20)
  read -r -t "$limit" number <"$work/display" || fail "Xvfb did not start within $limit s: $(cat "$work/xvfb.log")"
  export DISPLAY=":$number"
  server_answers() { xprop -root >/dev/null 2>&1; }
  wait_for 20 server_answers || fail "Xvfb on $DISPLAY did not answer within $waited: $(cat "$work/xvfb.log")"
  unset WAYLAND_DISPLAY
  export QT_QPA_PLATFORM=xcb
}

# Starts openbox with its packaged configuration, whatever the user's own says. It runs the
# startup command once it manages windows; a window mapped before then went unmanaged and
# stayed invisible about once in a hundred runs under load, so this waits for that.
start_window_manager() {
  mkdir -p "$work/config"
  XDG_CONFIG_HOME="$work/config" openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
  started+=($!)
  wm_ready() { [ -e "$work/openbox-ready" ]; }
  wait_for 20 wm_ready || fail "openbox did not start on $DISPLAY within $waited: $(cat "$work/openbox.log")"
}

# Starts the program (with any environment assignments given before it) and sets `app`.
start_program() {
  env "$@" >"$work/program.out" 2>"$work/program.err" &
  app=$!
  started+=("$app")
}

# Sets `window` to the program's visible window "Form1".
find_window() {
  # xdotool fails now and then with BadWindow when a window goes while it searches: search again.
  search_window() {
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1) || true
    [ -n "$window" ]
  }
  wait_for 30 search_window || fail "no visible window named Form1 appeared within $waited"
}

# Sets `frame` to the window manager's frame: the ancestor of the window just below the root.
find_frame() {
  frame=$window
  local tree parent root
  while :; do
    tree=$(xwininfo -tree -id "$frame")
    parent=$(sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")
    root=$(sed -n 's/^ *Root window id: \(0x[0-9a-f]*\).*/\1/p' <<<"$tree")
    [ "$parent" = "$root" ] && break
    frame=$parent
  done
  [ "$window" != "$frame" ] || fail "the window has no window manager frame"
}

# A window's geometry as "x,y wxh", its X border included.
geometry_of() {
  local info border x y w h
  info=$(xwininfo -id "$1")
  border=$(sed -n 's/^ *Border width: *//p' <<<"$info")
  x=$(sed -n 's/^ *Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/^ *Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/^ *Width: *//p' <<<"$info")
  h=$(sed -n 's/^ *Height: *//p' <<<"$info")
  echo "$((x - border)),$((y - border)) $((w + 2 * border))x$((h + 2 * border))"
}

# Sets client_x, client_y, client_width and client_height to the program window's geometry.
read_client_geometry() {
  local geometry
  geometry=$(geometry_of "$window")
  client_x=${geometry%%,*}
  geometry=${geometry#*,}
  client_y=${geometry%% *}
  geometry=${geometry#* }
  client_width=${geometry%x*}
  client_height=${geometry#*x}
}

. "$(dirname "${BASH_SOURCE[0]}")/desktop_lock.sh"

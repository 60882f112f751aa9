#!/usr/bin/env bash
# The real program read by the real screen reader: Orca, speaking through speech-dispatcher's
# dummy output module (no sound), in a private D-Bus session, with the program on a virtual
# display, driven by the keyboard; orca_check.py checks Orca's debug record step by step. The
# program gets no switch for accessibility: Orca turns it on, as on a desktop. Usage: orca.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?usage: orca.sh PROGRAM}")
tools=(Xvfb xprop xdotool openbox dbus-run-session orca speech-dispatcher /usr/bin/python3)

. "$(dirname "$0")/dbus_session.sh"
enter_private_dbus_session orca "$0" "$@"

name=orca
. "$(dirname "$0")/display.sh"
require_tools "${tools[@]}"
here=$(dirname "$(realpath "$0")")
# Orca and speech-dispatcher keep their settings, sockets and caches here, not in the user's.
export XDG_RUNTIME_DIR="$work" HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME" "$work/speechd" "$work/orca"

start_display 1280x1024
start_window_manager

# Speech goes to the dummy module, its sound through libao to libao's null driver: no sound.
cat >"$work/speechd/speechd.conf" <<'CONF'
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
AudioOutputMethod "libao"
CONF
echo "default_driver=null" >"$HOME/.libao"
speech-dispatcher --run-single --timeout 0 --config-dir "$work/speechd" --socket-path "$work/speechd.sock" \
  --log-dir "$work" >"$work/speechd.out" 2>&1 &
started+=($!)
export SPEECHD_ADDRESS="unix_socket:$work/speechd.sock"
speech_ready() { [ -S "$work/speechd.sock" ]; }
wait_for 20 speech_ready || fail "speech-dispatcher did not start within $waited: $(cat "$work/speechd.out")"

# Orca's defaults, with the position of an item spoken ("2 of 3"), as many users have it.
cat >"$work/orca/user-settings.conf" <<'CONF'
{"general": {"enablePositionSpeaking": true}, "pronunciations": {}, "keybindings": {},
 "profiles": {"default": {"profile": ["Default", "default"], "enablePositionSpeaking": true}}}
CONF
# Orca buffers its debug record; this has it write each line as it comes, so that every step
# can be waited for in the record itself.
cat >"$work/orca/orca-customizations.py" <<'PY'
import orca.debug
if orca.debug.debugFile:
    orca.debug.debugFile.reconfigure(line_buffering=True)
PY
record=$work/orca.debug
# Orca outlives SIGTERM while it is busy, and a second one will not start beside it: every Orca
# this test started is killed at its end.
orcas=()
trap 'kill -KILL "${orcas[@]}" 2>/dev/null || true; cleanup' EXIT
orca_ready() { grep -q "SPEECH OUTPUT: 'Screen reader on.'" "$record" 2>/dev/null; }
# Starts Orca with a new record, in place of any Orca already running here (options: --replace).
start_orca() {
  rm -f "$record"
  orca "$@" --user-prefs "$work/orca" --debug-file="$record" >"$work/orca.out" 2>&1 &
  started+=($!)
  orcas+=($!)
  wait_for 30 orca_ready || fail "Orca did not start within $waited: $(cat "$work/orca.out")"
}
start_orca

# Under AddressSanitizer, no leak check at the end of this test: Qt's accessibility bridge copies
# each key event for the screen reader and frees the copy when the answer comes or after 100 ms,
# and Alt+F4 ends the program before that. A suppression by the stack of that copy needs whole
# stacks for every allocation, which slowed the program so much on a loaded machine that Orca
# never saw its window. The AT-SPI test checks the accessibility code for leaks.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"; fi
start_program "$program"
find_window

# The program is known to assistive technology once the AT-SPI registry lists it.
program_registered() {
  /usr/bin/python3 -c 'import sys, pyatspi
desktop = pyatspi.Registry.getDesktop(0)
sys.exit(not any(app is not None and app.name == "pathtree" for app in desktop))' 2>/dev/null
}
wait_for 30 program_registered || fail "the program was not in the AT-SPI registry within $waited"
# Orca speaks the window when the program tells it of its activation, and at its own start it
# speaks the window that is active then. Under load Orca's record was seen to lack the window
# altogether, and an activation made again through the window manager does not reach Orca
# (Qt 6.4's bridge sends it no second one): started again, Orca reads the active window itself.
window_spoken() { grep -q "SPEECH OUTPUT: 'Form1 frame.'" "$record" 2>/dev/null; }
for attempt in 1 2 3; do
  wait_for 10 window_spoken && break
  echo "orca: Orca did not speak the window within $waited; starting Orca again"
  start_orca --replace
done
window_spoken || fail "Orca did not speak the window in three starts"
/usr/bin/python3 "$here/orca_check.py" "$record" || {
  cp "$record" "$(dirname "$program")/orca.debug" 2>/dev/null || true
  fail "the program as Orca speaks and shows it (its record: $(dirname "$program")/orca.debug)"
}

# Alt+F4 closed the window: the program ends with exit code 0.
status=0
program_ended() { ! kill -0 "$app" 2>/dev/null; }
wait_for 20 program_ended || fail "the program did not end within $waited after Alt+F4"
wait "$app" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with exit code $status after Alt+F4"
echo "orca: the window closed by Alt+F4, exit code 0"

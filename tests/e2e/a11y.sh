#!/usr/bin/env bash
# The real program on a virtual display, read and driven through AT-SPI in a private D-Bus
# session, as a screen reader or a switch user would (a11y_check.py). Usage: a11y.sh PROGRAM
set -euo pipefail
program=$(realpath "${1:?usage: a11y.sh PROGRAM}")
tools=(Xvfb xprop xdotool openbox dbus-run-session /usr/bin/python3)

. "$(dirname "$0")/dbus_session.sh"
enter_private_dbus_session a11y "$0" "$@"

name=a11y
. "$(dirname "$0")/display.sh"
require_tools "${tools[@]}"
here=$(dirname "$(realpath "$0")")
export XDG_RUNTIME_DIR="$work"

start_display 1280x1024
# A window manager makes the window active, as on a desktop: only then has a control the focus.
start_window_manager
# Qt talks to AT-SPI only when accessibility is on; this turns it on for this program alone.
start_program QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program"

# Debian's own python3 has pyatspi; another python3 that PATH finds first may not.
/usr/bin/python3 "$here/a11y_check.py" || fail "the program as assistive technology sees it"

# What the tests that read the program through AT-SPI share, sourced by them before display.sh:
# a D-Bus session of their own, on which AT-SPI's bus and registry start for them alone.

# Runs the sourcing script again inside dbus-run-session, unless it runs there already. A tool of
# `tools` that is missing skips the test (exit 77) here already: without dbus-run-session the
# exec would fail with 127, not skip. Usage: enter_private_dbus_session NAME "$0" "$@"
enter_private_dbus_session() {
  local test_name=$1 script=$2 tool
  shift 2
  [ -n "${PATHTREE_IN_DBUS_SESSION:-}" ] && return 0
  for tool in "${tools[@]}"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "$test_name: $tool is missing; scripts/test installs what this test needs" >&2
      exit 77
    fi
  done
  export PATHTREE_IN_DBUS_SESSION=1
  exec dbus-run-session -- bash "$script" "$@"
}

# One test on a display at a time on this machine, whichever run it belongs to: side by side,
# tests delayed the windows, events and speech that each waits for, and Orca refuses to start
# while another Orca of the same user runs. CTest runs them one at a time (RESOURCE_LOCK
# desktop); this lock holds for two runs at once as well. Sourced by display.sh, and by a test
# whose workers share its turn: they inherit the lock, and PATHTREE_DESKTOP_LOCKED says so.
if [ -z "${PATHTREE_DESKTOP_LOCKED:-}" ]; then
  exec 9>"${TMPDIR:-/tmp}/pathtree-desktop-$(id -u).lock"
  desktop_limit=$(python3 "$(dirname "${BASH_SOURCE[0]}")/../support/patience.py" 480)
  flock -w "$desktop_limit" 9 || {
    echo "$name: FAILED: another run's test held the desktop lock for $desktop_limit s" >&2
    exit 1
  }
  export PATHTREE_DESKTOP_LOCKED=1
fi

#!/usr/bin/env bash
# One failed allocation at each step of a press of the button, in the real program on a virtual
# X server with a window manager: for every N from FIRST to LAST (by STEP), the program is started
# with the allocation shim making the N-th allocation after the press begins fail, the button is
# pressed, and what follows is sorted into one of:
#   box    the error box showed; once closed, the next press gave the whole tree, and Alt+F4 ended
#          the program with exit code 0;
#   exit1  the program ended by itself with exit code 1 and a line on standard error that says
#          why ("pathtree: ...", or Qt's own when the X connection could not allocate);
#   on     no box and no end: the next press gave the whole tree (the failed press may have
#          drawn it wrongly), and Alt+F4 ended with 0;
#   other  anything else (an abort, a crash, a hang, a tree that no press brings back).
# Runs WORKERS displays side by side, each N with a fresh program. Fails when any run is "other".
# Usage: allocation_sweep.sh PROGRAM SHIM KIND STEP WORKERS [FIRST LAST]
#   KIND: "new" (operator new raises std::bad_alloc) or "malloc" (malloc gives null).
#   FIRST, LAST: the allocations to fail; by default every one of a press, from the first to the
#   last of the delayed painting after it, as a press without failure counts them.
set -euo pipefail

if [ "${1:-}" = --worker ] || [ "${1:-}" = --size ]; then
  mode=$1 program=$2 shim=$3 kind=$4 results=$5
  shift 5
  name="allocation-sweep-$BASHPID"
  . "$(dirname "$0")/display.sh"
  start_display 1280x1024
  start_window_manager

  program_ended() { ! kill -0 "$app" 2>/dev/null; }
  tree_pixels() {
    import -silent -window root -crop "265x281+$((client_x + 496))+$((client_y + 80))" rgb:- 2>/dev/null | md5sum
  }
  # The box is titled with the application title, the program file's name.
  box_window() { xdotool search --onlyvisible --name "^$(basename "$program")\$" 2>/dev/null | head -n 1; }
  box_shown() { [ -n "$(box_window)" ]; }
  tree_is_full() { [ "$(tree_pixels)" = "$full_tree" ]; }
  # The first press is over: the box is up, the program has ended, or the whole tree stands.
  press_answered() { program_ended || box_shown || tree_is_full; }
  # The pointer leaves the button first: --sync waits for a move, and a run's pointer starts
  # where the last run's press left it.
  press() {
    xdotool mousemove --sync 1 1 mousemove --sync $((client_x + 232 + 37)) $((client_y + 400 + 12)) click 1
  }
  close_box() {
    local box
    box=$(box_window)
    [ -n "$box" ] || return 0
    xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
    xdotool key Return
    box_gone() { program_ended || ! box_shown; }
    wait_for 10 box_gone
  }
  close_window() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+F4
    wait_for 3 program_ended || { xdotool key --clearmodifiers alt+F4; wait_for 10 program_ended; }
  }
  stop_program() {
    kill -9 "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  }
  # What became of the program once it ended by itself.
  ended_as() {
    local status=0
    wait "$app" || status=$?
    # Its own line, or Qt's when the X connection's library could not allocate ("The X11
    # connection broke: Out of memory"), which ends the program with exit code 1 as well.
    if [ "$status" -eq 1 ] && grep -qE "^($(basename "$program"): |The X11 connection broke)" "$work/program.err"; then
      echo exit1
    else
      echo "other (exit status $status: $(grep -v XDG_RUNTIME "$work/program.err" | head -n 1))"
    fi
  }

  # One run; prints the outcome. Presses until one after the failure has given the whole tree
  # without a box, two presses at least; a press after the first is given time to run, since the
  # tree it leaves looks like the one before it.
  run() {
    start_program LD_PRELOAD="$shim" PATHTREE_FAIL_KIND="$kind" PATHTREE_FAIL_ALLOCATION="$1" "$program"
    find_window
    read_client_geometry
    local outcome=on presses=0 clean=false
    until [ "$presses" -ge 2 ] && $clean; do
      [ "$presses" -lt 3 ] || { echo "other (no press after the failure gave the whole tree)"; stop_program; return; }
      press
      presses=$((presses + 1))
      [ "$presses" -eq 1 ] || sleep 0.3
      # A press whose drawing came out wrong (Qt skips what it cannot allocate for) counts as
      # not clean; the next press must draw the whole tree.
      clean=true
      wait_for 5 press_answered || clean=false
      program_ended && { ended_as; return; }
      if box_shown; then
        outcome=box clean=false
        close_box || { echo "other (the box did not close)"; stop_program; return; }
        program_ended && { ended_as; return; }
      fi
    done
    close_window || { echo "other (Alt+F4 did not end the program)"; stop_program; return; }
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || { echo "other (exit status $status after Alt+F4)"; return; }
    echo "$outcome"
  }

  if [ "$mode" = --size ]; then
    # A press without failure: the whole tree it leaves, and how many allocations it makes,
    # which the shim tells when the next press begins.
    start_program LD_PRELOAD="$shim" PATHTREE_FAIL_KIND="$kind" PATHTREE_COUNT_ALLOCATIONS=1 "$program"
    find_window
    read_client_geometry
    empty_tree=$(tree_pixels)
    press
    tree_settled() {
      local now
      now=$(tree_pixels)
      [ "$now" != "$empty_tree" ] && [ "$now" = "${last_pixels:-}" ] && return 0
      last_pixels=$now
      return 1
    }
    wait_for 10 tree_settled || fail "the tree did not change after a press without failure within $waited"
    press
    counted() { grep -q '^allocations of the press: ' "$work/program.err"; }
    wait_for 10 counted || fail "the shim did not count the allocations of the press within $waited"
    close_window || fail "Alt+F4 did not end the program"
    wait "$app" || fail "the program without failure did not end with exit code 0"
    echo "$(sed -n 's/^allocations of the press: //p' "$work/program.err") $last_pixels" >"$results"
    exit 0
  fi

  full_tree=$1
  shift
  for n in "$@"; do echo "$n $(run "$n")" >>"$results"; done
  exit 0
fi

program=$1 shim=$2 kind=$3 step=$4 workers=$5
name=allocation-sweep
for tool in Xvfb openbox xdotool xwininfo xprop import md5sum; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$name: $tool is missing" >&2; exit 77; }
done
results=$(mktemp -d "${TMPDIR:-/tmp}/pathtree-sweep.XXXXXX")
trap 'rm -rf "$results"' EXIT
# The workers' displays take one turn on the desktop, this test's.
. "$(dirname "$0")/desktop_lock.sh"

# Bash tells of every child that a signal ended; the outcomes say that already.
quiet() { grep -vE '^.*: line [0-9]+: +[0-9]+ (Aborted|Segmentation fault|Killed|Bus error).*$' >&2 || true; }

bash "$0" --size "$program" "$shim" "$kind" "$results/size" 2> >(quiet) ||
  { echo "$name: FAILED: a press without failure did not run as it should" >&2; exit 1; }
read -r press_allocations full_tree <"$results/size"
first=${6:-1} last=${7:-$press_allocations}

# Deal the N values out in turn, so that each worker meets early and late ones alike.
mapfile -t values < <(seq "$first" "$step" "$last")
pids=()
for ((worker = 0; worker < workers; ++worker)); do
  mine=()
  for ((i = worker; i < ${#values[@]}; i += workers)); do mine+=("${values[i]}"); done
  bash "$0" --worker "$program" "$shim" "$kind" "$results/$worker.out" "$full_tree" "${mine[@]}" 2> >(quiet) &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || { echo "$name: FAILED: a worker could not run its share" >&2; exit 1; }

sort -n "$results"/*.out >"$results/all"
echo "$name ($kind; a press makes $press_allocations allocations; allocations $first to $last by $step):"
for outcome in box exit1 on; do
  echo "  $outcome: $(grep -c " $outcome\$" "$results/all" || true)"
done
others=$(grep -vE " (box|exit1|on)\$" "$results/all" || true)
echo "  other: $(grep -c . <<<"$others" || true)"
if [ -n "$others" ]; then
  sed 's/^/    allocation /' <<<"$others"
  echo "$name: FAILED: runs that ended neither in the error box nor with exit code 1" >&2
  exit 1
fi

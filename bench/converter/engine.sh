#!/usr/bin/env bash
# One conversion engine for every reading: the table of its speed and memory targets, for the
# converter before (a Release build of BEFORE, 8a8f4d0 by default) and after (this tree's, or a
# Release build of AFTER), each column in one run. Whole process; each group of commands runs in
# rounds of one run of each (medians); each command runs once more alone under GNU time for its
# peak RSS, its output compared byte for byte with what it must equal. The rows:
# - every list reading (-d /, -d / -m, -d / -m -s, -d / --sort=name, --labels, -z) against the
#   default reading of the same tree, at 1e6 and 1e7 (make_codes' codes, and the same codes with
#   "/" for "-", with a label per line, as NUL-ended records): within 1.5x; and the default
#   reading, -d /, -d / -m, -d / -m -s and -z from a pipe (cat FILE | ...) against the same from
#   the file (no target; a pipe's peak RSS leaves out the bytes it keeps in memory, up to its size);
# - -d / -m -s on make_paths.py's shuffled 1e6 paths against tree --fromfile: at least 20x;
# - --sorted -d / and --sorted -d / -m on 1e7 (and with --big 1e8) paths under one root, and
#   --sorted on 4e6 distinct roots, from a file and from a pipe: peak at most 32 MB, time per path
#   within 1.2x of the default reading's at 1e7;
# - -m -s -d / -c on 80,000 roots and on 80,000 siblings under one parent, crafted against the
#   tables' hash under the fixed key of make_collisions, against random names: within 2x;
# - on one CPU (taskset -c 0) every mode within 1.05x of --parallel=1; on four (taskset -c 0-3)
#   the default reading of 1e7 at least 2x faster than --parallel=1;
# - the default reading within 1.5x of cat FILE > out at 1e6 and 1e7; --tree, -J and -H each
#   within 2x of cat of its own bytes to a file; every form's peak within 2x of the outline's.
# The 1e8 inputs (GBs) are made under a folder of /tmp removed at the end, and only with --big;
# their commands run once each, timed by GNU time in the run that gives their peak.
# The raw results of a column stay in RESULTS/COLUMN (RESULTS: build/bench-converter/engine by
# default), so that a column run later is shown beside one run before; the table shows every
# column found there, with the machine's load during each run.
# Usage: [BEFORE=REV] [AFTER=REV] [RESULTS=DIR] bench/converter/engine.sh [--big] [--column before|after|both]
set -euo pipefail
cd "$(dirname "$0")/../.."
big=0
columns=(before after)
while [ $# -gt 0 ]; do
  case $1 in
    --big) big=1 ;;
    --column) shift; case ${1:-} in before | after) columns=("$1") ;; both) ;; *) echo "engine.sh: --column before|after|both" >&2; exit 2 ;; esac ;;
    *) echo "usage: [BEFORE=REV] [AFTER=REV] [RESULTS=DIR] bench/converter/engine.sh [--big] [--column before|after|both]" >&2; exit 2 ;;
  esac
  shift
done
BEFORE=${BEFORE:-8a8f4d0}
[[ " ${columns[*]} " == *" before "* ]] || BEFORE=
. bench/converter/builds.sh
after=$ours
[ -z "${AFTER:-}" ] || after=$(revision_converter "$AFTER" after)
results=$(realpath -m "${RESULTS:-$build/engine}")
mkdir -p "$results"

# The inputs: one tree as codes, as paths, with labels and as records; make_paths.py's list; one
# root over the paths; distinct roots; crafted and random names.
for n in 1000000 10000000; do
  codes_of "$n" >/dev/null
  [ -s "$data/labelled-$n.txt" ] || awk '{ print $0 "\tL" NR }' "$data/codes-$n.txt" >"$data/labelled-$n.txt"
  [ -s "$data/records-$n.txt" ] || tr '\n' '\0' <"$data/codes-$n.txt" >"$data/records-$n.txt"
done
[ -s "$data/shuffled-1000000.txt" ] ||
  python3 bench/converter/make_paths.py 1000000 "$data/found-1000000.txt" "$data/shuffled-1000000.txt"
for n in 1000000 10000000; do
  [ -s "$data/oneroot-$n.txt" ] || sed 's|^|root/|' "$data/paths-$n.txt" >"$data/oneroot-$n.txt"
done
[ -s "$data/roots-4000000.txt" ] ||
  awk 'BEGIN { for (i = 1; i <= 4000000; i++) printf "r%09d-x\n", i }' >"$data/roots-4000000.txt"
for kind in keyed-roots random-roots keyed-siblings random-siblings; do
  [ -s "$data/$kind.txt" ] || "$build/generator/make_collisions" "$kind" 80000 "$data/$kind.txt"
done
scratch=$(mktemp -d /tmp/pathtree-engine.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
if [ "$big" = 1 ]; then
  "$build/generator/make_codes" 100000000 "$scratch/codes-100000000.txt" "$scratch/paths-100000000.txt" >&2
  sed 's|^|root/|' "$scratch/paths-100000000.txt" >"$scratch/oneroot-100000000.txt"
  rm "$scratch/paths-100000000.txt"
fi

load() { cut -d' ' -f1-3 /proc/loadavg; }

# A group's commands in rounds, named GROUP NAME in the results, each run writing a new file (the
# old one removed before it, untimed); a command that fails is timed too and shown failed by its
# peak run: group GROUP RUNS NAME COMMAND [NAME COMMAND]...
group() {
  local name=$1 runs=$2; shift 2
  local args=(--ignore-failure)
  while [ $# -gt 0 ]; do
    args+=(--prepare "rm -f $scratch/timed" -n "$name $1" "$2 > $scratch/timed")
    shift 2
  done
  echo "$name: load $(load)" >>"$column_dir/load"
  echo "$name:" >&2
  in_rounds "$column_dir/$name.json" "$runs" "${args[@]}" >&2
  rm -f "$scratch/timed"
}

# One run of COMMAND under GNU time (the program's own process where it reads a pipe), its
# output compared with EXPECTED (a file, or - for none): peak NAME EXPECTED COMMAND
# Writes NAME, seconds, peak KB, exit status and same/DIFFERENT/- to the column's peaks, and the
# start of what a failed run said to its checks.
peak() {
  local name=$1 expected=$2 command=$3 timed
  timed="/usr/bin/time -f '%e %M' -o $scratch/time"
  if [[ $command == "cat "*" | "* ]]; then command=${command/ | / | $timed }; else command="$timed $command"; fi
  local status=0
  sh -c "$command >$scratch/out 2>$scratch/err" || status=$?
  [ "$status" = 0 ] || echo "$name: exit $status: $(head -c 300 "$scratch/err" | head -n 2 | tr '\n' ' ')" >>"$column_dir/checks"
  local same=-
  if [ "$expected" != - ]; then
    if cmp -s "$scratch/out" "$expected"; then same=same; else same=DIFFERENT; fi
  fi
  echo "$name $(tail -1 "$scratch/time") $status $same" >>"$column_dir/peaks"
  rm -f "$scratch/out" "$scratch/err"
}

# The outline of codes under one root "root": the expected output of a one-root list.
under_root() {  # PROGRAM CODES OUT
  { echo root; "$1" "$2" | sed 's/^/\t/'; } >"$3"
}

measure_column() {  # PROGRAM
  local p=$1 n
  rm -rf "$column_dir" && mkdir -p "$column_dir"
  { echo "program $p"; echo "cpus $(nproc)"; echo "start $(date -u +%FT%TZ) load $(load)"; } >"$column_dir/about"

  for n in 1000000 10000000; do
    local lists=(
      "default" "$p $data/codes-$n.txt"
      "-d /" "$p -d / $data/paths-$n.txt"
      "-d / -m" "$p -d / -m $data/paths-$n.txt"
      "-d / -m -s" "$p -d / -m -s $data/paths-$n.txt"
      "-d / --sort=name" "$p -d / --sort=name $data/paths-$n.txt"
      "--labels" "$p --labels $data/labelled-$n.txt"
      "-z" "$p -z $data/records-$n.txt"
      "default, pipe" "cat $data/codes-$n.txt | $p"
      "-d /, pipe" "cat $data/paths-$n.txt | $p -d /"
      "-d / -m, pipe" "cat $data/paths-$n.txt | $p -d / -m"
      "-d / -m -s, pipe" "cat $data/paths-$n.txt | $p -d / -m -s"
      "-z, pipe" "cat $data/records-$n.txt | $p -z"
    )
    group "lists-$n" "$([ "$n" = 1000000 ] && echo 7 || echo 3)" "${lists[@]}"
    "$p" "$data/codes-$n.txt" >"$scratch/default"
    for ((i = 0; i < ${#lists[@]}; i += 2)); do
      if [ "${lists[i]}" = --labels ]; then
        peak "lists-$n ${lists[i]}" - "${lists[i + 1]}"
        sh -c "${lists[i + 1]}" | sed -E 's/\tL[0-9]+$//' | cmp -s - "$scratch/default" &&
          echo "lists-$n --labels, labels cut: same" >>"$column_dir/checks" ||
          echo "lists-$n --labels, labels cut: DIFFERENT" >>"$column_dir/checks"
      else
        peak "lists-$n ${lists[i]}" "$scratch/default" "${lists[i + 1]}"
      fi
    done
  done

  group tree 5 "-d / -m -s" "$p -d / -m -s $data/shuffled-1000000.txt" "tree --fromfile" "tree --fromfile $data/shuffled-1000000.txt"
  peak "tree -d / -m -s" - "$p -d / -m -s $data/shuffled-1000000.txt"

  local one=$data/oneroot-10000000.txt roots=$data/roots-4000000.txt
  local sorted=(
    "default 1e7" "$p $data/codes-10000000.txt"
    "--sorted -d / 1e7 one root" "$p --sorted -d / $one"
    "--sorted -d / 1e7 one root, pipe" "cat $one | $p --sorted -d /"
    "--sorted -d / -m 1e7 one root" "$p --sorted -d / -m $one"
    "--sorted -d / -m 1e7 one root, pipe" "cat $one | $p --sorted -d / -m"
    "--sorted 4e6 roots" "$p --sorted $roots"
    "--sorted 4e6 roots, pipe" "cat $roots | $p --sorted"
  )
  group sorted 3 "${sorted[@]}"
  under_root "$p" "$data/codes-10000000.txt" "$scratch/one-root"
  "$p" "$roots" >"$scratch/roots"
  for ((i = 2; i < ${#sorted[@]}; i += 2)); do
    local expected=$scratch/one-root
    [[ ${sorted[i]} != *roots* ]] || expected=$scratch/roots
    peak "sorted ${sorted[i]}" "$expected" "${sorted[i + 1]}"
  done
  peak "sorted default 1e7" - "${sorted[1]}"
  rm -f "$scratch/one-root" "$scratch/roots"
  if [ "$big" = 1 ]; then
    one=$scratch/oneroot-100000000.txt
    echo "sorted-big: load $(load)" >>"$column_dir/load"
    # The expected outline from the window's reading of the same codes, written as it is read.
    { echo root; "$p" --sorted "$scratch/codes-100000000.txt" | sed 's/^/\t/'; } >"$scratch/one-root"
    peak "sorted-big --sorted -d / 1e8 one root" "$scratch/one-root" "$p --sorted -d / $one"
    peak "sorted-big --sorted -d / 1e8 one root, pipe" "$scratch/one-root" "cat $one | $p --sorted -d /"
    peak "sorted-big --sorted -d / -m 1e8 one root" "$scratch/one-root" "$p --sorted -d / -m $one"
    peak "sorted-big --sorted -d / -m 1e8 one root, pipe" "$scratch/one-root" "cat $one | $p --sorted -d / -m"
    rm -f "$scratch/one-root"
  fi

  local crowds=()
  for kind in keyed-roots random-roots keyed-siblings random-siblings; do
    crowds+=("$kind" "$p -m -s -d / -c $data/$kind.txt")
  done
  group collisions 7 "${crowds[@]}"
  for ((i = 0; i < ${#crowds[@]}; i += 2)); do peak "collisions ${crowds[i]}" - "${crowds[i + 1]}"; done

  if "$p" --help | grep -q -e --parallel; then
    local modes=(
      "default" "$data/codes-1000000.txt"
      "-d /" "-d / $data/paths-1000000.txt"
      "-d / -m" "-d / -m $data/paths-1000000.txt"
      "-d / -m -s" "-d / -m -s $data/paths-1000000.txt"
      "-d / --sort=name" "-d / --sort=name $data/paths-1000000.txt"
      "--labels" "--labels $data/labelled-1000000.txt"
      "-z" "-z $data/records-1000000.txt"
      "--merge" "--merge $data/codes-1000000.txt"
      "--sorted" "--sorted $data/codes-1000000.txt"
      "--sorted -d / one root" "--sorted -d / $data/oneroot-1000000.txt"
      "--tree" "--tree $data/codes-1000000.txt"
    )
    local one_cpu=()
    for ((i = 0; i < ${#modes[@]}; i += 2)); do
      one_cpu+=("${modes[i]}" "taskset -c 0 $p ${modes[i + 1]}" "${modes[i]} -j1" "taskset -c 0 $p --parallel=1 ${modes[i + 1]}")
      # shellcheck disable=SC2086
      cmp -s <(taskset -c 0 "$p" ${modes[i + 1]}) <("$p" --parallel=1 ${modes[i + 1]}) &&
        echo "one-cpu ${modes[i]} against --parallel=1: same" >>"$column_dir/checks" ||
        echo "one-cpu ${modes[i]} against --parallel=1: DIFFERENT" >>"$column_dir/checks"
    done
    # Nine rounds: one CPU is shared with whatever else the machine runs.
    group one-cpu 9 "${one_cpu[@]}"
    group four-cpus 5 "default 1e7" "taskset -c 0-3 $p $data/codes-10000000.txt" \
      "default 1e7 -j1" "taskset -c 0-3 $p --parallel=1 $data/codes-10000000.txt"
  fi

  for n in 1000000 10000000; do
    local forms=() form
    for form in outline --tree -J -H; do
      local option=$form
      [ "$form" != outline ] || option=
      sh -c "$p $option $data/codes-$n.txt" >"$scratch/form$form"
      forms+=("$form" "$p $option $data/codes-$n.txt" "cat $form" "cat $scratch/form$form")
    done
    forms[2]="cat"
    forms[3]="cat $data/codes-$n.txt"
    group "forms-$n" "$([ "$n" = 1000000 ] && echo 9 || echo 5)" "${forms[@]}"
    for form in outline --tree -J -H; do
      local option=$form
      [ "$form" != outline ] || option=
      peak "forms-$n $form" "$scratch/form$form" "$p $option $data/codes-$n.txt"
    done
    rm -f "$scratch"/form*
  done
  echo "end $(date -u +%FT%TZ) load $(load)" >>"$column_dir/about"
}

for column in "${columns[@]}"; do
  column_dir=$results/$column
  echo "== $column ==" >&2
  if [ "$column" = before ]; then
    measure_column "$before"
    echo "revision $BEFORE" >>"$column_dir/about"
  else
    measure_column "$after"
    echo "revision ${AFTER:-$(git rev-parse --short HEAD) (this tree)}" >>"$column_dir/about"
  fi
done
python3 bench/converter/engine_report.py "$results"

#!/usr/bin/env python3
"""The table of bench/converter/engine.sh: each target's figure in every column found under
RESULTS (before, after), from the medians of the rounds and the peaks of the runs alone, with
whether it is met, then what the outputs were compared with, and the load of each run.
Usage: engine_report.py RESULTS"""
import json
import os
import statistics
import sys

LISTS = ("-d /", "-d / -m", "-d / -m -s", "-d / --sort=name", "--labels", "-z")
PIPED = ("default", "-d /", "-d / -m", "-d / -m -s", "-z")
SIZES = ((1000000, "1e6"), (10000000, "1e7"))
SORTED = ("--sorted -d / 1e7 one root", "--sorted -d / 1e7 one root, pipe", "--sorted -d / -m 1e7 one root",
          "--sorted -d / -m 1e7 one root, pipe", "--sorted 4e6 roots", "--sorted 4e6 roots, pipe")
SORTED_BIG = ("--sorted -d / 1e8 one root", "--sorted -d / 1e8 one root, pipe", "--sorted -d / -m 1e8 one root",
              "--sorted -d / -m 1e8 one root, pipe")
MODES = ("default", *LISTS, "--merge", "--sorted", "--sorted -d / one root", "--tree")
FORMS = ("--tree", "-J", "-H")


class Column:
    """One column's raw results: medians by group and name, and each run alone."""

    def __init__(self, folder):
        self.medians = {}
        for name in os.listdir(folder):
            if name.endswith(".json"):
                for r in json.load(open(os.path.join(folder, name)))["results"]:
                    self.medians[r["command"]] = r["median"]
        self.runs = {}
        for line in open(os.path.join(folder, "peaks")).read().splitlines():
            name, seconds, kb, status, same = line.rsplit(" ", 4)
            self.runs[name] = dict(seconds=float(seconds), mb=int(kb) / 1024, status=int(status), same=same)
        self.about = open(os.path.join(folder, "about")).read().splitlines()
        self.loads = open(os.path.join(folder, "load")).read().splitlines()
        checks = os.path.join(folder, "checks")
        self.checks = open(checks).read().splitlines() if os.path.exists(checks) else []

    def median(self, name):
        return self.medians.get(name)

    def failed(self, name):
        run = self.runs.get(name)
        return run is not None and run["status"] != 0


def ratio(a, b):
    return None if a is None or b is None else a / b


def rows(c):
    """(row, figure or None, target text, test) for column c, in the issue's order."""
    out = []
    for n, size in SIZES:
        default = c.median(f"lists-{n} default")
        for reading in LISTS:
            out.append((f"{reading} / default, {size}", ratio(c.median(f"lists-{n} {reading}"), default), "<= 1.5",
                        lambda v: v <= 1.5, f"lists-{n} {reading}"))
        for reading in PIPED:
            key = f"lists-{n} {reading}, pipe"
            out.append((f"{reading}, pipe / from the file, {size}", ratio(c.median(key), c.median(f"lists-{n} {reading}")),
                        "-", None, key))
            run = c.runs.get(key)
            out.append((f"{reading}, pipe: peak MB, {size}", run and run["mb"], "-", None, key))
    out.append(("tree --fromfile / -d / -m -s, shuffled 1e6", ratio(c.median("tree tree --fromfile"),
                                                                     c.median("tree -d / -m -s")),
                ">= 20", lambda v: v >= 20, "tree -d / -m -s"))
    per_default = ratio(c.median("sorted default 1e7"), 1e7)
    for name in SORTED:
        count = 4e6 if "4e6" in name else 1e7
        key = f"sorted {name}"
        run = c.runs.get(key)
        out.append((f"{name}: peak MB", run and run["mb"], "<= 32", lambda v: v <= 32, key))
        out.append((f"{name}: time per path / default's 1e7", ratio(ratio(c.median(key), count), per_default),
                    "<= 1.2", lambda v: v <= 1.2, key))
    for name in SORTED_BIG:
        key = f"sorted-big {name}"
        run = c.runs.get(key)
        out.append((f"{name}: peak MB", run and run["mb"], "<= 32", lambda v: v <= 32, key))
        out.append((f"{name}: time per path / default's 1e7 (one run)",
                    run and ratio(run["seconds"] / 1e8, per_default), "<= 1.2", lambda v: v <= 1.2, key))
    for crowd in ("roots", "siblings"):
        out.append((f"80,000 crafted {crowd} / random, -m -s -d / -c",
                    ratio(c.median(f"collisions keyed-{crowd}"), c.median(f"collisions random-{crowd}")),
                    "<= 2", lambda v: v <= 2, f"collisions keyed-{crowd}"))
    for mode in MODES:
        out.append((f"taskset -c 0: {mode} / --parallel=1",
                    ratio(c.median(f"one-cpu {mode}"), c.median(f"one-cpu {mode} -j1")), "<= 1.05",
                    lambda v: v <= 1.05, None))
    out.append(("taskset -c 0-3: --parallel=1 / default, 1e7",
                ratio(c.median("four-cpus default 1e7 -j1"), c.median("four-cpus default 1e7")), ">= 2",
                lambda v: v >= 2, None))
    for n, size in SIZES:
        out.append((f"default / cat FILE > out, {size}", ratio(c.median(f"forms-{n} outline"), c.median(f"forms-{n} cat")),
                    "<= 1.5", lambda v: v <= 1.5, f"forms-{n} outline"))
        for form in FORMS:
            out.append((f"{form} / cat of its bytes, {size}",
                        ratio(c.median(f"forms-{n} {form}"), c.median(f"forms-{n} cat {form}")), "<= 2",
                        lambda v: v <= 2, f"forms-{n} {form}"))
        outline = c.runs.get(f"forms-{n} outline")
        for form in FORMS:
            run = c.runs.get(f"forms-{n} {form}")
            out.append((f"{form} peak / outline's peak, {size}", run and outline and run["mb"] / outline["mb"], "<= 2",
                        lambda v: v <= 2, f"forms-{n} {form}"))
    return out


def cell(column, figure, test, key):
    if column is None:
        return "", ""
    if key and column.failed(key):
        run = column.runs[key]
        return f"exit {run['status']}: {run['seconds']:.0f} s, {run['mb']:.0f} MB", "no"
    if figure is None:
        return "n/a", ""
    if key and column.runs.get(key, {}).get("same") == "DIFFERENT":
        return f"{figure:.2f} (output differs)", "no"
    if test is None:
        return f"{figure:.2f}", ""
    return f"{figure:.2f}", "met" if test(figure) else "MISSED"


def main():
    results = sys.argv[1]
    columns = {name: Column(os.path.join(results, name)) for name in ("before", "after")
               if os.path.exists(os.path.join(results, name, "peaks"))}
    before, after = columns.get("before"), columns.get("after")
    b_rows = rows(before) if before else None
    a_rows = rows(after) if after else None
    names = [r[0] for r in (a_rows or b_rows)]
    width = max(len(n) for n in names)
    print(f"\n| {'row':<{width}} | {'before':>22} | {'after':>22} | target  | met before | met after |")
    print(f"|{'-' * (width + 2)}|{'-' * 24}|{'-' * 24}|---------|------------|-----------|")
    for i, name in enumerate(names):
        b = cell(before, *b_rows[i][1:2], *b_rows[i][3:]) if before else ("", "")
        a = cell(after, *a_rows[i][1:2], *a_rows[i][3:]) if after else ("", "")
        target = (a_rows or b_rows)[i][2]
        print(f"| {name:<{width}} | {b[0]:>22} | {a[0]:>22} | {target:<7} | {b[1]:<10} | {a[1]:<9} |")
    for label, column in columns.items():
        print(f"\n{label}: " + "; ".join(column.about))
        print("  load (1, 5, 15 min) as each group began: " + "; ".join(column.loads))
        differing = [k for k, r in column.runs.items() if r["same"] == "DIFFERENT" and r["status"] == 0]
        failed = [f"{k} (exit {r['status']})" for k, r in column.runs.items() if r["status"] != 0]
        compared = sum(1 for r in column.runs.values() if r["same"] == "same")
        print(f"  outputs compared byte for byte: {compared} the same; differing: {', '.join(differing) or 'none'};"
              f" failed: {', '.join(failed) or 'none'}")
        for check in column.checks:
            if not check.endswith(": same"):
                print(f"  {check}")
        print(f"  medians in ms: " + ", ".join(f"{k} {v * 1e3:.0f}" for k, v in sorted(column.medians.items())))
        print(f"  peaks in MB: " + ", ".join(f"{k} {r['mb']:.0f}" for k, r in sorted(column.runs.items())))
    print("\nThe crafted names are crafted under make_collisions' fixed key; a release run draws each table's key"
          " from the system's random source, so no list can be crafted against a key it cannot know.")


if __name__ == "__main__":
    main()

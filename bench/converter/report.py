"""The tables the converter's benchmarks print: medians from hyperfine's JSON with the first run
apart and peak RSS beside them, and each target with whether it is met."""
import json


def medians(paths, rss, width):
    """Prints each command's median, first run and peak MB; gives the medians by command."""
    print(f"\n{'command':<{width}} {'median ms':>10} {'first ms':>9} {'peak MB':>8}")
    found = {}
    for path in paths:
        for r in json.load(open(path))["results"]:
            found[r["command"]] = r["median"]
            print(f"{r['command']:<{width}} {r['median'] * 1e3:>10.1f} {r['times'][0] * 1e3:>9.1f} {rss[r['command']]:>8}")
    print("\nTargets:")
    return found


def peaks(path):
    """The peak MB of each command, from lines of NAME MB."""
    return dict(line.rsplit(" ", 1) for line in open(path).read().splitlines())


def target(name, value, goal, ok, width=52):
    print(f"  {name:<{width}} {value:>8.2f}  target {goal:<7} {'met' if ok else 'MISSED'}")

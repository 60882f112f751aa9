#!/usr/bin/env python3
"""The converter's HTML pages in Debian's real headless Chromium, each load in a fresh browser and
timed as a whole process, from the start of the browser: to the page's first contentful paint; to
its first top-level branch shown; to that branch opened, by a click given as soon as it is shown,
its children painted; and to the page loaded. Then, on the loaded page, how long a click on its last top-level
branch takes to show that branch's children. The pages take turns, one load of each a round, so
that a host whose speed drifts over minutes slows them alike; the table gives the medians of the
rounds, and the JSON every time.
Usage: page_times.py ROUNDS JSON NAME PAGE [NAME PAGE]..."""
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "converter"))
import chromium_page  # noqa: E402

FIRST = "body > ul > li > details > summary"
LAST = "body > ul > li:last-child > details > summary"


def until_shown(selector):
    """A promise that settles once the page shows the element."""
    return (f"new Promise(done => {{ const check = () => {{ const e = document.querySelector({json.dumps(selector)});"
            " if (e && e.checkVisibility()) done(); else requestAnimationFrame(check); }; check(); })")


def until_children_painted(summary):
    """A promise that settles after the frame that first shows a child of the summary's branch."""
    return (f"new Promise(done => {{ const check = () => {{ const s = document.querySelector({json.dumps(summary)});"
            " const child = s && s.parentElement.open && s.parentElement.querySelector(':scope > ul > li');"
            " if (child && child.checkVisibility()) requestAnimationFrame(() => setTimeout(done));"
            " else requestAnimationFrame(check); }; check(); })")


def load(path):
    """One fresh load of the page: its times in seconds."""
    with chromium_page.Page(path, timeout=600, wait_load=False) as page:
        painted = page.wait_for("Page.lifecycleEvent", lifecycle="firstContentfulPaint")["params"]["timestamp"]
        page.evaluate(until_shown(FIRST))
        shown = time.monotonic()
        page.click(FIRST)
        page.evaluate(until_children_painted(FIRST))
        opened = time.monotonic()
        loaded = page.wait_for("Page.lifecycleEvent", lifecycle="load")["params"]["timestamp"]
        # Scrolled to first, untimed, so that the time is the click's alone.
        page.evaluate(f"document.querySelector({json.dumps(LAST)}).scrollIntoView({{block: 'nearest'}})")
        page.evaluate("new Promise(done => requestAnimationFrame(() => setTimeout(done)))")
        clicked = time.monotonic()
        page.click(LAST)
        page.evaluate(until_children_painted(LAST))
        answered = time.monotonic()
        return {"first paint": painted - page.launched, "tree shown": shown - page.launched,
                "branch opened": opened - page.launched,
                "loaded": loaded - page.launched, "click when loaded": answered - clicked}


def main():
    rounds, out, pairs = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    pages = list(zip(pairs[::2], pairs[1::2]))
    times = {name: [] for name, _ in pages}
    for round_number in range(rounds):
        for name, path in pages:
            times[name].append(load(path))
        print(f"  round {round_number + 1} of {rounds}", file=sys.stderr)
    with open(out, "w") as f:
        json.dump(times, f, indent=1)
    columns = ["first paint", "tree shown", "branch opened", "loaded", "click when loaded"]
    print(f"\nMedians of {rounds} fresh loads in {chromium_page.CHROMIUM}, ms from the start of the browser"
          " (the click when loaded: from the click)")
    print(f"  {'page':<22} {'MB':>6} " + " ".join(f"{c:>17}" for c in columns))
    for name, path in pages:
        medians = [statistics.median(t[c] for t in times[name]) * 1e3 for c in columns]
        print(f"  {name:<22} {os.path.getsize(path) / 1e6:>6.1f} " + " ".join(f"{m:>17.0f}" for m in medians))


if __name__ == "__main__":
    main()

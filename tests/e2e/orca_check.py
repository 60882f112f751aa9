#!/usr/bin/python3
"""Drives the running program by the keyboard while Orca reads it, and checks step by step what
Orca's debug record says that it speaks ("SPEECH OUTPUT") and shows on a braille display
("BRAILLE LINE").

Usage: orca_check.py RECORD. The focus starts in the list; Tab goes to the empty tree and to
the button, Space presses it, Tab twice goes through the list into the tree, whose current node
is spoken once, by its own text, state, position and level, and shown in braille. Down, Up,
Left and Right move through the nodes and expand and collapse them, each change spoken and
shown; F2 opens the editor, named by the node's text; typing and Return change the node's text,
and the node is spoken again with its new text. Last, Alt+F4 closes the window. Each step waits
for Orca's record of it, not for a fixed time. Exits 0 when every step was as expected, 1
saying which step was not and what Orca said instead.
"""
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))
import patience  # noqa: E402

SPEECH = re.compile(r" - SPEECH OUTPUT: '(.*)' ?\{.*\}$")
BRAILLE = re.compile(r" - BRAILLE LINE:  '(.*)'$")
# What braille shows before a node of the tree: the program, its window and the tree.
TREE = "pathtree application Form1 frame Tree of the path codes tree"
# How long Orca may take for one step on a quiet machine; a step ends as soon as its record is
# complete.
STEP_SECONDS = 30


def speech(text):
    return ("speech", text)


def braille(text):
    return ("braille", text)


# Each step: what it shows, the keys it presses (none for the start, "type:" for text), and
# what Orca's record must hold after the keys, in this order (other entries may stand between).
# A text in "once" must be spoken exactly once from the step's keys to the end of the next step.
STEPS = [
    {"what": "the window, with the focus in the list", "keys": None,
     "record": [speech("Form1 frame."), speech("Path codes.")]},
    {"what": "Tab to the empty tree", "keys": "Tab", "record": [speech("Tree of the path codes tree.")]},
    {"what": "Tab to the button", "keys": "Tab", "record": [speech("Button1 push button.")]},
    {"what": "Space presses it", "keys": "space", "record": [speech("space ")]},
    {"what": "Tab to the list", "keys": "Tab", "record": [speech("Path codes.")]},
    {"what": "Tab into the tree: its current node", "keys": "Tab",
     "record": [braille(f"{TREE} 1 collapsed"), speech("Tree of the path codes tree"), speech("1 collapsed."),
                speech("1 of 3."), speech("level 1.")],
     "once": "1 collapsed."},
    {"what": "Down to node 2, a leaf", "keys": "Down",
     "record": [braille(f"{TREE} 2"), speech("2."), speech("2 of 3."), speech("level 1.")]},
    {"what": "Down to node 3, which single-expand opens", "keys": "Down",
     "record": [braille(f"{TREE} 3 expanded"), speech("3 expanded."), speech("3 of 5."), speech("level 1.")]},
    {"what": "Left collapses node 3", "keys": "Left",
     "record": [braille(f"{TREE} 3 collapsed"), speech("collapsed.")]},
    {"what": "Right expands it again", "keys": "Right",
     "record": [braille(f"{TREE} 3 expanded"), speech("expanded.")]},
    {"what": "Down to its first child", "keys": "Down",
     "record": [braille(f"{TREE} 1"), speech("1."), speech("4 of 5."), speech("level 2.")]},
    {"what": "Up back to node 3", "keys": "Up",
     "record": [braille(f"{TREE} 3 expanded"), speech("3 expanded."), speech("3 of 5."), speech("level 1.")]},
    {"what": "F2 opens the editor, named by the node's text", "keys": "F2",
     "record": [speech("3"), braille(f"{TREE} 3 3 $l")]},
    {"what": "typing replaces the text", "keys": "type:7", "record": [braille(f"{TREE} 3 7 $l")]},
    {"what": "Return confirms the edit: the node with its new text", "keys": "Return",
     "record": [braille(f"{TREE} 7 expanded"), speech("7 expanded."), speech("level 1.")]},
]


class Record:
    """Orca's debug record as it grows: the speech and braille entries, in order."""

    def __init__(self, path):
        self.file = open(path, encoding="utf-8", errors="replace")
        self.pending = ""
        self.entries = []

    def read(self):
        self.pending += self.file.read()
        *lines, self.pending = self.pending.split("\n")
        for line in lines:
            for kind, pattern in (("speech", SPEECH), ("braille", BRAILLE)):
                match = pattern.search(line)
                if match:
                    self.entries.append((kind, match.group(1)))
        return self.entries

    def wait_for(self, expected, since):
        """Whether the expected entries come, in order, after entry since, within the step's time."""
        deadline = time.monotonic() + patience.seconds(STEP_SECONDS)
        while True:
            if follows(expected, self.read()[since:]):
                return True
            if time.monotonic() > deadline:
                return False
            time.sleep(0.05)


def follows(expected, entries):
    """Whether expected is a subsequence of entries."""
    remaining = iter(entries)
    return all(any(entry == wanted for entry in remaining) for wanted in expected)


def press(keys):
    if keys.startswith("type:"):
        command = ["xdotool", "type", "--delay", "50", keys[len("type:"):]]
    else:
        command = ["xdotool", "key", "--clearmodifiers", keys]
    subprocess.run(command, check=True, timeout=patience.seconds(10))


def shown(entries):
    return "\n    ".join(f"{kind}: {text!r}" for kind, text in entries) or "nothing"


def main():
    record = Record(sys.argv[1])
    failures = []
    starts = []
    for step in STEPS:
        # Orca started before the program: only what it said of the program counts.
        start = len(record.read()) if step["keys"] else 0
        starts.append(start)
        if step["keys"]:
            press(step["keys"])
        if not record.wait_for(step["record"], start):
            raise SystemExit(f"orca: {step['what']}: expected, in order,\n    {shown(step['record'])}\n"
                             f"  but Orca's record after it holds\n    {shown(record.read()[start:])}")
        print(f"orca: {step['what']}: {' | '.join(text for _, text in step['record'])}")
    starts.append(len(record.read()))
    for number, step in enumerate(STEPS):
        if "once" in step:
            said = record.entries[starts[number]:starts[min(number + 2, len(STEPS))]].count(speech(step["once"]))
            if said != 1:
                failures.append(f"{step['what']}: {step['once']!r} spoken {said} times, not once")
    press("alt+F4")
    if failures:
        raise SystemExit("orca: " + "\n  ".join(failures))


if __name__ == "__main__":
    main()

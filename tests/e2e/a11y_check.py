#!/usr/bin/python3
"""Reads and drives the running program through AT-SPI, as a screen reader or a switch user would.

Finds the window "Form1", reads the list's items, finds the push button "Button1" and the label
"Label1", presses the button through its accessible action and reads the tree's top-level nodes.
Exits 0 when everything was found as expected, 1 otherwise, saying what was wrong.
"""
import sys
import time

import pyatspi

EXPECTED_ITEMS = ["1-1", "1-2-1", "1-2-2-1", "1-2-2-2", "1-2-2-3", "1-3-1",
                  "1-3-2-1", "1-3-2-2", "2", "3-1", "3-2"]
EXPECTED_TOP_NODES = ["1", "2", "3"]


def children(accessible):
    return [accessible.getChildAtIndex(i) for i in range(accessible.childCount)]


def find(root, predicate, depth=6):
    """The first accessible below root, breadth first, for which predicate holds."""
    level = [root]
    for _ in range(depth):
        following = []
        for accessible in level:
            for child in children(accessible):
                if child is None:
                    continue
                if predicate(child):
                    return child
                following.append(child)
        level = following
    return None


def wait_for(what, probe, seconds=20.0):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.1)
    raise SystemExit(f"a11y: {what} not found within {seconds:.0f} s")


def main_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for application in children(desktop):
        if application is None:
            continue
        window = find(application, lambda a: a.name == "Form1", depth=1)
        if window is not None:
            return window
    return None


def tree_top_nodes(tree):
    # Qt gives the tree's visible rows through the table interface; after a press every node is
    # collapsed, so the rows are the top-level nodes.
    table = tree.queryTable()
    return [table.getAccessibleAt(row, 0).name for row in range(table.nRows)]


def main():
    failures = []
    window = wait_for('the window "Form1"', main_window)

    listbox = find(window, lambda a: a.getRole() == pyatspi.ROLE_LIST)
    items = [item.name for item in children(listbox)] if listbox else None
    if items != EXPECTED_ITEMS:
        failures.append(f"list items: {items}")

    button = find(window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Button1")
    label = find(window, lambda a: a.getRole() == pyatspi.ROLE_LABEL and a.name == "Label1")
    tree = find(window, lambda a: a.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE))
    if button is None:
        failures.append('no push button "Button1"')
    if label is None:
        failures.append('no label "Label1"')
    if tree is None:
        failures.append("no tree")
    if failures:
        raise SystemExit("a11y: " + "; ".join(failures))

    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    press = next((i for i, name in enumerate(names) if name.lower() in ("press", "click")), 0)
    action.doAction(press)

    top = wait_for("the tree's top-level nodes", lambda: tree_top_nodes(tree) or None)
    if top != EXPECTED_TOP_NODES:
        failures.append(f"top-level nodes: {top}")
    if failures:
        raise SystemExit("a11y: " + "; ".join(failures))
    print("a11y: window, 11 list items, button, label and top-level nodes 1, 2, 3 found; pressed by action")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Reads and drives the running program through AT-SPI, as a screen reader or a switch user would.

Finds the window "Form1" (a frame), the list, the tree, the push button "Button1" and the label
"Label1", with the names that say what the list and the tree hold. Presses the button by its
action; expands node 1 by its action and reads every shown node: the tree's children are its
shown nodes in the order they are drawn, each with its name, its level (told by its
description; the levels in row order give each node's parent), its states and actions, against
the tree of the eleven codes; the tree answers as a table of one column, one row per shown
node. Collapses node 1 again by its action. Then makes node 1 current by its action and expands
its whole branch with the * key, after which every node of the branch is read again: Qt notes
the leaves as expanded then, and none may say so. Starts an edit by a node's action: the editor
follows the nodes as the tree's last child, named by the node's text, with the focus. Last,
follows the focus as a screen reader hears of it: the arrow keys move it from node to node, Tab
away to the button leaves no list item or node focused, and Shift+Tab back brings it to the
current node. Prints the nodes as read after the first expansion. Exits 0 when everything was
as expected, 1 otherwise, saying what was wrong.
"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))
import patience  # noqa: E402

EXPECTED_ITEMS = ["1-1", "1-2-1", "1-2-2-1", "1-2-2-2", "1-2-2-3", "1-3-1",
                  "1-3-2-1", "1-3-2-2", "2", "3-1", "3-2"]
# The tree of the eleven codes: a node's children stand in parentheses after it.
WINDOW_TREE = "1(1 2(1 2(1 2 3)) 3(1 2(1 2))) 2 3(1 2)"
NAMES = {"list": "Path codes", "tree": "Tree of the path codes", "window": "Form1"}
# The states that tell a node's expansion; the other states are the same for every node.
EXPANSION_STATES = {pyatspi.STATE_EXPANDABLE: "expandable", pyatspi.STATE_EXPANDED: "expanded",
                    pyatspi.STATE_COLLAPSED: "collapsed"}


def parse_tree(text):
    """[(name, children)] from the notation of WINDOW_TREE."""
    tokens = text.replace("(", " ( ").replace(")", " ) ").split()
    stack = [[]]
    for token in tokens:
        if token == "(":
            stack.append(stack[-1][-1][1])
        elif token == ")":
            stack.pop()
        else:
            stack[-1].append((token, []))
    return stack[0]


def expected_rows(nodes, expanded, path="", level=1):
    """The shown nodes in order, as (path, level, expansion states, actions), with the nodes
    whose paths are in expanded open."""
    rows = []
    for name, below in nodes:
        here = f"{path}>{name}" if path else name
        is_open = bool(below) and here in expanded
        states = set()
        actions = ["SetFocus", "edit"]
        if below:
            states = {"expandable", "expanded" if is_open else "collapsed"}
            actions.insert(0, "collapse" if is_open else "expand")
        rows.append((here, level, states, actions))
        if is_open:
            rows += expected_rows(below, expanded, here, level + 1)
    return rows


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
    seconds = patience.seconds(seconds)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.05)
    raise SystemExit(f"a11y: {what} not within {seconds:.0f} s")


def main_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for application in children(desktop):
        if application is None:
            continue
        window = find(application, lambda a: a.name == "Form1", depth=1)
        if window is not None:
            return window
    return None


class ToolkitRoles:
    """The role names that the toolkit gives over the accessibility bus. Qt 6.4 sends a tree
    item with the role number of a table cell, so its name is what tells a tree item."""

    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                    GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None).unpack()[0]
        flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
        self.bus = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)

    def of(self, accessible):
        reply = self.bus.call_sync(accessible.app.bus_name, accessible.path, "org.a11y.atspi.Accessible",
                                   "GetRoleName", None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE,
                                   5000, None)
        return reply.unpack()[0]


def action_names(accessible):
    try:
        action = accessible.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(i) for i in range(action.nActions)]


def do_action(accessible, name):
    names = action_names(accessible)
    if name not in names:
        raise SystemExit(f"a11y: node {accessible.name} offers {names}, not {name}")
    accessible.queryAction().doAction(names.index(name))


def level_of(node):
    """The level that a node's description tells ("level 2"), or -1 when it tells none."""
    words = node.description.split()
    return int(words[1]) if len(words) == 2 and words[0] == "level" and words[1].isdigit() else -1


def node_rows(tree):
    """The tree's children that are nodes: all of them but an open editor, which comes last."""
    return [child for child in children(tree) if child.getRole() != pyatspi.ROLE_TEXT]


def shown_nodes(tree, roles):
    """Every node that the tree shows, in order, as read: its path (made from the levels of the
    rows: a node's parent is the nearest row above it one level up), level, expansion states,
    actions, role name, its parent, and its row as walked, as told, and as the table tells."""
    rows = []
    path = []
    table = tree.queryTable()
    for row, node in enumerate(node_rows(tree)):
        level = level_of(node)
        path = path[:max(level - 1, 0)] + [node.name]
        states = {EXPANSION_STATES[s] for s in node.getState().getStates() if s in EXPANSION_STATES}
        rows.append({"path": ">".join(path), "depth": level, "states": states, "actions": action_names(node),
                     "role": roles.of(node), "parent": node.parent == tree, "position": row,
                     "index": node.getIndexInParent(), "cell": table.getAccessibleAt(row, 0) == node,
                     "table row": table.getRowAtIndex(row)})
    if table.nRows != len(rows) or table.nColumns != 1:
        rows.append({"path": f"the table of {table.nRows} rows and {table.nColumns} columns"})
    return rows


def compare(rows, expected, when):
    """What differs between the nodes as read and as expected, one text per difference."""
    failures = []
    seen = [(r["path"], r.get("depth"), r.get("states"), r.get("actions")) for r in rows]
    if seen != expected:
        failures.append(f"{when}: nodes read {seen}, expected {expected}")
    for row in rows:
        if "role" not in row:
            continue
        if row["role"] != "tree item":
            failures.append(f"{when}: node {row['path']} is a {row['role']!r}, not a tree item")
        if not row["parent"]:
            failures.append(f"{when}: node {row['path']} has another parent than the tree")
        for told in ("index", "table row"):
            if row[told] != row["position"]:
                failures.append(f"{when}: node {row['path']} in row {row['position']} says its {told} is {row[told]}")
        if not row["cell"]:
            failures.append(f"{when}: the table's cell in row {row['position']} is not node {row['path']}")
    return failures


def dump(rows):
    for row in rows:
        states = ", ".join(sorted(row["states"])) or "leaf"
        print(f"  {'  ' * (row['depth'] - 1)}{row['path'].split('>')[-1]!r}: {row['role']}, level {row['depth']}, "
              f"{states}; actions {', '.join(row['actions'])}")


class FocusEvents:
    """The objects that got the focus, in order, as a screen reader hears of it: by the change
    of their focused state."""

    def __init__(self):
        self.sources = []
        pyatspi.Registry.registerEventListener(self.heard, "object:state-changed:focused")

    def make_known(self):
        """Qt 6.4's bridge asks the registry for the listeners each time one registers, and was
        seen to miss the one just registered now and then; a later registration, as a screen
        reader makes many, lets it see the earlier one for sure."""
        pyatspi.Registry.registerEventListener(lambda event: None, "window:activate")

    def heard(self, event):
        if event.type == "object:state-changed:focused" and event.detail1 == 1:
            self.sources.append(event.source)

    def pump(self):
        context = GLib.MainContext.default()
        while context.iteration(False):
            pass

    def wait_until(self, probe):
        """Whether probe holds of the sources within a few seconds (as a quiet machine needs them)."""
        deadline = time.monotonic() + patience.seconds(5)
        while not probe(self.sources) and time.monotonic() < deadline:
            self.pump()
            time.sleep(0.02)
        self.pump()
        return probe(self.sources)

    def wait_for(self, count):
        """The sources once count of them have come, or after a few seconds what there is."""
        self.wait_until(lambda sources: len(sources) >= count)
        return self.sources


def press_key(name):
    """A key press on the display, where the window has the focus."""
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True, timeout=patience.seconds(10))


def main():
    failures = []
    roles = ToolkitRoles()
    focus = FocusEvents()
    window = wait_for('the window "Form1"', main_window)
    if window.getRole() != pyatspi.ROLE_FRAME:
        failures.append(f"the window is a {window.getRoleName()}, not a frame")

    listbox = find(window, lambda a: a.getRole() == pyatspi.ROLE_LIST)
    items = [item.name for item in children(listbox)] if listbox else None
    if items != EXPECTED_ITEMS:
        failures.append(f"list items: {items}")

    button = find(window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Button1")
    label = find(window, lambda a: a.getRole() == pyatspi.ROLE_LABEL and a.name == "Label1")
    tree = find(window, lambda a: a.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE))
    for what, found in (("push button", button), ("label", label), ("tree", tree)):
        if found is None:
            failures.append(f"no {what}")
    if failures:
        raise SystemExit("a11y: " + "; ".join(failures))
    for what, accessible in (("list", listbox), ("tree", tree), ("window", window)):
        if accessible.name != NAMES[what]:
            failures.append(f"the {what} is named {accessible.name!r}, not {NAMES[what]!r}")

    do_action(button, "Press")
    nodes = parse_tree(WINDOW_TREE)
    wait_for("the tree's top-level nodes", lambda: tree.childCount == len(nodes))
    # The hidden header is no child of the tree: every child is a node.
    failures += compare(shown_nodes(tree, roles), expected_rows(nodes, set()), "after the press")

    node1 = tree.getChildAtIndex(0)
    do_action(node1, "expand")
    wait_for("node 1's children", lambda: tree.childCount == len(expected_rows(nodes, {"1"})))
    if node1.childCount != 0:
        failures.append(f"node 1 has {node1.childCount} children of its own; its children are rows of the tree")
    expanded = shown_nodes(tree, roles)
    failures += compare(expanded, expected_rows(nodes, {"1"}), "node 1 expanded by its action")

    do_action(node1, "collapse")
    wait_for("node 1 collapsed", lambda: tree.childCount == len(nodes))
    failures += compare(shown_nodes(tree, roles), expected_rows(nodes, set()), "node 1 collapsed by its action")

    # As a click: node 1 becomes current, and single-expand opens it.
    do_action(node1, "SetFocus")
    wait_for("node 1 opened as the current node", lambda: tree.childCount > len(nodes))
    press_key("asterisk")  # expands the current node's whole branch
    whole_branch = {"1", "1>2", "1>2>2", "1>3", "1>3>2"}
    wait_for("node 1's whole branch expanded",
             lambda: [r["path"] for r in shown_nodes(tree, roles)]
             == [r[0] for r in expected_rows(nodes, whole_branch)])
    failures += compare(shown_nodes(tree, roles), expected_rows(nodes, whole_branch), "after the * key")

    # Down from node 1 goes through 1>1 and 1>2 to 1>2>1; each node is announced as it comes.
    def announced(sources):
        return [(s.name, level_of(s)) if s.getRole() != pyatspi.ROLE_TREE else "the tree" for s in sources]

    focus.make_known()
    # Node 1 is current after the * key: down to 1>1 and back, until the focus is heard back on
    # node 1. Events come in the order they were sent, so every one of these moves has come
    # then, and what comes after is the next keys' alone.
    back_on_node_1 = lambda sources: announced(sources[-1:]) == [("1", 1)]
    for _ in range(3):
        press_key("Down")
        press_key("Up")
        if focus.wait_until(back_on_node_1):
            break
    else:
        raise SystemExit(f"a11y: the focus back on node 1 by Down and Up was announced on {announced(focus.sources)}")
    focus.sources.clear()
    # One key at a time, each move heard before the next key.
    for count in range(1, 4):
        press_key("Down")
        focus.wait_for(count)
    moves = announced(focus.sources)
    if moves != [("1", 2), ("2", 2), ("1", 3)]:
        failures.append(f"the focus moving down by the arrow key was announced on {moves}")
    # Away to the button and back: the tree, then its current node, which a reader speaks.
    focus.sources.clear()
    press_key("Tab")
    wait_for("the focus on the button", lambda: button.getState().contains(pyatspi.STATE_FOCUSED))
    # The button alone has the focus: no list item and no node keeps a focused state.
    claiming = [f"list item {a.name}" for a in children(listbox) if a.getState().contains(pyatspi.STATE_FOCUSED)]
    claiming += [f"node {a.name}" for a in node_rows(tree) if a.getState().contains(pyatspi.STATE_FOCUSED)]
    if claiming:
        failures.append(f"with the focus on the button, {', '.join(claiming)} say they are focused too")
    press_key("shift+Tab")
    back = announced(focus.wait_for(3))
    if back[-2:] != ["the tree", ("1", 3)]:
        failures.append(f"the focus back in the tree by Shift+Tab was announced on {back}")

    # An edit started by the current node's action: its editor, named by the node's text and
    # holding the focus, follows the nodes as the tree's last child until Escape closes it.
    current = next(n for n in node_rows(tree) if n.getState().contains(pyatspi.STATE_FOCUSED))
    rows = len(node_rows(tree))
    do_action(current, "edit")
    wait_for("the editor among the tree's children", lambda: tree.childCount == rows + 1)
    editor = tree.getChildAtIndex(rows)
    told = (editor.getRole(), editor.name, editor.getIndexInParent(), editor.getState().contains(pyatspi.STATE_FOCUSED))
    if told != (pyatspi.ROLE_TEXT, current.name, rows, True):
        failures.append(f"the editor of node {current.name} is read as (role, name, index, focused) {told}")
    press_key("Escape")
    wait_for("the editor closed", lambda: tree.childCount == rows)

    if failures:
        raise SystemExit("a11y: " + "\n  ".join(failures))
    print("a11y: window (frame) and named list and tree found; pressed by action; the tree after node 1 was")
    print("a11y: expanded by its action, as read:")
    dump(expanded)
    print("a11y: collapsed by its action again; after the * key no leaf is expanded, levels 1 to 4 read;")
    print("a11y: the focus announced on each node reached by the arrow keys and by Shift+Tab; the editor")
    print("a11y: read as the tree's last child, named by its node")


if __name__ == "__main__":
    main()

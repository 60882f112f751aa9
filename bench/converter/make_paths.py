#!/usr/bin/env python3
"""Writes file paths as find(1) lists them, for the benchmark of the list options: COUNT paths
of a folder tree with names that hold hyphens, blanks, dots and both letter cases, in find's
order (each folder's files together) and the same paths shuffled.
Usage: make_paths.py COUNT SORTED_FILE SHUFFLED_FILE"""
import random
import sys

WORDS = ["lib", "share", "doc", "cmake-3.25", "python3.11", "Pod", "pod", "man page", "x86_64-linux-gnu",
         "README", "changelog.Debian", "locale", "LC_MESSAGES", "icons", "hicolor", "48x48", "apps", "site-packages"]


def paths(count, rng):
    """Depth-first through a random folder tree, each folder holding files and folders."""
    out = []
    stack = [("/usr", 0)]
    while len(out) < count:
        if not stack:
            stack.append((f"/opt/tree{len(out)}", 0))
        folder, depth = stack.pop()
        for i in range(rng.randint(1, 12)):
            if len(out) == count:
                break
            out.append(f"{folder}/{rng.choice(WORDS)}-{i}.{rng.choice(['txt', 'gz', 'py'])}".encode())
        if depth < 7:
            for i in range(rng.randint(1, 4) if depth < 5 else rng.randint(0, 2)):
                stack.append((f"{folder}/{rng.choice(WORDS)}{i}", depth + 1))
    return out


def main():
    count, sorted_file, shuffled_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    rng = random.Random(18)
    listed = paths(count, rng)
    with open(sorted_file, "wb") as f:
        f.write(b"\n".join(listed) + b"\n")
    rng.shuffle(listed)
    with open(shuffled_file, "wb") as f:
        f.write(b"\n".join(listed) + b"\n")


if __name__ == "__main__":
    main()

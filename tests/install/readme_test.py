#!/usr/bin/env python3
"""The README's examples of the converter, run as a user pastes them: every line of the shell
blocks under "Converting your own codes", in order, in one empty folder, with the built
converter first in PATH. Each must succeed without a word on standard error, and none may write
a NUL byte to the terminal. And the README tells what assistive technology reads of the tree
in the words of the window's manual page.

Usage: readme_test.py PROGRAM README [unittest arguments]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SECTION = "## Converting your own codes"
SHELL_BLOCK = re.compile(r"^```sh\n(.*?)^```$", re.MULTILINE | re.DOTALL)


def examples(readme):
    """The command lines of the section's shell blocks, in order."""
    start = readme.index(SECTION) + len(SECTION)
    end = readme.find("\n## ", start)
    section = readme[start:end if end >= 0 else len(readme)]
    return [line for block in SHELL_BLOCK.findall(section) for line in block.splitlines() if line.strip()]


def paragraph_from(text, first_words, last_words):
    """The text from first_words through last_words, its whitespace made single blanks."""
    flat = " ".join(text.split())
    start = flat.index(first_words)
    return flat[start:flat.index(last_words, start) + len(last_words)]


class Accessibility(unittest.TestCase):
    def test_the_readme_and_the_window_page_describe_the_tree_alike(self):
        with open(README, encoding="utf-8") as file:
            readme = file.read()
        with open(os.path.join(os.path.dirname(README), "app", "pathtree.1.scd"), encoding="utf-8") as file:
            page = file.read()
        # The README names the sources that do it, in parentheses; the page does not.
        readme = re.sub(r" \(`\w+`\)", "", readme[readme.index("## Accessibility"):])
        page = page[page.index("# ACCESSIBILITY"):]
        first, last = "The tree is presented", "as the tree's last child."
        self.assertIn(paragraph_from(readme, first, last), " ".join(page.split()))


class Examples(unittest.TestCase):
    def test_every_example_runs_as_pasted_in_an_empty_folder(self):
        with open(README, encoding="utf-8") as file:
            lines = examples(file.read())
        self.assertGreater(len(lines), 5, "the section shows too few examples")
        env = dict(os.environ, LC_ALL="C.UTF-8",
                   PATH=os.path.dirname(PROGRAM) + os.pathsep + os.environ["PATH"])
        with tempfile.TemporaryDirectory() as folder:
            for line in lines:
                with self.subTest(line=line):
                    done = subprocess.run(["bash", "-o", "pipefail", "-c", line], cwd=folder, env=env,
                                          capture_output=True, timeout=120)
                    self.assertEqual((done.returncode, done.stderr.decode("utf-8", "replace")), (0, ""))
                    self.assertNotIn(b"\0", done.stdout, "NUL bytes written to the terminal")


if __name__ == "__main__":
    PROGRAM, README = map(os.path.abspath, sys.argv[1:3])
    if not shutil.which("jq"):
        print("jq is missing; skipped", file=sys.stderr)
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)

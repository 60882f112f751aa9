#!/usr/bin/env python3
"""The built manual pages as man and mandoc read them: clean markup, a SEE ALSO that names
pages that exist, every option of pathtree-outline --help described, and the examples of the
converter's page run as they stand against the built converter.

Usage: manual_pages_test.py PROGRAM CONVERTER_PAGE WINDOW_PAGE [unittest arguments]
(WINDOW_PAGE is - when the window is not built)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from help_options import help_options, options_in

# scdoc writes a paragraph macro before every paragraph, also right after a heading or another
# paragraph macro, where roff skips it; mandoc warns of each. Any other warning counts.
SCDOC_PARAGRAPHS = re.compile(r"WARNING: skipping paragraph macro: PP (empty|after SH)$")
# In these pages an underscore stands only inside a name such as LC_ALL or QT_QPA_PLATFORM;
# any other, and any asterisk outside an example, is scdoc markup that was not understood.
NAME_WITH_UNDERSCORES = re.compile(r"\b[A-Z0-9]+(?:_[A-Z0-9]+)+\b")
PAGE_REFERENCE = re.compile(r"([\w.-]+)\((\d)\)")


def render(page, width=200):
    """The page as man shows it, without highlighting."""
    done = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH=str(width),
                                   LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING=""))
    if done.returncode != 0 or done.stderr:
        raise AssertionError(f"man -l {page} failed or warned: {done.stderr}")
    return done.stdout


def sections(text):
    """The rendered page's sections by heading, each the lines under it."""
    found, heading = {}, None
    for line in text.splitlines()[1:-1]:
        if line and not line[0].isspace():
            heading = line.strip()
            found[heading] = []
        elif heading:
            found[heading].append(line)
    return found


def pages():
    return [page for page in (CONVERTER_PAGE, WINDOW_PAGE) if page != "-"]


class Markup(unittest.TestCase):
    def test_mandoc_finds_nothing_to_warn_of(self):
        for page in pages():
            with self.subTest(page=os.path.basename(page)):
                done = subprocess.run(["mandoc", "-T", "lint", "-W", "warning", page],
                                      capture_output=True, text=True)
                complaints = [line for line in (done.stdout + done.stderr).splitlines()
                              if line and not SCDOC_PARAGRAPHS.search(line)]
                self.assertEqual(complaints, [])

    def test_no_markup_is_left_in_the_text(self):
        for page in pages():
            with self.subTest(page=os.path.basename(page)):
                for heading, lines in sections(render(page)).items():
                    text = NAME_WITH_UNDERSCORES.sub("", "\n".join(lines))
                    self.assertNotIn("_", text, heading)
                    if heading != "EXAMPLES":
                        self.assertNotIn("*", text, heading)

    def test_see_also_names_pages_that_exist(self):
        ours = {"pathtree", "pathtree-outline"}  # each in its package, also when one is not built here
        for page in pages():
            see_also = " ".join(sections(render(page))["SEE ALSO"])
            references = PAGE_REFERENCE.findall(see_also)
            self.assertTrue(references, page)
            for name, section in references:
                with self.subTest(page=os.path.basename(page), reference=f"{name}({section})"):
                    if name in ours:
                        continue
                    found = subprocess.run(["man", "-w", section, name], capture_output=True)
                    self.assertEqual(found.returncode, 0, f"no page {name}({section}) on this system")


class Options(unittest.TestCase):
    def test_every_option_of_help_is_described(self):
        described = options_in("\n".join(sections(render(CONVERTER_PAGE))["OPTIONS"]))
        self.assertEqual(help_options(PROGRAM) - described, set())


def indent(line):
    return len(line) - len(line.lstrip())


def examples(page_text):
    """The converter page's examples: each command typed after "$ " in an example block, with
    the lines under it that it writes. A block is indented deeper than the text around it."""
    lines = [line for line in sections(page_text)["EXAMPLES"] if line.strip()]
    text_indent = min(indent(line) for line in lines)
    runs = []
    for line in lines:
        in_block = indent(line) > text_indent
        if in_block and line.lstrip().startswith("$ "):
            runs.append((line.lstrip()[2:], []))
        elif in_block and runs:
            runs[-1][1].append(line[text_indent + 4:])
    return runs


class Examples(unittest.TestCase):
    def test_every_example_writes_what_the_page_shows(self):
        runs = examples(render(CONVERTER_PAGE))
        self.assertTrue(runs, "the page shows no example")
        env = dict(os.environ, LC_ALL="C.UTF-8",
                   PATH=os.path.dirname(os.path.abspath(PROGRAM)) + os.pathsep + os.environ["PATH"])
        with tempfile.TemporaryDirectory() as folder:
            for command, shown in runs:
                with self.subTest(command=command):
                    done = subprocess.run(["bash", "-o", "pipefail", "-c", command], cwd=folder, env=env,
                                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
                    self.assertEqual(done.returncode, 0, done.stdout)
                    written = done.stdout.decode().expandtabs().splitlines()
                    self.assertEqual(written, shown)


if __name__ == "__main__":
    PROGRAM, CONVERTER_PAGE, WINDOW_PAGE = (argument if argument == "-" else os.path.abspath(argument)
                                            for argument in sys.argv[1:4])
    if not (shutil.which("man") and shutil.which("mandoc")):
        print("man or mandoc is missing; skipped", file=sys.stderr)
        sys.exit(77)
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)

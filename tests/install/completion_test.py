#!/usr/bin/env python3
"""The shell completions of pathtree-outline, in the real shells: the built ones offer every
option that the built program's --help lists, and no other; and the completions that
make-completions.py writes from a help text with every kind of option complete each kind's
argument as it should, in bash (its completion function with COMP_WORDS and compgen), zsh (an
interactive shell on a pseudo-terminal) and fish (complete -C).

Usage: completion_test.py PROGRAM COMPLETIONS_DIR MAKE_COMPLETIONS [unittest arguments]
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from help_options import help_options

HERE = os.path.dirname(os.path.abspath(__file__))
NAME = "pathtree-outline"

# Drives the completion that the file $1 registers for pathtree-outline on the words after it,
# the last being the one completed, and prints the candidates, then the options that compopt
# was given.
BASH_DRIVER = r"""
. "$1" || exit 1
shift
compopt() { given+=("$*"); }
given=()
registered=$(complete -p pathtree-outline) function=${registered#*-F } function=${function%% *}
COMP_WORDS=(pathtree-outline "$@") COMP_CWORD=$#
COMP_LINE="${COMP_WORDS[*]}" COMP_POINT=${#COMP_LINE}
"$function" pathtree-outline "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}" | sort
printf 'compopt %s\n' "${given[@]}"
"""


def bash_complete(completion, words, cwd):
    done = subprocess.run(["bash", "--norc", "-c", BASH_DRIVER, "bash", completion, *words],
                          cwd=cwd, capture_output=True, text=True, timeout=30, check=True)
    lines = done.stdout.splitlines()
    candidates = [line for line in lines if line and not line.startswith("compopt ")]
    compopts = {line[len("compopt "):] for line in lines if line.startswith("compopt ") and line != "compopt "}
    return candidates, compopts


def zsh_complete(folder, line, cwd):
    done = subprocess.run(["zsh", "-f", os.path.join(HERE, "zsh_complete.zsh"), folder, line],
                          cwd=cwd, capture_output=True, text=True, timeout=60)
    return sorted(set(done.stdout.split()))


def fish_complete(completion, line, cwd, home):
    script = f"source {completion}; complete -C {shell_quoted(line)}"
    done = subprocess.run(["fish", "--no-config", "-c", script], cwd=cwd, capture_output=True, text=True,
                          timeout=30, check=True, env=dict(os.environ, HOME=home))
    return sorted(line.split("\t")[0] for line in done.stdout.splitlines())


def shell_quoted(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


class Scratch(unittest.TestCase):
    """A folder to complete file names in, with a home of its own for fish."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        for name in ("plan.outline", "codes.txt", "-x.txt"):
            open(os.path.join(self.folder, name), "w").close()
        self.files = sorted(["plan.outline", "codes.txt", "-x.txt"])


class BuiltCompletions(unittest.TestCase):
    """The completions of the build against the build's converter, in an empty folder."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.options = sorted(help_options(PROGRAM))

    def test_bash_offers_every_option_and_no_other(self):
        offered, _ = bash_complete(os.path.join(COMPLETIONS, "bash", NAME), ["-"], self.folder)
        self.assertEqual(sorted({word.rstrip("=") for word in offered}), self.options)

    def test_zsh_offers_every_option_and_no_other(self):
        offered = zsh_complete(os.path.join(COMPLETIONS, "zsh"), f"{NAME} -", self.folder)
        self.assertEqual(offered, self.options)

    def test_fish_offers_every_option_and_no_other(self):
        offered = fish_complete(os.path.join(COMPLETIONS, "fish", NAME + ".fish"), f"{NAME} -", self.folder,
                                self.folder)
        self.assertEqual(sorted({word.rstrip("=") for word in offered}), self.options)

    def test_every_shell_offers_the_words_of_sort_and_files_after_labels(self):
        open(os.path.join(self.folder, "codes.txt"), "w").close()
        bash = os.path.join(COMPLETIONS, "bash", NAME)
        self.assertEqual(bash_complete(bash, ["--sort", "=", ""], self.folder), (["name", "version"], set()))
        self.assertEqual(bash_complete(bash, ["--labels", ""], self.folder), (["codes.txt"], {"-o filenames"}))
        zsh = os.path.join(COMPLETIONS, "zsh")
        self.assertEqual(zsh_complete(zsh, f"{NAME} --sort=", self.folder), ["name", "version"])
        self.assertEqual(zsh_complete(zsh, f"{NAME} --labels c", self.folder), ["codes.txt"])
        fish = os.path.join(COMPLETIONS, "fish", NAME + ".fish")
        self.assertEqual(fish_complete(fish, f"{NAME} --sort=", self.folder, self.folder),
                         ["--sort=name", "--sort=version"])
        self.assertEqual(fish_complete(fish, f"{NAME} --labels ", self.folder, self.folder), ["codes.txt"])


# A help text with an option of every kind: a flag, a short and a long form, a file, a free
# text, an optional choice only after "=", a choice written out, a choice named in the
# description, an optional free text, a short option alone, and a description that goes on in
# the next line.
FIXTURE_HELP = """\
Usage: pathtree-outline [OPTION]... [FILE]...
Turn path codes such as 1-2-2-1 into a tree; a FILE of - is standard input.

      --lf              the outline text with LF line ends
  -t, --tree            the tree drawn [as tree(1) draws it]: for a person
  -o, --output=FILE     write to FILE
  -L, --max-depth=N     at most N levels
      --color[=WHEN]    tell branches from leaves by colour, always, never
                          or auto (the default)
      --form=json|html  the form of the page
      --order=WORD      siblings in order by WORD: name, size or version (1-2
                          before 1-10)
      --labels[=SEP]    a label after SEP on each line;
                          --tree shows it after the name
  -q                    say nothing
"""


class FromEveryKindOfOption(Scratch):
    """The completions that make-completions.py writes from the help text above."""

    def setUp(self):
        super().setUp()
        self.made = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.made)
        program = os.path.join(self.made, "help-only")
        with open(program, "w") as file:
            file.write("#!/bin/sh\ncat <<'EOF'\n" + FIXTURE_HELP + "EOF\n")
        os.chmod(program, 0o755)
        subprocess.run([sys.executable, MAKE_COMPLETIONS, program, self.made], check=True)

    def test_bash(self):
        every_option = sorted(["--lf", "-t", "--tree", "-o", "--output=", "-L", "--max-depth=", "--color",
                               "--color=", "--form=", "--order=", "--labels", "--labels=", "-q"])
        cases = [
            # words after the program's name, the last one completed: candidates, compopt options
            (["-"], every_option, set()),
            (["--tr"], ["--tree"], set()),
            (["--out"], ["--output="], {"-o nospace"}),
            (["p"], ["plan.outline"], {"-o filenames"}),
            (["-o", ""], self.files, {"-o filenames"}),
            (["--output", "=", "pl"], ["plan.outline"], {"-o filenames"}),
            (["--output", "c"], ["codes.txt"], {"-o filenames"}),
            (["-to", "p"], ["plan.outline"], {"-o filenames"}),
            (["--color", "=", ""], ["always", "auto", "never"], set()),
            (["--color", "="], ["always", "auto", "never"], set()),
            (["--color", "p"], ["plan.outline"], {"-o filenames"}),  # its argument comes after "=" only
            (["--form", "=", "h"], ["html"], set()),
            (["--order", "=", ""], ["name", "size", "version"], set()),
            (["--order", "v"], ["version"], set()),
            (["--labels", "p"], ["plan.outline"], {"-o filenames"}),  # its argument comes after "=" only
            (["--labels", "=", ""], [], set()),
            (["-L", ""], [], set()),
            (["-tL", ""], [], set()),
            (["-L2", "p"], ["plan.outline"], {"-o filenames"}),
            (["--", "-"], ["-x.txt"], {"-o filenames"}),
            (["--tree", "--", "--lf", "-"], ["-x.txt"], {"-o filenames"}),
        ]
        completion = os.path.join(self.made, "bash", NAME)
        for words, candidates, compopts in cases:
            with self.subTest(words=words):
                self.assertEqual(bash_complete(completion, words, self.folder), (candidates, compopts))

    def test_zsh(self):
        cases = [
            (f"{NAME} --tr", ["--tree"]),
            (f"{NAME} -o ", self.files),
            (f"{NAME} --output=p", ["plan.outline"]),
            (f"{NAME} --color=", ["always", "auto", "never"]),
            (f"{NAME} --form=", ["html", "json"]),
            (f"{NAME} --order=", ["name", "size", "version"]),
            (f"{NAME} --labels p", ["plan.outline"]),
            (f"{NAME} -L ", []),
        ]
        for line, candidates in cases:
            with self.subTest(line=line):
                self.assertEqual(zsh_complete(os.path.join(self.made, "zsh"), line, self.folder), candidates)

    def test_fish(self):
        cases = [
            (f"{NAME} --tr", ["--tree"]),
            (f"{NAME} -o ", self.files),
            (f"{NAME} --output=p", ["--output=plan.outline"]),
            (f"{NAME} --color=", ["--color=always", "--color=auto", "--color=never"]),
            (f"{NAME} --form=", ["--form=html", "--form=json"]),
            (f"{NAME} --order=", ["--order=name", "--order=size", "--order=version"]),
            (f"{NAME} --order ", ["name", "size", "version"]),
            (f"{NAME} --labels ", self.files),
            (f"{NAME} --max-depth ", []),
            (f"{NAME} -q", ["-qL", "-qo", "-qt"]),  # -q is whole: what may follow it in one word
        ]
        completion = os.path.join(self.made, "fish", NAME + ".fish")
        for line, candidates in cases:
            with self.subTest(line=line):
                self.assertEqual(fish_complete(completion, line, self.folder, self.folder), candidates)

    def test_descriptions_reach_zsh_and_fish_whole(self):
        with open(os.path.join(self.made, "fish", NAME + ".fish")) as file:
            fish = file.read()
        self.assertIn("-d 'tell branches from leaves by colour, always, never or auto (the default)'", fish)
        # A line that goes on with an option's name still goes on with the description.
        self.assertIn("-d 'a label after SEP on each line; --tree shows it after the name'", fish)
        with open(os.path.join(self.made, "zsh", "_" + NAME)) as file:
            zsh = file.read()
        self.assertIn(r"[the tree drawn \[as tree(1) draws it\]\: for a person]", zsh)


if __name__ == "__main__":
    PROGRAM, COMPLETIONS, MAKE_COMPLETIONS = map(os.path.abspath, sys.argv[1:4])
    for shell in ("bash", "zsh", "fish"):
        if not shutil.which(shell):
            print(f"{shell} is missing; skipped", file=sys.stderr)
            sys.exit(77)
    unittest.main(argv=[sys.argv[0], *sys.argv[4:]], verbosity=2)

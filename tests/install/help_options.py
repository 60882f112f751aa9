"""The options that pathtree-outline --help lists, read as a user reads them: every word that
begins with a hyphen in the option column of a line that begins with an option."""

import re
import subprocess

OPTION = re.compile(r"(?<![\w-])(--?[A-Za-z0-9][\w-]*)")


def options_in(text):
    """Every option that a text names."""
    return set(OPTION.findall(text))


def help_options(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    options = set()
    for line in text.splitlines():
        if re.match(r"^\s+-", line):
            options |= options_in(re.split(r"\s{2,}", line.strip())[0])
    if not options:
        raise AssertionError(f"{program} --help lists no option")
    return options

#!/usr/bin/env python3
"""Writes the bash, zsh and fish completions of pathtree-outline from its own --help, so that
they offer exactly the options that the program accepts.

Usage: make-completions.py PROGRAM OUTPUT_DIR
Writes OUTPUT_DIR/bash/pathtree-outline, OUTPUT_DIR/zsh/_pathtree-outline and
OUTPUT_DIR/fish/pathtree-outline.fish.

An option line of --help reads as GNU programs write it: a few blanks, the option's forms
separated by commas ("-o, --output=FILE", "--color[=WHEN]", "-L N"), two or more blanks, its
description, which may go on in lines indented further. An argument named FILE is a file name;
one written as "a|b|c", or named WHEN (always, never or auto, as GNU tools take it), or whose
description names its words after its name and a colon ("sorted by WORD: name or version"), is
one of those words; any other (such as N) is free text with nothing to offer. An optional
argument is given only after "=", so a word after the option on its own is a file.
"""

import dataclasses
import os
import re
import subprocess
import sys

NAME = "pathtree-outline"
FUNCTION = "_pathtree_outline"

OPTION_LINE = re.compile(r"^ {1,7}(-\S.*?)(?: {2,}(\S.*))?$")
# An option line is indented by fewer blanks than its description column, so a deeper line goes
# on with the description, also where it begins with an option's name ("--codes writes CSV").
CONTINUATION = re.compile(r"^ {8,}(\S.*)$")
LONG_FORM = re.compile(r"^--([A-Za-z0-9][\w-]*)(?:\[=(\S+)\]|=(\S+)| (\S+))?$")
SHORT_FORM = re.compile(r"^-([A-Za-z0-9])(?: ?(\S+))?$")
FILE_ARGUMENTS = {"FILE", "PATH"}
WHEN_CHOICES = ["always", "never", "auto"]
CHOICE_WORD = r"[a-z][\w-]*"


@dataclasses.dataclass
class Option:
    short: str = ""         # the letter, without its hyphen
    long: str = ""          # the name, without its hyphens
    argument: str = ""      # the argument's name as --help writes it; empty when it takes none
    optional: bool = False  # the argument is optional and only given as --long=ARG
    description: str = ""

    def choices(self):
        """The words the argument can be, or None when it is not a choice of words."""
        if "|" in self.argument:
            return self.argument.split("|")
        if self.argument == "WHEN":
            return WHEN_CHOICES
        named = re.search(rf"\b{re.escape(self.argument)}: ({CHOICE_WORD}(?:(?:, | or ){CHOICE_WORD})*)",
                          self.description) if self.argument else None
        return re.split(r", | or ", named[1]) if named else None

    def takes_file(self):
        return self.argument in FILE_ARGUMENTS


def parse_forms(forms, line):
    option = Option()
    for form in (part.strip() for part in forms.split(",")):
        if match := LONG_FORM.match(form):
            option.long = match[1]
            if match[2]:
                option.argument, option.optional = match[2], True
            else:
                option.argument = match[3] or match[4] or option.argument
        elif match := SHORT_FORM.match(form):
            option.short = match[1]
            option.argument = match[2] or option.argument
        else:
            sys.exit(f"make-completions: cannot read the option line {line!r} of {NAME} --help")
    return option


def parse_help(text):
    options = []
    continued = None  # the option whose description the next line may go on with
    for line in text.splitlines():
        if match := OPTION_LINE.match(line):
            continued = parse_forms(match[1], line)
            continued.description = match[2] or ""
            options.append(continued)
        elif continued and (match := CONTINUATION.match(line)):
            continued.description = (continued.description + " " + match[1]).strip()
        else:
            continued = None
    if not options:
        sys.exit(f"make-completions: {NAME} --help lists no option")
    return options


def quoted(text):
    """A text as one single-quoted word of bash or zsh."""
    return "'" + text.replace("'", "'\\''") + "'"


def bash_candidates(options):
    words = []
    for option in options:
        if option.short:
            words.append("-" + option.short)
        if option.long:
            if option.optional:
                words += ["--" + option.long, "--" + option.long + "="]
            else:
                words.append("--" + option.long + ("=" if option.argument else ""))
    return words


def option_names(option):
    """The option's forms as a pattern of a case statement: -o|--output."""
    names = (["-" + option.short] if option.short else []) + (["--" + option.long] if option.long else [])
    return "|".join(names)


def bash_argument_case(option):
    if option.takes_file():
        return f"{option_names(option)}) _pathtree_outline_files ;;"
    if choices := option.choices():
        return f"{option_names(option)}) _pathtree_outline_words {quoted(' '.join(choices))} ;;"
    return f"{option_names(option)}) ;;  # free text: nothing to offer"


def bash_argument_cases(options):
    return "".join(f"        {bash_argument_case(option)}\n" for option in options if option.argument)


def write_bash(options):
    short_with_argument = "".join(o.short for o in options if o.short and o.argument and not o.optional)
    long_with_argument = " ".join("--" + o.long for o in options if o.long and o.argument and not o.optional)
    return f"""# bash completion for {NAME}, made from its --help when it was built.

# The words of $1 that begin as the word being completed ($cur) does.
_pathtree_outline_words() {{
    mapfile -t COMPREPLY < <(compgen -W "$1" -- "$cur")
}}

# The file names that begin as the word being completed ($cur) does.
_pathtree_outline_files() {{
    compopt -o filenames
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
}}

# The option of a cluster of short options (such as -tL) that still waits for its argument.
_pathtree_outline_pending_short() {{
    local with_argument={quoted(short_with_argument)} rest=${{1#-}} letter
    while [[ -n $rest ]]; do
        letter=${{rest:0:1}} rest=${{rest:1}}
        if [[ $with_argument == *"$letter"* ]]; then
            [[ -z $rest ]] && printf -- '-%s' "$letter"
            return
        fi
    done
}}

# The option whose argument is being completed, if any. Bash splits "--output=FILE" into the
# words "--output", "=" and "FILE".
_pathtree_outline_argument_of() {{
    local long_with_argument={quoted(" " + long_with_argument + " ")} prev=${{COMP_WORDS[COMP_CWORD-1]}}
    if [[ $cur == = ]]; then
        printf '%s' "$prev"
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
        printf '%s' "${{COMP_WORDS[COMP_CWORD-2]}}"
    elif [[ $long_with_argument == *" $prev "* ]]; then
        printf '%s' "$prev"
    elif [[ $prev == -[!-]* ]]; then
        _pathtree_outline_pending_short "$prev"
    fi
}}

{FUNCTION}() {{
    local cur=${{COMP_WORDS[COMP_CWORD]}} word option
    for word in "${{COMP_WORDS[@]:1:COMP_CWORD-1}}"; do
        [[ $word == -- ]] && {{ _pathtree_outline_files; return; }}
    done
    option=$(_pathtree_outline_argument_of)
    [[ $cur == = ]] && cur=
    case $option in
{bash_argument_cases(options)}        *)
            if [[ $cur == -* ]]; then
                _pathtree_outline_words {quoted(' '.join(bash_candidates(options)))}
                [[ ${{#COMPREPLY[@]}} -eq 1 && ${{COMPREPLY[0]}} == *= ]] && compopt -o nospace
            else
                _pathtree_outline_files
            fi
            ;;
    esac
    return 0
}}

complete -F {FUNCTION} {NAME}
"""


def zsh_description(option):
    escaped = re.sub(r"([\[\]:\\])", r"\\\1", option.description)
    return "[" + escaped + "]"


def zsh_action(option):
    if option.takes_file():
        return ":file:_files"
    if choices := option.choices():
        return f":{option.argument.lower()}:({' '.join(choices)})"
    return f":{option.argument}: "


def zsh_argument(option):
    description = zsh_description(option)
    if option.optional:
        # Only as --long=ARG, and it may be left out.
        return quoted(f"--{option.long}=-{description}:{zsh_action(option)}")
    forms = []
    if option.short:
        forms.append("-" + option.short + ("+" if option.argument else ""))
    if option.long:
        forms.append("--" + option.long + ("=" if option.argument else ""))
    rest = description + (zsh_action(option) if option.argument else "")
    if len(forms) == 1:
        return quoted(forms[0] + rest)
    names = " ".join(form.rstrip("+=") for form in forms)
    return quoted(f"({names})") + "{" + ",".join(forms) + "}" + quoted(rest)


def write_zsh(options):
    arguments = "".join(f"  {zsh_argument(option)} \\\n" for option in options)
    return f"""#compdef {NAME}
# zsh completion for {NAME}, made from its --help when it was built.

_arguments -s -S : \\
{arguments}  '*:file:_files'
"""


def fish_quoted(text):
    return "'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'"


def fish_line(option):
    parts = ["complete", "-c", NAME]
    if option.short:
        parts += ["-s", option.short]
    if option.long:
        parts += ["-l", option.long]
    if option.takes_file():
        parts += ["-r", "-F"]
    elif choices := option.choices():
        parts += ["-x" if not option.optional else "-f", "-a", fish_quoted(" ".join(choices))]
    elif option.argument and not option.optional:
        # An optional argument comes after "=" only: a word after the option is a file.
        parts += ["-x"]
    parts += ["-d", fish_quoted(option.description)]
    return " ".join(parts)


def write_fish(options):
    lines = "\n".join(fish_line(option) for option in options)
    return f"# fish completion for {NAME}, made from its --help when it was built.\n\n{lines}\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make-completions.py PROGRAM OUTPUT_DIR")
    program, output = sys.argv[1:]
    help_text = subprocess.run([program, "--help"], check=True, capture_output=True, text=True).stdout
    options = parse_help(help_text)
    for shell, file_name, text in (("bash", NAME, write_bash(options)),
                                   ("zsh", "_" + NAME, write_zsh(options)),
                                   ("fish", NAME + ".fish", write_fish(options))):
        os.makedirs(os.path.join(output, shell), exist_ok=True)
        with open(os.path.join(output, shell, file_name), "w", encoding="utf-8") as file:
            file.write(text)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""End-to-end runs of the real pathtree-outline: input and output forms, errors and their exit
statuses, the locale, progress on a terminal, and the manual page.

Usage: cli_test.py PROGRAM MAN_PAGE SANITIZED NO_THREADS [unittest arguments, e.g. a class name]
NO_THREADS is a library that, preloaded, makes every new thread fail to start."""
import csv
import fcntl
import html
import io
import json
import os
import pty
import random
import re
import resource
import select
import signal
import stat
import shutil
import subprocess
import termios
import sys
import tempfile
import time
import unittest

import chromium_page

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))
import patience  # noqa: E402

PROGRAM = MAN_PAGE = NO_THREADS = None
SANITIZED = False

# The window's eleven codes and their outline, seventeen lines with CR LF after each.
WINDOW_CODES = ["1-1", "1-2-1", "1-2-2-1", "1-2-2-2", "1-2-2-3", "1-3-1", "1-3-2-1", "1-3-2-2", "2", "3-1", "3-2"]
WINDOW_OUTLINE = b"".join(line.encode() + b"\r\n" for line in [
    "1", "\t1", "\t2", "\t\t1", "\t\t2", "\t\t\t1", "\t\t\t2", "\t\t\t3", "\t3", "\t\t1", "\t\t2",
    "\t\t\t1", "\t\t\t2", "2", "3", "\t1", "\t2"])
WINDOW_OUTLINE_LF = WINDOW_OUTLINE.replace(b"\r\n", b"\n")
# What a list's refusal of a name that no outline line carries suggests.
OTHER_FORMS = " (--tree, --json, --html or --codes can carry it)"


def run(*args, stdin=b"", env=None, **kw):
    """Runs the program; gives (exit status, stdout bytes, stderr text)."""
    full_env = dict(os.environ, LC_ALL="C.UTF-8")
    full_env.update(env or {})
    done = subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, env=full_env, timeout=patience.seconds(60), **kw)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def sibling_groups(outline):
    """The children of each node of an outline that has more than one, in the order written."""
    groups = {}
    path = []
    for line in outline.split(b"\n")[:-1]:
        depth = len(line) - len(line.lstrip(b"\t"))
        del path[depth:]
        groups.setdefault(tuple(path), []).append(line[depth:])
        path.append(line[depth:])
    return [names for names in groups.values() if len(names) > 1]


class Scratch(unittest.TestCase):
    """A test with a scratch folder for input files."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pathtree-cli-")
        self.addCleanup(shutil.rmtree, self.dir)

    def file(self, name, data):
        path = os.path.join(self.dir, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def assertFails(self, result, status, message):
        code, out, err = result
        self.assertEqual((code, out, err), (status, b"", message))

    def small_disk(self):
        """A folder on a real 256 KiB tmpfs, unmounted after the test: a disk that fills."""
        if os.geteuid() != 0 or not shutil.which("mount"):
            self.skipTest("mounting a small tmpfs needs root")
        disk = os.path.join(self.dir, "disk")
        os.mkdir(disk)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", disk]).returncode != 0:
            self.skipTest("cannot mount a tmpfs here")
        self.addCleanup(subprocess.run, ["umount", disk])
        return disk


class InputForms(Scratch):
    def test_every_way_in_gives_the_outline(self):
        lf = "\n".join(WINDOW_CODES).encode() + b"\n"
        crlf = lf.replace(b"\n", b"\r\n")
        no_end = lf[:-1]
        first, second = "\n".join(WINDOW_CODES[:4]).encode(), "\n".join(WINDOW_CODES[4:]).encode()
        a, b = self.file("a", first), self.file("b", second)
        cases = {
            "LF from stdin": run(stdin=lf),
            "CR LF from '-'": run("-", stdin=crlf),
            "a last line without an end, from a file": run(self.file("c", no_end)),
            "files in turn, the first without a last line end": run(a, b),
            "a file, then stdin as '-'": run(a, "-", stdin=second),
        }
        for name, result in cases.items():
            with self.subTest(name):
                self.assertEqual(result, (0, WINDOW_OUTLINE_LF, ""))

    def test_codes_from_several_files_form_one_list(self):
        # The group of 1 comes back in the second file and its line joins the group's text.
        self.assertEqual(run(self.file("a", b"1-2\n2-1\n"), self.file("b", b"1-3\n")),
                         (0, b"1\n\t2\n\t3\n2\n\t1\n", ""))

    def test_an_empty_input_gives_an_empty_outline(self):
        self.assertEqual(run(stdin=b""), (0, b"", ""))

    def test_a_byte_order_mark_at_the_start_of_each_input_is_left_out_in_every_reading(self):
        bom = b"\xef\xbb\xbf"
        cases = [
            ([], bom + b"1-1\n1-2\n", b"1\n\t1\n\t2\n"),
            (["--labels", "-c"], bom + b"1\tAssets\n1-1\tCash\n", b"1\tAssets\n1-1\tCash\n"),
            (["-d", "/", "-m"], bom + b"a/b\nc\na/d\n", b"a\n\tb\n\td\nc\n"),
            (["-z", "-d", "/"], bom + b"a/b\0a/c\0", b"a\n\tb\n\tc\n"),
            (["--sorted"], bom + b"1-1\n1-2\n", b"1\n\t1\n\t2\n"),
            (["--from-outline", "-c"], bom + b"A\n\tB\n", b"A\nA-B\n"),
            (["--from-outline", "--indent=2"], bom + b"A\r\n  B\r\n", b"A\n\tB\n"),
            # Only at the start: later it is text, and bytes that only begin like one are too.
            ([], b"1\n" + bom + b"1\n", b"1\n" + bom + b"1\n"),
            ([], bom + bom + b"1\n", bom + b"1\n"),
            ([], b"\xef\xbb\n", b"\xef\xbb\n"),
            ([], bom, b""),
        ]
        for args, data, outline in cases:
            with self.subTest(args=args, data=data):
                self.assertEqual(run(*args, stdin=data), (0, outline, ""))
                self.assertEqual(run(*args, self.file("list", data)), (0, outline, ""))
        # Each file of several, and standard input among them, loses its own.
        a, b = self.file("a", bom + b"1-1\n"), self.file("b", bom + b"1-2\n")
        self.assertEqual(run(a, "-", b, stdin=bom + b"1-3\n"), (0, b"1\n\t1\n\t3\n\t2\n", ""))

    def test_a_byte_order_mark_is_left_out_where_texts_are_utf8_and_kept_where_its_bytes_are_characters(self):
        bom = b"\xef\xbb\xbf"
        for locale in ("C.UTF-8", "C", "POSIX"):
            with self.subTest(locale=locale):
                self.assertEqual(run(stdin=bom + b"1-1\n1-2\n", env={"LC_ALL": locale}), (0, b"1\n\t1\n\t2\n", ""))
        # Its bytes begin a double-byte character in each of these.
        for locale in ("zh_CN.GBK", "ja_JP.SJIS", "zh_TW.BIG5", "ja_JP.EUC-JP"):
            with self.subTest(locale=locale):
                self.assertEqual(run("-d", "/", stdin=bom + b"a/b\na/c\n", env={"LC_ALL": locale}),
                                 (0, bom + b"a\n\tb\na\n\tc\n", ""))

    def test_a_byte_order_mark_that_a_pipe_hands_on_a_byte_at_a_time_is_left_out(self):
        read_end, write_end = os.pipe()
        program = subprocess.Popen([PROGRAM], stdin=read_end, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                   env=dict(os.environ, LC_ALL="C.UTF-8"))
        try:
            for piece in (b"\xef", b"\xbb", b"\xbf1-1\n1-2\n"):
                os.write(write_end, piece)
                # The next piece goes only once the program has read this one, on its own.
                while fcntl.ioctl(read_end, termios.FIONREAD, b"\0\0\0\0") != b"\0\0\0\0":
                    time.sleep(0.001)
        finally:
            os.close(write_end)
            os.close(read_end)
        out, err = program.communicate(timeout=patience.seconds(60))
        self.assertEqual((program.returncode, out, err), (0, b"1\n\t1\n\t2\n", b""))


class OutputForms(Scratch):
    CODES = "\n".join(WINDOW_CODES).encode()

    def test_the_outline_ends_lines_in_lf_and_crlf_gives_the_library_bytes(self):
        for args in ([], ["--lf"]):
            with self.subTest(args):
                self.assertEqual(run(*args, stdin=self.CODES), (0, WINDOW_OUTLINE_LF, ""))
        self.assertEqual(run("--crlf", stdin=self.CODES), (0, WINDOW_OUTLINE, ""))
        # grep finds the lines of depth 2 whose text is 1, as the user tried.
        done = subprocess.run(f"{PROGRAM} | grep -c $'^\\t\\t1$'", shell=True, executable="/bin/bash",
                              input=self.CODES, capture_output=True, timeout=patience.seconds(60))
        self.assertEqual(done.stdout, b"2\n")

    def test_tree_draws_in_utf8_under_a_utf8_locale_and_in_ascii_otherwise(self):
        codes = b"1-1\n1-2-1\n2\n"
        self.assertEqual(run("--tree", stdin=codes, env={"LC_ALL": "C.UTF-8"}),
                         (0, "1\n├── 1\n└── 2\n    └── 1\n2\n\n5 nodes, 2 top-level, depth 3\n".encode(), ""))
        self.assertEqual(run("--tree", "--noreport", stdin=codes, env={"LC_ALL": "C"}),
                         (0, b"1\n|-- 1\n`-- 2\n    `-- 1\n2\n", ""))

    def test_codes_writes_every_nodes_code_and_builds_the_same_outline(self):
        code, out, err = run("--codes", stdin=b'1-"a b"-x\n1-","\n2-""\n')
        self.assertEqual((code, out, err), (0, b'1\n1-"a b"\n1-"a b"-x\n1-","\n2\n2-""\n', ""))
        self.assertEqual(run(stdin=out), run(stdin=b'1-"a b"-x\n1-","\n2-""\n'))

    def test_two_forms_at_once_are_refused(self):
        code, out, err = run("--tree", "--codes")
        self.assertEqual((code, out), (2, b""))
        self.assertIn("only one output form at a time", err)


class FromOutline(Scratch):
    def test_loads_by_the_loader_rules_and_writes_the_chosen_form(self):
        # Tabs and blanks in any mix, all three line ends, an indented first line, a NUL.
        text = b"\t\tA\r\n B\n\t C\rD\r\n\tE\x00F\n"
        self.assertEqual(run("--from-outline", "--lf", stdin=text), (0, b"A\n\tB\n\t\tC\nD\n\tE\n", ""))
        self.assertEqual(run("--from-outline", "--crlf", stdin=text), (0, b"A\r\n\tB\r\n\t\tC\r\nD\r\n\tE\r\n", ""))
        self.assertEqual(run("--from-outline", "--codes", stdin=text), (0, b"A\nA-B\nA-B-C\nD\nD-E\n", ""))

    def test_check_writes_nothing_and_succeeds_when_the_outline_loads(self):
        self.assertEqual(run("--from-outline", "--check", self.file("ok", WINDOW_OUTLINE)), (0, b"", ""))

    def test_a_level_error_names_the_file_and_line_across_files(self):
        a = self.file("a", b"A\r\n\tB\r\n")
        b = self.file("b", b"C\n\tD\n\t\t\tB\n")
        for extra in ([], ["--check"], ["--tree"]):
            with self.subTest(extra):
                self.assertFails(run("--from-outline", *extra, a, b), 1, f'pathtree-outline: {b}:3: Invalid level (3) for item "B"\n')
        self.assertFails(run("--from-outline", stdin=b"A\n\n\t\tB\n"), 1, 'pathtree-outline: (standard input):3: Invalid level (2) for item "B"\n')

    def test_codes_refuses_a_node_text_with_a_hyphen(self):
        self.assertFails(run("--from-outline", "--codes", self.file("o", b"A\n\tB\n\tx-y\n")), 1,
                         f'pathtree-outline: {self.dir}/o:3: node "x-y" cannot stand in a path code\n')

    def test_codes_refuses_a_tree_whose_codes_would_merge_nodes(self):
        # Codes build top-level nodes equal with case ignored, and equal siblings side by side, as one.
        cases = [
            (b"A\nA\n", 2, "A"),
            (b"A\nB\nA\n\tc\n", 3, "A"),
            (b"r\n\tb\n\t\tx\n\tB\n", 4, "B"),
        ]
        for text, line, node in cases:
            with self.subTest(text):
                path = self.file("o", text)
                for extra in ([], ["--check"]):
                    self.assertFails(run("--from-outline", "--codes", *extra, path), 1,
                                     f'pathtree-outline: {path}:{line}: node "{node}" would merge with an equal node before it in path codes\n')
        # Kept apart by a sibling between them, equal siblings build again.
        code, out, err = run("--from-outline", "--codes", stdin=b"r\n\tb\n\tc\n\tb\n")
        self.assertEqual((code, out, err), (0, b"r\nr-b\nr-c\nr-b\n", ""))
        self.assertEqual(run("--lf", stdin=out), (0, b"r\n\tb\n\tc\n\tb\n", ""))

    def test_check_refuses_exactly_what_the_chosen_form_refuses(self):
        cases = [
            (["--from-outline", "--codes"], b"a-b\n", 1, 'pathtree-outline: (standard input):1: node "a-b" cannot stand in a path code\n'),
            (["--from-outline", "--codes"], b"A\na\n", 1,
             'pathtree-outline: (standard input):2: node "a" would merge with an equal node before it in path codes\n'),
            (["--from-outline", "--tree"], b"A\n\t\tB\n", 1, 'pathtree-outline: (standard input):2: Invalid level (2) for item "B"\n'),
            ([], b'1-"\tx"\n', 1, 'pathtree-outline: (standard input):1: segment "\\tx" cannot stand in an outline line\n'),
        ]
        for args, text, status, message in cases:
            with self.subTest(args=args, text=text):
                self.assertFails(run(*args, stdin=text), status, message)
                self.assertFails(run(*args, "--check", stdin=text), status, message)
        self.assertEqual(run("--from-outline", "--codes", "--check", stdin=b"a\n\tb\n"), (0, b"", ""))

    def test_a_level_error_shows_the_item_escaped_and_short(self):
        cases = [
            (b"A\n\t\t\x1b]0;x\x07\n", '"\\x1B]0;x\\x07"'),
            (b"A\n\t\t" + b"x" * 10**7, '"' + "x" * 60 + '..."'),
        ]
        for text, shown in cases:
            with self.subTest(shown[:20]):
                self.assertFails(run("--from-outline", stdin=text), 1, f"pathtree-outline: (standard input):2: Invalid level (2) for item {shown}\n")

    def test_reading_ends_at_the_first_nul_at_once(self):
        self.assertEqual(run("--from-outline", "/dev/zero", stdin=b""), (0, b"", ""))
        self.assertEqual(run("--from-outline", "--lf", "/dev/zero", self.file("a", b"A\n\tB\n")), (0, b"A\n\tB\n", ""))

    def test_a_tree_past_its_memory_budget_is_out_of_memory(self):
        if SANITIZED:
            self.skipTest("a tree of 2 GiB under the sanitizers takes several times that")
        # 100 million empty lines: one top-level node each, some 2 GiB of nodes with the text.
        path = self.file("lf", b"\n" * 100_000_000)
        code, out, err = run("--from-outline", "--check", path)
        # The line being read is named: where the budget ends among the nodes is the library's.
        line = re.fullmatch(f"pathtree-outline: {re.escape(path)}:([0-9]+): out of memory\n", err)
        self.assertEqual((code, out, bool(line)), (2, b"", True), err)
        self.assertTrue(1_000_000 < int(line.group(1)) < 100_000_000, err)


class Refusals(Scratch):
    def test_a_segment_that_no_outline_line_carries_is_reported_with_its_line(self):
        cases = [
            (b'1-" x"', '" x"'),
            (b'1-"\tx"', '"\\tx"'),
            (b'"a\rb"', '"a\\rb"'),
        ]
        for code, shown in cases:
            with self.subTest(shown):
                path = self.file("codes", b"1-1\r\n" + code + b"\r\n2\r\n")
                for form in ([], ["--tree"], ["--check"]):
                    self.assertFails(run(*form, path), 1, f"pathtree-outline: {path}:2: segment {shown} cannot stand in an outline line\n")

    def test_a_message_shows_no_byte_that_a_terminal_would_act_on(self):
        # Every message escapes alike: a printable character of the locale as it is, a tab, CR
        # and LF as \t, \r and \n, and any other byte, a C1 control or one that decodes to
        # nothing among them, as \xHH.
        cases = [
            ("C.UTF-8", b"\t\xff", "\\t\\xFF"),
            ("C.UTF-8", b"\t\xc2\x9b[2J", "\\t\\xC2\\x9B[2J"),
            ("C.UTF-8", "\tdéjà".encode(), "\\tdéjà"),
            ("C", b"\td\xc3\xa9", "\\td\\xC3\\xA9"),
        ]
        for locale, segment, shown in cases:
            env = {"LC_ALL": locale}
            with self.subTest(locale=locale, segment=segment):
                self.assertFails(run(stdin=b'1-"' + segment + b'"\n', env=env), 1,
                                 f'pathtree-outline: (standard input):1: segment "{shown}" cannot stand in an outline line\n')
                self.assertFails(run("-d", "/", stdin=b"1/" + segment + b"\n", env=env), 1,
                                 f'pathtree-outline: (standard input):1: segment "{shown}" cannot stand in an outline line'
                                 ' (--tree, --json, --html or --codes can carry it)\n')
                self.assertFails(run("--from-outline", stdin=b"A\n\t\t" + segment[1:] + b"\n", env=env), 1,
                                 f'pathtree-outline: (standard input):2: Invalid level (2) for item "{shown[2:]}"\n')

    def test_a_cr_that_a_double_byte_character_takes_is_refused(self):
        # A lead byte takes the CR after it as its second byte, so the CR stands in the segment.
        cases = [
            ("zh_CN.GBK", b"1-\x81\r2", '"\\x81\\r2"'),
            ("ja_JP.SJIS", b"1-\x81\r2", '"\\x81\\r2"'),
            ("zh_TW.BIG5", b"1-\xa4\r2", '"\\xA4\\r2"'),
            ("zh_CN.GBK", b"1-\x81\r\t\t\tX", '"\\x81\\r"'),
        ]
        for locale, code, shown in cases:
            with self.subTest(locale=locale, code=code):
                path = self.file("codes", b"1-1\n" + code + b"\n2\n")
                for form in ([], ["--lf"], ["--tree"], ["--check"]):
                    self.assertFails(run(*form, path, env={"LC_ALL": locale}), 1,
                                     f"pathtree-outline: {path}:2: segment {shown} cannot stand in an outline line\n")
        # A CR that ends the line with its LF is no part of it, after a lead byte too.
        self.assertEqual(run("--lf", stdin=b"1-\x81\r\n", env={"LC_ALL": "zh_CN.GBK"}), (0, b"1\n\t\x81\n", ""))

    def test_codes_spells_a_leaf_that_ends_in_a_lone_lead_byte(self):
        # No closing quote, which the lead byte would take: the quoted segment runs to the end.
        for text in (b'A"\xc0', b'A "\xc0'):
            with self.subTest(text):
                env = {"LC_ALL": "zh_CN.GBK"}
                code, out, err = run("--from-outline", "--codes", stdin=text + b"\n", env=env)
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(run("--lf", stdin=out, env=env), (0, text + b"\n", ""))
        self.assertEqual(run("--codes", stdin=b'A"\xc0\n', env={"LC_ALL": "zh_CN.GBK"}), (0, b'"A""\xc0\n', ""))

    def test_blanks_inside_or_at_the_end_of_a_segment_are_carried(self):
        self.assertEqual(run("--lf", stdin=b'1-"a b "\n'), (0, b"1\n\ta b \n", ""))


class Errors(Scratch):
    def test_an_unreadable_file_is_named_with_the_system_text(self):
        missing = os.path.join(self.dir, "missing")
        self.assertFails(run(self.file("a", b"1\n"), missing), 2,
                         f"pathtree-outline: {missing}: No such file or directory\n")
        self.assertFails(run(self.dir), 2, f"pathtree-outline: {self.dir}: Is a directory\n")

    def test_a_full_disk_is_a_failed_write(self):
        with open("/dev/full", "wb") as full:
            done = subprocess.run([PROGRAM], input=b"1-1\n", stdout=full, stderr=subprocess.PIPE, timeout=patience.seconds(60))
        self.assertEqual((done.returncode, done.stderr), (2, b"pathtree-outline: write error: No space left on device\n"))

    def test_a_closed_pipe_ends_the_program_by_sigpipe_unless_it_was_ignored(self):
        read_end, write_end = os.pipe()
        os.close(read_end)  # nobody will ever read: every write raises SIGPIPE or fails with EPIPE
        try:
            quiet = subprocess.run([PROGRAM, "--tree"], input=b"1-1\n", stdout=write_end, stderr=subprocess.PIPE,
                                   timeout=patience.seconds(60))
            ignored = subprocess.run([PROGRAM, "--tree"], input=b"1-1\n", stdout=write_end, stderr=subprocess.PIPE,
                                     timeout=patience.seconds(60), preexec_fn=lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN))
        finally:
            os.close(write_end)
        self.assertEqual((quiet.returncode, quiet.stderr), (-signal.SIGPIPE, b""))
        self.assertEqual((ignored.returncode, ignored.stderr), (2, b"pathtree-outline: write error: Broken pipe\n"))

    def test_an_outline_over_the_size_limit_is_out_of_memory(self):
        # One code of 100000 segments asks for some 5 GB of tabs, past the 2 GiB budget.
        self.assertFails(run(stdin=b"-".join([b"1"] * 100000) + b"\n"), 2, "pathtree-outline: out of memory\n")

    def test_running_out_of_address_space_is_out_of_memory(self):
        if SANITIZED:
            self.skipTest("the sanitizers reserve more address space than any limit allows")
        # 12000 segments ask for about 72 MB, under the budget but over what the limit lets in.
        limit = 64 << 20

        def limit_memory():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        self.assertFails(run(stdin=b"-".join([b"1"] * 12000) + b"\n", preexec_fn=limit_memory), 2,
                         "pathtree-outline: out of memory\n")

    def test_every_address_space_limit_gives_out_of_memory_or_success(self):
        if SANITIZED:
            self.skipTest("the sanitizers reserve more address space than any limit allows")
        # From limits below those at which the program can start up to ones where it succeeds.
        runs = [(["--version"], b""), (["--tree"], b"1-2\n1-3\n"), (["--from-outline", "--codes"], b"1\n\t2\n")]
        for args, text in runs:
            for kib in range(3000, 40000, 1000):
                with self.subTest(args=args, kib=kib):
                    done = subprocess.run(["sh", "-c", f'ulimit -v {kib}; exec "$0" "$@"', PROGRAM, *args],
                                          input=text, capture_output=True, timeout=patience.seconds(60))
                    # Too little to start at all: the dynamic loader gives up before the program
                    # runs, mapping a library or setting up the first thread's storage (a build
                    # with the hardening flags takes a little more address space to start).
                    if done.returncode == 127 and any(message in done.stderr for message in (
                            b"error while loading shared libraries",
                            b"cannot allocate TLS data structures for initial thread")):
                        continue
                    if done.returncode != 0:
                        self.assertEqual((done.returncode, done.stdout, done.stderr),
                                         (2, b"", b"pathtree-outline: out of memory\n"))

    def test_a_list_past_the_memory_budget_is_out_of_memory(self):
        if SANITIZED:
            self.skipTest("a list of 2 GiB under the sanitizers takes several times that")
        # 30,000 codes of 1000 segments, every path new: 30 million nodes, past the 2 GiB budget,
        # also from a pipe, whose bytes kept to be read again share it.
        codes = b"".join(b"%d-" % i + b"x-" * 999 + b"\n" for i in range(30000))
        path = self.file("deep", codes)
        for args in (["-m", "--check"], ["-d", "-", "-m", "--check"]):
            with self.subTest(args):
                self.assertFails(run(*args, path), 2, "pathtree-outline: out of memory\n")
        for args in (["-d", "-", "-m", "--check"], ["--check"]):
            with self.subTest("from a pipe", args=args):
                self.assertFails(run(*args, stdin=codes), 2, "pathtree-outline: out of memory\n")

    def test_threads_reserve_no_address_space_far_beyond_their_use(self):
        if SANITIZED:
            self.skipTest("the sanitizers reserve more address space than any limit allows")
        # 200,000 codes, 2 MB: merged on many threads, under 400 MB as the default reading is.
        rng = random.Random(2)
        codes = b"".join("-".join(str(rng.randrange(1, 60)) for _ in range(rng.randrange(2, 5))).encode() + b"\n"
                         for _ in range(200000))
        path = self.file("codes", codes)
        for args in (["-m"], ["-d", "-", "-m", "-s"], []):
            with self.subTest(args):
                done = subprocess.run(["sh", "-c", 'ulimit -v 400000; exec "$0" "$@"', PROGRAM, *args, path],
                                      capture_output=True, timeout=patience.seconds(60))
                self.assertEqual((done.returncode, done.stdout, done.stderr.decode()), run(*args, path))

    def test_reading_takes_no_more_than_its_budget(self):
        if SANITIZED:
            self.skipTest("the sanitizers reserve more address space than any limit allows")
        # Under a limit of 1 GB, an endless line of codes is refused at its length, not at the limit.
        limited = 'ulimit -v 1000000; exec "$0" "$@"'
        done = subprocess.run(["sh", "-c", limited, PROGRAM, "/dev/zero"], capture_output=True, timeout=patience.seconds(60))
        self.assertEqual((done.returncode, done.stdout, done.stderr),
                         (2, b"", b"pathtree-outline: /dev/zero:1: line longer than 16 MiB\n"))
        # An endless outline is refused where the text reaches the budget of 2 GiB, under 3 GB.
        yes = subprocess.Popen(["yes"], stdout=subprocess.PIPE)
        try:
            done = subprocess.run(["sh", "-c", 'ulimit -v 3000000; exec "$0" "$@"', PROGRAM, "--from-outline", "--check"],
                                  stdin=yes.stdout, capture_output=True, timeout=patience.seconds(120))
        finally:
            yes.kill()
            yes.wait()
            yes.stdout.close()
        self.assertEqual((done.returncode, done.stdout), (2, b""))
        self.assertRegex(done.stderr.decode(), r"^pathtree-outline: \(standard input\):\d+: out of memory\n$")

    def test_an_unknown_option_gives_a_short_usage_on_stderr(self):
        self.assertFails(run("--bogus"), 2, "pathtree-outline: unknown option '--bogus'\n"
                         "Usage: pathtree-outline [OPTION]... [FILE]...\n"
                         "Try 'pathtree-outline --help' for more information.\n")

    def test_help_and_version_go_to_stdout(self):
        code, out, err = run("--help")
        self.assertEqual((code, err), (0, ""))
        self.assertTrue(out.startswith(b"Usage: pathtree-outline [OPTION]... [FILE]...\n"))
        for option in (b"--lf", b"--tree", b"--codes", b"--from-outline", b"--check"):
            self.assertIn(option, out)
        self.assertRegex(run("--version")[1].decode(),
                         r"^pathtree-outline \(pathtree\) \d+\.\d+\nCopyright \(C\) 2026 Path tree developers\n"
                         r"License Expat \(MIT\): <https://opensource.org/license/mit>\n"
                         r"This is free software: you are free to change and redistribute it\.\n"
                         r"There is NO WARRANTY, to the extent permitted by law\.\n$")
        self.assertEqual(run("-h"), run("--help"))
        self.assertEqual(run("-V"), run("--version"))

    def test_help_and_version_act_where_they_stand_as_in_gnu_programs(self):
        # As ls --help --bogus: the first of them ends the reading and the words after it are
        # not read; a bad word before it is still an error, and options that conflict are not.
        help_text, version_text = run("--help")[1], run("--version")[1]
        usage = "Usage: pathtree-outline [OPTION]... [FILE]...\nTry 'pathtree-outline --help' for more information.\n"
        cases = [
            (["--help", "--tree", "--json"], 0, help_text, ""),
            (["--tree", "--json", "--help"], 0, help_text, ""),
            (["--help", "--bogus"], 0, help_text, ""),
            (["-z", "--from-outline", "--version"], 0, version_text, ""),
            (["--version", "--sort=size"], 0, version_text, ""),
            (["--help", "-L"], 0, help_text, ""),
            (["-hV"], 0, help_text, ""),
            (["-Vh"], 0, version_text, ""),
            (["--version", "--help"], 0, version_text, ""),
            (["--bogus", "--help"], 2, b"", f"pathtree-outline: unknown option '--bogus'\n{usage}"),
            (["--sort=size", "--version"], 2, b"", f"pathtree-outline: --sort takes name or version, not 'size'\n{usage}"),
            (["-L", "--help"], 2, b"",
             f"pathtree-outline: invalid depth '--help': a whole number from 1 is needed\n{usage}"),
            (["--", "--help"], 2, b"", "pathtree-outline: --help: No such file or directory\n"),
        ]
        for args, status, out, err in cases:
            with self.subTest(args=args):
                self.assertEqual(run(*args), (status, out, err))


class ClosedPipe(Scratch):
    """The real shell pipe into head, which leaves after one line, as scripts use it."""

    def pipe(self, prelude):
        path = self.file("codes", b"".join(f"{i // 1000}-{i % 1000}\n".encode() for i in range(200000)))
        script = f'{prelude} set -o pipefail; "$0" --tree "$1" | head -1; echo "status $?"'
        done = subprocess.run(["bash", "-c", script, PROGRAM, path], capture_output=True, timeout=patience.seconds(60),
                              env=dict(os.environ, LC_ALL="C.UTF-8"))
        return done.stdout.decode(), done.stderr.decode()

    def test_with_sigpipe_at_its_default_the_program_ends_quietly_by_it(self):
        self.assertEqual(self.pipe(""), ("0\nstatus 141\n", ""))

    def test_with_sigpipe_ignored_the_failed_write_is_reported(self):
        self.assertEqual(self.pipe("trap '' PIPE;"), ("0\nstatus 2\n", "pathtree-outline: write error: Broken pipe\n"))


class DepthAndSummary(Scratch):
    CODES = "\n".join(WINDOW_CODES).encode()

    def test_max_depth_leaves_out_the_deeper_nodes_in_every_form(self):
        cases = [
            (["-L1"], b"1\n2\n3\n"),
            (["--max-depth=2", "--crlf"], b"1\r\n\t1\r\n\t2\r\n\t3\r\n2\r\n3\r\n\t1\r\n\t2\r\n"),
            (["-cL2"], b"1\n1-1\n1-2\n1-3\n2\n3\n3-1\n3-2\n"),
            (["-tL", "2"], "1\n├── 1\n├── 2\n└── 3\n2\n3\n├── 1\n└── 2\n\n8 nodes, 3 top-level, depth 2\n".encode()),
            (["-JL1"], b'[\n  {"name": "1"},\n  {"name": "2"},\n  {"name": "3"}\n]\n'),
        ]
        for args, expected in cases:
            with self.subTest(args):
                self.assertEqual(run(*args, stdin=self.CODES), (0, expected, ""))
                outline = run("--crlf", stdin=self.CODES)[1]
                self.assertEqual(run("--from-outline", *args, stdin=outline), (0, expected, ""))

    def test_the_tree_ends_with_a_summary_unless_noreport(self):
        cases = [
            (self.CODES, [], "\n17 nodes, 3 top-level, depth 4\n"),
            (b"x\n", [], "x\n\n1 node, 1 top-level, depth 1\n"),
            (b"", [], "\n0 nodes, 0 top-level, depth 0\n"),
        ]
        for codes, args, ending in cases:
            with self.subTest(codes[:10]):
                code, out, err = run("--tree", *args, stdin=codes)
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(out.decode().endswith(ending), out[-80:])
        self.assertEqual(run("--tree", "--noreport", stdin=b""), (0, b"", ""))

    def test_a_tree_drawn_from_codes_matches_tree_fromfile(self):
        if not shutil.which("tree"):
            self.skipTest("tree is not installed")
        codes = ["a-b-c", "a-b-d", "a-e", "f-g-h-i", "f-j", "k"]
        paths = self.file("paths", "".join(c.replace("-", "/") + "\n" for c in codes).encode())
        theirs = subprocess.run(["tree", "--fromfile", "--noreport", "--charset=UTF-8", "-n", paths],
                                capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=patience.seconds(60)).stdout
        ours = run("--tree", "--noreport", stdin="\n".join(codes).encode())[1].decode()
        # tree draws the file's name as a root above the list, which ours has not, and its blanks
        # under a line are no-break spaces.
        theirs = theirs.decode().replace("\u00a0", " ")
        self.assertEqual("".join(line[4:] + "\n" for line in theirs.splitlines()[1:]), ours)


    def test_the_drawing_shows_bytes_that_are_no_printable_character_as_tree_does(self):
        cases = [
            ("C.UTF-8", ["-d", "/"], b"a/\x1b]0;pwned\x07b\n", "a\n└── \\033]0;pwned\\007b\n"),
            ("C.UTF-8", ["-d", "/"], b"a/tab\there\ra/del\x7f\n", "a\n└── tab\\011here\\015a\n    └── del\\177\n"),
            # A printable character of the locale stands, a backslash too; a byte that makes none does not.
            ("C.UTF-8", ["-d", "/"], "a/é\\".encode() + b"\xff\n", "a\n└── é\\\\377\n"),
            ("C", ["-d", "/"], "a/é\n".encode(), "a\n`-- \\303\\251\n"),
            ("zh_CN.GBK", ["-d", "/"], b"a/\xd7\xd6\x1b\n", "a\n`-- \xd7\xd6\\033\n"),
            # Labels too, after the two blanks.
            ("C.UTF-8", ["-d", "/", "--labels"], b"a/b\tL\x1b[2J\n", "a\n└── b  L\\033[2J\n"),
        ]
        for locale, args, stdin, expected in cases:
            with self.subTest(locale=locale, stdin=stdin):
                self.assertEqual(run(*args, "--tree", "--noreport", stdin=stdin, env={"LC_ALL": locale}),
                                 (0, expected.encode("latin-1" if locale == "zh_CN.GBK" else "utf-8"), ""))
        self.assertEqual(run("-d", "/", "--lf", stdin=b"a/\x1b]0;pwned\x07b\n"), (0, b"a\n\t\x1b]0;pwned\x07b\n", ""),
                         "the outline keeps its bytes")

    def test_names_with_control_bytes_are_drawn_as_tree_fromfile_draws_them(self):
        if not shutil.which("tree"):
            self.skipTest("tree is not installed")
        names = [b"\x1b]0;pwned\x07b", b"back\\slash", b"del\x7fx", b"tab\there", "é".encode()]
        paths = self.file("paths", b"".join(b"x/" + name + b"\n" for name in names))
        theirs = subprocess.run(["tree", "--fromfile", "--noreport", "--charset=UTF-8", "-n", paths],
                                capture_output=True, env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=patience.seconds(60)).stdout
        ours = run("-d", "/", "--tree", "--noreport", paths)[1].decode()
        theirs = theirs.decode().replace("\u00a0", " ")
        self.assertEqual("".join(line[4:] + "\n" for line in theirs.splitlines()[1:]), ours)

class Json(Scratch):
    def test_the_tree_as_json_reads_in_python_and_jq(self):
        code, out, err = run("--json", stdin="\n".join(WINDOW_CODES).encode())
        self.assertEqual((code, err), (0, ""))
        leaves = lambda *names: [{"name": n} for n in names]
        self.assertEqual(json.loads(out), [
            {"name": "1", "children": [
                {"name": "1"},
                {"name": "2", "children": [{"name": "1"}, {"name": "2", "children": leaves("1", "2", "3")}]},
                {"name": "3", "children": [{"name": "1"}, {"name": "2", "children": leaves("1", "2")}]}]},
            {"name": "2"},
            {"name": "3", "children": leaves("1", "2")}])
        if not shutil.which("jq"):
            self.skipTest("jq is not installed")
        done = subprocess.run(["jq", "-r", "([.. | .name? // empty] | length), (.[0].children[1].children[1].children"
                               " | map(.name) | join(\",\"))"], input=out, capture_output=True, timeout=patience.seconds(60))
        self.assertEqual((done.returncode, done.stdout), (0, b"17\n1,2,3\n"))

    def test_texts_are_escaped_and_in_utf8_from_the_locales_encoding(self):
        cases = [
            ("C.UTF-8", b'"a""b"-"back\\slash"-"tab\tx"-"\x01"\n', ['a"b', "back\\slash", "tab\tx", "\x01"]),
            ("C.UTF-8", "é-ü\n".encode(), ["é", "ü"]),
            ("zh_CN.GBK", b"\xc4\xe3-\xba\xc3\n", ["你", "好"]),
            ("ja_JP.SJIS", b"\x93\xfa-\x96\x7b\n", ["日", "本"]),
            ("zh_TW.BIG5", b"\xa4\xa4-\xa4\xe5\n", ["中", "文"]),
            # The C and POSIX locales take UTF-8 as it stands, as the tools that run there do.
            ("C", "é-ü\n".encode(), ["é", "ü"]),
            ("POSIX", "docs/Főtanús.crt\n".encode(), ["docs", "Főtanús.crt"], "-d", "/"),
            ("C", "a/b/\U0001F600\n".encode(), ["a", "b", "\U0001F600"], "-d", "/", "-m", "--sort=name"),
        ]
        for locale, codes, names, *args in cases:
            for form in ("--json", "--html"):
                with self.subTest(locale=locale, codes=codes, form=form):
                    code, out, err = run(form, *args, stdin=codes, env={"LC_ALL": locale})
                    self.assertEqual((code, err), (0, ""))
                    if form == "--html":
                        self.assertIn(html.escape(names[-1]), out.decode("utf-8"))
                        continue
                    node, found = json.loads(out.decode("utf-8"))[0], []
                    while True:
                        found.append(node["name"])
                        if "children" not in node:
                            break
                        node = node["children"][0]
                    self.assertEqual(found, names)
        self.assertEqual(run("--json", stdin=b""), (0, b"[]\n", ""))

    def test_a_text_that_does_not_decode_is_refused_with_its_line(self):
        # The refusal names the encoding as people know it, and how to read text in another.
        another = "; for text in another encoding set LC_ALL to a locale of it"
        utf8 = "not valid text in the locale's encoding (UTF-8)" + another
        gbk = "not valid text in the locale's encoding (GBK)" + another + ", as LC_ALL=C.UTF-8 for UTF-8"
        c = "not valid text in the locale's encoding (ASCII, or UTF-8 under the C locale)" + another
        cases = [
            ("C.UTF-8", [], b"1-1\n1-\xff\n", '(standard input):2: code "1-\\xFF"', utf8),
            ("C.UTF-8", [], b"1-1\n1-\xed\xa0\x80\n", '(standard input):2: code "1-\\xED\\xA0\\x80"', utf8),
            ("zh_CN.GBK", [], b"1-\x81\n", '(standard input):1: code "1-\\x81"', gbk),
            ("C", [], "é-\xe9\n".encode("latin-1"), '(standard input):1: code "\\xE9-\\xE9"', c),
            ("POSIX", [], "é\n".encode() + b"\xc3(\n", '(standard input):2: code "\\xC3("', c),
            ("C", ["-d", "/"], b"docs/F\xf5tan\xfas.crt\n", '(standard input):1: node "F\\xF5tan\\xFAs.crt"', c),
            ("C.UTF-8", ["--from-outline"], b"a\n\tb\n\t\xc3(\n", '(standard input):3: node "\\xC3("', utf8),
            # A CR that no LF follows is the code's, at the end of the input or before CR LF.
            ("C.UTF-8", [], b"1\n1-\xff\r", '(standard input):2: code "1-\\xFF\\r"', utf8),
            ("C.UTF-8", [], b'"1"-\xff\r\r\n', '(standard input):1: code ""1"-\\xFF\\r"', utf8),
            # Escaped as every message escapes: a tab as \t, a printable character as it is.
            ("C.UTF-8", [], b"1-\t\xc3\xa9\xff\n", '(standard input):1: code "1-\\té\\xFF"', utf8),
            ("C.UTF-8", [], b"1-\xff\r\n", '(standard input):1: code "1-\\xFF"', utf8),
            # A label is refused at the line that gave it, after the one that made its node.
            ("C.UTF-8", ["--labels"], b"a\na\t\xff\n", '(standard input):2: label "\\xFF" of node "a"', utf8),
            ("C.UTF-8", ["-m", "--labels"], b"a-b\nx\na\t\xff\n", '(standard input):3: label "\\xFF" of node "a"', utf8),
        ]
        for locale, args, text, place, refusal in cases:
            for form in ("--json", "--html"):
                with self.subTest(locale=locale, text=text, form=form):
                    self.assertFails(run(form, *args, stdin=text, env={"LC_ALL": locale}), 1,
                                     f"pathtree-outline: {place} is {refusal}\n")


class Html(Scratch):
    CODES = b'1-1\n1-2-1\n1-"<b>x</b>"\n2\n3-"a & b"-"\'q\'"\n'

    def test_the_page_is_whole_and_escaped(self):
        path = self.file("list <1>.txt", self.CODES)
        code, out, err = run("--html", path)
        self.assertEqual((code, err), (0, ""))
        page = out.decode()
        self.assertTrue(page.startswith("<!DOCTYPE html>\n"))
        self.assertIn(f"<title>{self.dir}/list &lt;1&gt;.txt</title>", page)
        self.assertIn("<li>&lt;b&gt;x&lt;/b&gt;</li>", page)
        self.assertIn("<summary>a &amp; b</summary>", page)
        self.assertIn("<li>&#39;q&#39;</li>", page)
        self.assertEqual(page.count("<script"), 1, "the page's own script alone")
        self.assertNotIn("http", page.split("</style>")[1], "nothing is fetched")
        self.assertIn('<p class="summary" lang="en">9 nodes, 3 top-level, depth 3</p>', page)
        self.assertNotIn('class="summary"', run("--html", "--noreport", path)[1].decode())
        self.assertIn("<title>(standard input)</title>", run("--html", stdin=b"x\n")[1].decode())

    def test_the_page_declares_the_language_of_the_locale_and_none_under_c_or_posix(self):
        unset = {"LC_ALL": "", "LC_MESSAGES": "", "LANG": ""}
        cases = [
            ({"LC_ALL": "zh_CN.GBK"}, ' lang="zh"'),
            ({**unset, "LC_MESSAGES": "ja_JP.SJIS", "LANG": "zh_TW.BIG5"}, ' lang="ja"'),
            ({**unset, "LANG": "de_DE.UTF-8"}, ' lang="de"'),
            ({"LC_ALL": "C", "LANG": "de_DE.UTF-8"}, ""),
            ({"LC_ALL": "POSIX"}, ""),
            ({"LC_ALL": "C.UTF-8"}, ""),
            (unset, ""),
        ]
        for env, attribute in cases:
            with self.subTest(env):
                code, out, err = run("--html", stdin=b"1-2\n", env=env)
                self.assertEqual((code, err), (0, ""))
                self.assertTrue(out.startswith(f"<!DOCTYPE html>\n<html{attribute}>\n".encode()), out[:40])

    def test_chromium_shows_the_nodes_escaped_and_opens_a_branch(self):
        if not chromium_page.CHROMIUM:
            self.skipTest("chromium is not installed")
        path = self.file("page.html", run("--html", stdin=self.CODES)[1])
        # The same tree where the page's script makes each branch's nodes and where no script runs.
        for scripts in (True, False):
            with self.subTest(scripts=scripts), chromium_page.Page(path, timeout=patience.seconds(60), scripts=scripts) as page:
                self.assertEqual(page.evaluate("document.title"), "(standard input)")
                self.assertEqual(page.evaluate("document.scripts.length"), 1)
                self.assertEqual(page.evaluate("performance.getEntriesByType('resource').length"), 0)
                self.assertIn("9 nodes, 3 top-level, depth 3", page.evaluate("document.body.innerText"))
                # The branches start closed: the children of 1 are not shown until its summary is clicked.
                shown = "document.querySelector('details > ul > li')?.checkVisibility() ?? false"
                self.assertEqual(page.evaluate("[...document.querySelectorAll('details')].some(d => d.open)"), False)
                self.assertEqual(page.evaluate(shown), False)
                page.click("details > summary")
                self.assertEqual(page.evaluate("document.querySelector('details').open"), True)
                self.assertEqual(page.evaluate(shown), True)
                # Its own branch 2 still closed: a click opens one level.
                self.assertEqual(page.evaluate("document.querySelector('details details').open"), False)
                while page.evaluate("document.querySelector('details:not([open]) > summary') !== null"):
                    page.click("details:not([open]) > summary")
                # Every node, in tree order, as the page's text shows it: branches by their summary.
                names = page.evaluate("[...document.querySelectorAll('li')].map(li => "
                                      "(li.querySelector(':scope > details > summary') || li).textContent)")
                self.assertEqual(names, ["1", "1", "2", "1", "<b>x</b>", "2", "3", "a & b", "'q'"])
                self.assertEqual(page.evaluate("document.querySelectorAll('b').length"), 0)
                self.assertEqual(page.evaluate("[...document.querySelectorAll('li')].every(li => li.checkVisibility())"),
                                 True)

    def test_chromium_makes_a_closed_branchs_nodes_only_when_it_is_opened(self):
        if not chromium_page.CHROMIUM:
            self.skipTest("chromium is not installed")
        # 84,210 nodes: 10 top-level, each with 20 branches of 20 branches of 20 leaves.
        codes = "".join(f"{a}-{b}-{c}-{d}\n" for a in range(1, 11) for b in range(1, 21) for c in range(1, 21)
                        for d in range(1, 21)).encode()
        path = self.file("large.html", run("--html", stdin=codes)[1])
        children = ("(summary => [...document.querySelector(summary).parentElement.querySelectorAll(':scope > ul > li')]"
                    ".map(li => li.checkVisibility() && li.firstChild.textContent))")
        with chromium_page.Page(path, timeout=patience.seconds(60)) as page:
            self.assertIn("84210 nodes, 10 top-level, depth 4", page.evaluate("document.body.innerText"))
            # Only the top-level nodes are on the page, the nodes of their closed branches not even made.
            self.assertEqual(page.evaluate("document.querySelectorAll('li').length"), 10)
            self.assertLess(page.evaluate("document.getElementsByTagName('*').length"), 100)
            last = "body > ul > li:last-child > details > summary"
            page.click(last)
            self.assertEqual(page.evaluate(f"({children})({json.dumps(last)})"), [str(n) for n in range(1, 21)])
            self.assertEqual(page.evaluate("document.querySelectorAll('li').length"), 30)
            # A branch opens from the keyboard as well, on its summary with the focus.
            inner = last.replace("summary", "ul > li:first-child > details > summary")
            page.evaluate(f"document.querySelector({json.dumps(inner)}).focus()")
            page.press("Enter", "Enter", 13)
            self.assertEqual(page.evaluate(f"({children})({json.dumps(inner)})"), [str(n) for n in range(1, 21)])
            # Each branch shown is a disclosure to assistive technology, expanded where it is open: the
            # two opened, and the other nine top-level, nineteen beside the second and twenty in it.
            tree = page.send("Accessibility.getFullAXTree", session=True)["nodes"]
            expanded = [next((p["value"]["value"] for p in node.get("properties", []) if p["name"] == "expanded"), None)
                        for node in tree if node.get("role", {}).get("value") == "DisclosureTriangle"]
            self.assertEqual((expanded.count(True), expanded.count(False), len(expanded)), (2, 48, 50))


class OutputFile(Scratch):
    def test_the_output_replaces_the_file_keeping_its_permissions(self):
        target = self.file("out", b"old\n")
        os.chmod(target, 0o640)
        self.assertEqual(run("-o", target, stdin=b"1-2\n"), (0, b"", ""))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"1\n\t2\n")
        self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o640)
        fresh = os.path.join(self.dir, "fresh")
        done = subprocess.run(["sh", "-c", 'umask 027; exec "$0" "$@"', PROGRAM, "--output=" + fresh, "--tree"],
                              input=b"1\n", capture_output=True, timeout=patience.seconds(60))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(stat.S_IMODE(os.stat(fresh).st_mode), 0o640)
        self.assertEqual(sorted(os.listdir(self.dir)), ["fresh", "out"])

    def test_a_fifo_or_a_link_to_one_is_written_where_it_is_and_stays(self):
        # A file renamed over a FIFO, or over a device such as /dev/null, would take its place.
        fifo = os.path.join(self.dir, "fifo")
        os.mkfifo(fifo)
        link = os.path.join(self.dir, "link")
        os.symlink(fifo, link)
        for target in (fifo, link):
            with self.subTest(target=target):
                reader = subprocess.Popen(["cat", fifo], stdout=subprocess.PIPE)
                self.assertEqual(run("-o", target, "--tree", "--noreport", stdin=b"1-2\n"), (0, b"", ""))
                self.assertEqual(reader.communicate(timeout=patience.seconds(60))[0], "1\n└── 2\n".encode())
                self.assertTrue(stat.S_ISFIFO(os.stat(fifo).st_mode))
                self.assertEqual(sorted(os.listdir(self.dir)), ["fifo", "link"])

    def test_a_failed_run_leaves_the_old_file_and_no_stray_file(self):
        target = self.file("out", b"old\n")
        cases = [
            ([], b'1-" x"\n', 1),                  # bad input
            ([], None, 2),                        # an input file that is missing
            (["--from-outline"], b"a\n\t\tb\n", 1),  # a level error
        ]
        for args, text, status in cases:
            with self.subTest(args=args, text=text):
                files = [] if text is not None else [os.path.join(self.dir, "missing")]
                code, out, _ = run("-o", target, *args, *files, stdin=text or b"")
                self.assertEqual((code, out), (status, b""))
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), b"old\n")
                self.assertEqual(os.listdir(self.dir), ["out"])

    def test_a_full_disk_leaves_the_old_file_and_no_stray_file(self):
        disk = self.small_disk()
        target = os.path.join(disk, "out")
        with open(target, "wb") as f:
            f.write(b"old\n")
        codes = b"".join(f"{i}-x\n".encode() for i in range(100000))  # an outline of about 1 MB
        self.assertFails(run("-o", target, stdin=codes), 2, "pathtree-outline: write error: No space left on device\n")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"old\n")
        self.assertEqual(os.listdir(disk), ["out"])

    def test_a_folder_that_cannot_be_written_is_named(self):
        target = os.path.join(self.dir, "none", "out")
        self.assertFails(run("-o", target, stdin=b"1\n"), 2, f"pathtree-outline: {target}: No such file or directory\n")

    def test_an_interrupted_run_leaves_no_stray_file(self):
        target = os.path.join(self.dir, "out")
        process = subprocess.Popen([PROGRAM, "-o", target], stdin=subprocess.PIPE, stderr=subprocess.PIPE)
        process.stdin.write(b"1-1\n")
        process.stdin.flush()
        deadline = time.monotonic() + 30
        while len(os.listdir(self.dir)) == 0 and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertEqual(len(os.listdir(self.dir)), 1, "the new file is made at the start")
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=patience.seconds(30))
        process.stdin.close()
        process.stderr.close()
        self.assertEqual(process.returncode, -signal.SIGTERM)
        self.assertEqual(os.listdir(self.dir), [])

    def test_a_name_as_long_as_the_folder_allows_is_written(self):
        # The new file beside it has a name of its own length.
        for length in (247, 248, 255):
            with self.subTest(length=length):
                target = self.file("n" * length, b"old\n")
                self.assertEqual(run("-o", target, stdin=b"1-2\n"), (0, b"", ""))
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), b"1\n\t2\n")
                self.assertEqual(os.listdir(self.dir), ["n" * length])
                os.unlink(target)

    def wait_for_new_file(self, process, target):
        """Waits until the run has made its new file beside target."""
        deadline = time.monotonic() + 60
        while len(os.listdir(self.dir)) < 2 and process.poll() is None and time.monotonic() < deadline:
            time.sleep(0.02)
        self.assertEqual(len(os.listdir(self.dir)), 2, "the new file is made at the start")

    def test_every_signal_that_ends_the_run_leaves_the_old_file_and_no_stray_file(self):
        target = self.file("out", b"OLD\n")
        endings = [signal.SIGHUP, signal.SIGINT, signal.SIGQUIT, signal.SIGABRT, signal.SIGUSR1, signal.SIGUSR2,
                   signal.SIGALRM, signal.SIGTERM, signal.SIGXCPU, signal.SIGXFSZ, signal.SIGVTALRM,
                   signal.SIGPROF, signal.SIGIO, signal.SIGPWR, signal.SIGSYS, signal.SIGRTMIN, signal.SIGRTMAX]
        if not SANITIZED:  # the sanitizers handle the signals of a fault themselves
            endings += [signal.SIGSEGV, signal.SIGBUS, signal.SIGFPE, signal.SIGILL, signal.SIGTRAP]
        no_core = lambda: resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
        for ending in endings:
            with self.subTest(signal=signal.Signals(ending).name):
                process = subprocess.Popen([PROGRAM, "-o", target], stdin=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                           preexec_fn=no_core)
                self.wait_for_new_file(process, target)
                process.send_signal(ending)
                process.wait(timeout=patience.seconds(60))
                process.stdin.close()
                self.assertEqual(process.returncode, -ending)
                self.assertEqual(os.listdir(self.dir), ["out"])
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), b"OLD\n")

    def test_a_file_size_limit_leaves_the_old_file_and_no_stray_file(self):
        target = self.file("out", b"OLD\n")
        inputs = tempfile.mkdtemp(prefix="pathtree-cli-")
        self.addCleanup(shutil.rmtree, inputs)
        codes = os.path.join(inputs, "codes")
        with open(codes, "wb") as f:
            f.write(b"".join(b"%d-x\n" % i for i in range(300000)))  # an outline of about 3 MB
        done = subprocess.run(["sh", "-c", 'ulimit -f 1000; exec "$0" "$@"', PROGRAM, "-o", target, codes],
                              capture_output=True, timeout=patience.seconds(120))
        self.assertEqual((done.returncode, done.stdout, done.stderr), (-signal.SIGXFSZ, b"", b""))
        self.assertEqual(os.listdir(self.dir), ["out"])
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"OLD\n")


class Color(Scratch):
    CODES = b"1-1\n2\n"
    COLOURED = "\x1b[1;34m1\x1b[0m\n└── 1\n2\n".encode()
    PLAIN = "1\n└── 1\n2\n".encode()

    def on_terminal(self, *args, env=None):
        """Runs the program with its output on a pseudo-terminal; gives what it wrote there."""
        pid, master = pty.fork()
        if pid == 0:
            os.environ.pop("NO_COLOR", None)
            os.environ.update(dict(LC_ALL="C.UTF-8", **(env or {})))
            path = os.path.join(self.dir, "codes")
            os.execv(PROGRAM, [PROGRAM, "--tree", "--noreport", *args, path])
        seen = read_to_end(master)
        os.waitpid(pid, 0)
        os.close(master)
        return seen.replace(b"\r\n", b"\n")

    def test_branches_are_coloured_on_a_terminal_by_default_and_when_asked(self):
        self.file("codes", self.CODES)
        self.assertEqual(self.on_terminal(), self.COLOURED)
        self.assertEqual(self.on_terminal("--color=never"), self.PLAIN)
        self.assertEqual(self.on_terminal(env={"NO_COLOR": "1"}), self.PLAIN)
        self.assertEqual(self.on_terminal(env={"NO_COLOR": ""}), self.COLOURED, "an empty NO_COLOR is no setting")
        # Not on a terminal: plain unless asked for.
        self.assertEqual(run("--tree", "--noreport", stdin=self.CODES, env={"NO_COLOR": ""})[1], self.PLAIN)
        self.assertEqual(run("--tree", "--noreport", "--color=auto", stdin=self.CODES)[1], self.PLAIN)
        for asked in ("--color", "--color=always"):
            self.assertEqual(run("--tree", "--noreport", asked, stdin=self.CODES)[1], self.COLOURED)
            self.assertEqual(run("--tree", "--noreport", asked, stdin=self.CODES, env={"NO_COLOR": "1"})[1],
                             self.COLOURED, "asked for in the command line, over NO_COLOR")
        # A branch cut short by -L is still a branch.
        self.assertEqual(run("--tree", "--noreport", "--color", "-L1", stdin=self.CODES)[1],
                         b"\x1b[1;34m1\x1b[0m\n2\n")


    def test_control_bytes_of_a_name_never_reach_the_terminal(self):
        # A name that would set the terminal's title, ring it and clear it; a label that would too.
        self.file("codes", b"a/\x1b]0;pwned\x07b\ta\x1b[2J\n")
        seen = self.on_terminal("-d", "/", "--labels")
        self.assertEqual(seen, "\x1b[1;34ma\x1b[0m\n└── \\033]0;pwned\\007b  a\\033[2J\n".encode())

class Locale(Scratch):
    def test_the_users_locale_decides_letter_case(self):
        codes = "é-1\nÉ-2\n".encode()
        self.assertEqual(run("--lf", stdin=codes, env={"LC_ALL": "C.UTF-8"}), (0, "é\n\t1\n\t2\n".encode(), ""))
        self.assertEqual(run("--lf", stdin=codes, env={"LC_ALL": "C"}), (0, "é\n\t1\nÉ\n\t2\n".encode(), ""))
        # ASCII letters fold in every locale.
        self.assertEqual(run("--lf", stdin=b"Ab-c\naB-C\n", env={"LC_ALL": "C"}), (0, b"Ab\n\tc\n", ""))


def read_to_end(master):
    """What a pseudo-terminal's master gives until the other side is closed."""
    seen = b""
    while True:
        try:
            piece = os.read(master, 1 << 16)
        except OSError:
            break
        if not piece:
            return seen
        seen += piece
    return seen


def slow_run_on_terminal(stderr_on_terminal):
    """Runs the program for about 1.5 s (its input arrives late) with stderr on a pseudo-terminal
    or a file; gives (exit status, stdout bytes, what reached stderr)."""
    master, slave = pty.openpty()
    err_file = tempfile.TemporaryFile()
    process = subprocess.Popen([PROGRAM, "--lf"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=slave if stderr_on_terminal else err_file, env=dict(os.environ, LC_ALL="C.UTF-8"))
    os.close(slave)
    process.stdin.write(b"1-1\n" * 1000)
    process.stdin.flush()
    time.sleep(1.5)
    process.stdin.write(b"2-1\n" * (2 << 20))  # 8 MB: several chunks read after the first second
    process.stdin.close()
    out = process.stdout.read()
    process.wait(timeout=patience.seconds(60))
    seen = b""
    while select.select([master], [], [], 0.2)[0]:
        try:
            piece = os.read(master, 65536)
        except OSError:
            break
        if not piece:
            break
        seen += piece
    os.close(master)
    err_file.seek(0)
    return process.returncode, out, seen + err_file.read()


class Progress(unittest.TestCase):
    def test_a_long_run_shows_progress_on_a_terminal(self):
        code, out, seen = slow_run_on_terminal(True)
        self.assertEqual((code, out), (0, b"1\n\t1\n2\n\t1\n"))
        self.assertIn(b"\rpathtree-outline: reading ", seen)
        self.assertTrue(seen.endswith(b"\r\x1b[K"), "the progress line is taken off at the end")

    def test_nothing_is_shown_when_stderr_is_not_a_terminal(self):
        self.assertEqual(slow_run_on_terminal(False), (0, b"1\n\t1\n2\n\t1\n", b""))

    def test_nothing_is_shown_when_stdout_is_the_same_terminal(self):
        # A real pseudo-terminal for both, as in an interactive shell; the run takes some seconds.
        pid, master = pty.fork()
        if pid == 0:
            os.environ["LC_ALL"] = "C.UTF-8"
            os.execv(PROGRAM, [PROGRAM, "--tree", "--noreport", self.codes])
        seen = read_to_end(master)
        _, status = os.waitpid(pid, 0)
        os.close(master)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)
        self.assertNotIn(b"pathtree-outline", seen)
        self.assertTrue(seen.endswith(b"\xe2\x94\x94\xe2\x94\x80\xe2\x94\x80 99\r\n"), seen[-100:])

    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.mkdtemp(prefix="pathtree-cli-")
        cls.codes = os.path.join(cls.dir, "codes")
        with open(cls.codes, "w") as f:
            for i in range(2 * 10**5):
                f.write(f"{i // 10000}-{(i // 100) % 100}-{i % 100}\n")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)


def large_codes(roots, per_root=90000):
    """Sorted codes of a few roots, some megabytes of them, as lines."""
    lines = []
    for root in roots:
        for i in range(per_root):
            lines.append(f"{root}-{i // 100}-{i % 100}")
    return lines


class LargeFiles(Scratch):
    """A large file is converted in parts on several threads where it can be cut between roots;
    what it gives is what one conversion of the same codes from standard input gives."""

    def assertSameAsOneConversion(self, lines, *args):
        data = b"".join(line.encode("utf-8") + b"\n" for line in lines)
        self.assertGreater(len(data), 4 << 20)
        path = self.file("codes", data)
        whole = run(*args, stdin=data)
        self.assertEqual(whole[0], 0, whole[2])
        code, out, err = run(*args, path)
        # A page is named by its input.
        self.assertEqual((code, out.replace(path.encode(), b"(standard input)"), err), whole)
        return path

    def test_parts_of_distinct_roots_give_the_outline_of_one_conversion(self):
        lines = large_codes(["r1", "r2", "r3", "r4", "r5", "r6"])
        for form in ([], ["--crlf"], ["--tree"], ["--codes"], ["--json"], ["--html"], ["-L2"]):
            with self.subTest(form):
                self.assertSameAsOneConversion(lines, *form)

    def test_a_root_that_comes_back_in_the_second_part_is_converted_as_one(self):
        # The first root, in another letter case, once more at the end.
        lines = large_codes(["a1", "a2", "a3", "a4", "a5", "a6"]) + ["A1-new-line", "a1-0-0-deeper"]
        path = self.assertSameAsOneConversion(lines)
        self.assertIn(b"\tnew\n\t\tline\n", run(path)[1])

    def test_a_byte_order_mark_before_the_first_part_is_left_out(self):
        # The first root comes back at the end: with the mark kept, the parts would not share it.
        lines = large_codes(["a1", "a2", "a3", "a4", "a5", "a6"]) + ["a1-new"]
        data = b"".join(line.encode() + b"\n" for line in lines)
        path = self.file("codes", b"\xef\xbb\xbf" + data)
        for form in ([], ["--json"], ["--merge"], ["--merge", "--sort=version", "-c"]):
            with self.subTest(form):
                code, out, err = run(*form, path)
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(out, run(*form, stdin=data)[1])
        self.assertTrue(run(path)[1].startswith(b"a1\n\t0\n"))
        # Read in parts of sorted groups, the first group's root is that of the codes after it.
        sorted_data = data[:-len(b"a1-new\n")]
        path = self.file("sorted", b"\xef\xbb\xbf" + sorted_data)
        self.assertEqual(run("--sorted", "--merge", "-c", path), run("--sorted", "--merge", "-c", stdin=sorted_data))

    def test_a_code_too_deep_for_codes_is_named_by_its_line_in_the_whole_file(self):
        lines = large_codes(["r1", "r2", "r3", "r4", "r5", "r6"])
        late = len(lines) - 10
        lines[late] = "r6" + "-x" * 4096
        data = b"".join(line.encode() + b"\n" for line in lines)
        path = self.file("codes", data)
        self.assertFails(run("-c", path), 1, f'pathtree-outline: {path}:{late + 1}: code "r6{"-x" * 29}..." is 4097 '
                         "levels deep; --codes writes at most 4096 (-L shows fewer)\n")

    def test_a_refused_segment_is_named_by_its_line_in_the_whole_file(self):
        lines = large_codes(["r1", "r2", "r3", "r4", "r5", "r6"])
        late = len(lines) - 10
        lines[late] = 'r6-"\tb"'
        data = b"".join(line.encode() + b"\n" for line in lines)
        self.assertGreater(len(data), 4 << 20)
        path = self.file("codes", data)
        self.assertFails(run(path), 1, f'pathtree-outline: {path}:{late + 1}: segment "\\tb" cannot stand in an outline line\n')
        # Where both parts hold one, the first in the file is named.
        early = 10
        lines[early] = 'r1-" a"'
        path = self.file("codes", b"".join(line.encode() + b"\n" for line in lines))
        self.assertFails(run(path), 1, f'pathtree-outline: {path}:{early + 1}: segment " a" cannot stand in an outline line\n')

    def run_onto(self, target, *args, before=b"old\n"):
        """Runs the program with its standard output on the regular file target, which holds before
        and is written at its end; gives (exit status, the file's bytes, stderr text)."""
        with open(target, "wb") as f:
            f.write(before)
        with open(target, "r+b") as f:
            f.seek(0, os.SEEK_END)
            done = subprocess.run([PROGRAM, *args], stdout=f, stderr=subprocess.PIPE, env=dict(os.environ, LC_ALL="C.UTF-8"),
                                  timeout=patience.seconds(60))
        with open(target, "rb") as f:
            return done.returncode, f.read(), done.stderr.decode("utf-8", "replace")

    # The readings whose outline goes to a regular file while later parts are built: the default
    # one and a merged list, each with its separator, its refused line and the refusal's hint.
    WRITTEN_AHEAD = [([], "-", 'r6-"\tb"', ""),
                     (["-d", "/", "-m"], "/", "r6/\tb", " (--tree, --json, --html or --codes can carry it)")]

    def test_a_file_written_while_later_parts_are_built_ends_as_if_written_after(self):
        # The outline of the first parts goes to a regular file before the last part is read: a
        # refusal there, or a root that comes back, must take those bytes back.
        target = os.path.join(self.dir, "out")
        for args, sep, refused_line, hint in self.WRITTEN_AHEAD:
            with self.subTest(args):
                lines = [line.replace("-", sep) for line in large_codes(["r1", "r2", "r3", "r4", "r5", "r6"])]
                path = self.file("codes", b"".join(line.encode() + b"\n" for line in lines))
                self.assertEqual(self.run_onto(target, *args, path), (0, b"old\n" + run(*args, path)[1], ""))
                back = self.file("back", b"".join(line.encode() + b"\n" for line in lines + [f"R1{sep}new{sep}line"]))
                whole = run(*args, stdin=open(back, "rb").read())
                self.assertIn(b"\tnew\n\t\tline\n", whole[1])
                self.assertEqual(self.run_onto(target, *args, back), (0, b"old\n" + whole[1], ""))
                late = len(lines) - 10
                lines[late] = refused_line
                refused = self.file("refused", b"".join(line.encode() + b"\n" for line in lines))
                self.assertEqual(self.run_onto(target, *args, refused),
                                 (1, b"old\n", f'pathtree-outline: {refused}:{late + 1}: segment "\\tb" cannot stand in an '
                                  f"outline line{hint}\n"))

    def test_a_disk_that_fills_while_later_parts_are_built_ends_as_if_written_after(self):
        disk = self.small_disk()
        target = os.path.join(disk, "out")
        for args, sep, refused_line, hint in self.WRITTEN_AHEAD:
            with self.subTest(args):
                lines = [line.replace("-", sep) for line in large_codes(["r1", "r2", "r3", "r4", "r5", "r6"])]
                data = b"".join(line.encode() + b"\n" for line in lines)
                path = self.file("codes", data)
                # Written after the whole input is read, from standard input, the outline fills the disk.
                with open(target, "wb") as f:
                    f.write(b"old\n")
                with open(target, "r+b") as f:
                    f.seek(0, os.SEEK_END)
                    subprocess.run([PROGRAM, *args], input=data, stdout=f, stderr=subprocess.PIPE,
                                   timeout=patience.seconds(60))
                with open(target, "rb") as f:
                    filled = f.read()
                self.assertLess(len(filled), len(run(*args, path)[1]))
                self.assertEqual(self.run_onto(target, *args, path),
                                 (2, filled, "pathtree-outline: write error: No space left on device\n"))
                # A refusal after the disk filled is what the run tells of, with nothing written.
                late = len(lines) - 10
                lines[late] = refused_line
                refused = self.file("refused", b"".join(line.encode() + b"\n" for line in lines))
                self.assertEqual(self.run_onto(target, *args, refused),
                                 (1, b"old\n", f'pathtree-outline: {refused}:{late + 1}: segment "\\tb" cannot stand in an '
                                  f"outline line{hint}\n"))

    def large_file_without_threads(self):
        """The codes of six roots, as bytes and as a file, for a run that can have no thread."""
        if SANITIZED:
            self.skipTest("the sanitizers' runtime must come first among the preloaded libraries")
        data = b"".join(line.encode() + b"\n" for line in large_codes(["r1", "r2", "r3", "r4", "r5", "r6"]))
        return data, self.file("codes", data)

    def test_with_no_thread_to_be_had_the_file_is_converted_as_one(self):
        data, path = self.large_file_without_threads()
        self.assertEqual(run(path, env={"LD_PRELOAD": NO_THREADS}), run(stdin=data))

    def test_with_no_thread_to_be_had_every_form_is_written_as_with_threads(self):
        data, path = self.large_file_without_threads()
        for form in (["--tree"], ["--json"], ["--html"], ["-cL2"], ["--merge"], ["-d", "-", "--sort=version", "-c"]):
            with self.subTest(form):
                alone = run(*form, path, env={"LD_PRELOAD": NO_THREADS})
                self.assertEqual(alone[0], 0, alone[2])
                self.assertEqual(alone, run(*form, path))
                self.assertEqual(run(*form, stdin=data, env={"LD_PRELOAD": NO_THREADS}), run(*form, stdin=data))

class Threads(Scratch):
    """One count for every thread a run starts: one for each CPU the program may use, or as
    --parallel sets it. THREAD_ALARM, preloaded, ends the program at the first thread it starts."""
    MODES = [[], ["--tree"], ["--json"], ["-cL2"], ["--merge"], ["--sorted"], ["--merge", "--sorted"],
             ["-d", "-", "-m", "-s"], ["-d", "-", "--sort=version", "-c"], ["-d", "-", "--labels=,"],
             ["--check", "-d", "-", "-m"]]

    def setUp(self):
        super().setUp()
        if SANITIZED:
            self.skipTest("the sanitizers' runtime must come first among the preloaded libraries")
        # Codes of six roots, large enough to be read in parts, each branch's leaves shuffled.
        lines = large_codes(["r1", "r2", "r3", "r4", "r5", "r6"])
        random.Random(3).shuffle(lines)
        lines.sort(key=lambda line: line.split("-")[:2])
        self.path = self.file("codes", b"".join(line.encode() + b"\n" for line in lines))
        self.cpus = sorted(os.sched_getaffinity(0))

    def run_on(self, cpus, *args, alarm=True):
        """Runs the program on the CPUs given, with THREAD_ALARM preloaded where alarm is true."""
        env = dict(os.environ, LC_ALL="C.UTF-8")
        if alarm:
            env["LD_PRELOAD"] = os.environ["THREAD_ALARM"]
        done = subprocess.run(["taskset", "-c", ",".join(map(str, cpus)), PROGRAM, *args], capture_output=True,
                              env=env, timeout=patience.seconds(120))
        return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")

    def test_one_cpu_or_one_thread_starts_no_thread_and_gives_what_the_default_gives(self):
        for mode in self.MODES:
            with self.subTest(mode):
                default = run(*mode, self.path)
                self.assertEqual(default[0], 0, default[2])
                self.assertEqual(self.run_on(self.cpus[:1], *mode, self.path), default)
                self.assertEqual(self.run_on(self.cpus, "--parallel=1", *mode, self.path), default)
                self.assertEqual(run("-j3", *mode, self.path), default)

    def test_the_count_is_taken_from_the_affinity_mask(self):
        if len(self.cpus) < 2:
            self.skipTest("one CPU to be had")
        # With two CPUs a merged list is added on a thread beside the reading, with one on none.
        args = ["-d", "-", "-m", self.path]
        self.assertEqual(self.run_on(self.cpus[:2], *args)[::2], (-signal.SIGABRT, "a thread was started\n"))
        self.assertEqual(self.run_on(self.cpus[:1], *args), self.run_on(self.cpus[:2], *args, alarm=False))

    def test_parallel_takes_a_count_from_one_to_sixteen(self):
        usage = "Usage: pathtree-outline [OPTION]... [FILE]...\nTry 'pathtree-outline --help' for more information.\n"
        for args, message in [(["--parallel=0"], "--parallel takes a number of threads from 1 to 16, not '0'"),
                              (["-j", "17"], "--parallel takes a number of threads from 1 to 16, not '17'"),
                              (["-jx"], "--parallel takes a number of threads from 1 to 16, not 'x'"),
                              (["-j"], "option '-j' needs an argument")]:
            with self.subTest(args):
                self.assertFails(run(*args, stdin=b"1\n"), 2, f"pathtree-outline: {message}\n{usage}")


def prefix_outline(paths, separator, fold=lambda s: s):
    """The outline, LF ends, of the distinct segment prefixes of paths, each node's children in
    the order of their first path: read plainly, with segments compared by fold."""
    children = {(): []}
    spelled = {}
    for path in paths:
        key = ()
        for segment in [s for s in path.split(separator) if s]:
            child = key + (fold(segment),)
            if child not in children:
                children[child] = []
                children[key].append(child)
                spelled[child] = segment
            key = child
    lines = []
    stack = list(reversed(children[()]))
    while stack:
        key = stack.pop()
        lines.append(b"\t" * (len(key) - 1) + spelled[key] + b"\n")
        stack.extend(reversed(children[key]))
    return b"".join(lines)


class Lists(Scratch):
    """Lists read as their options say: -d, --merge, --case-sensitive, --sort, -r, -z, --labels."""

    def make_folder(self):
        """A folder of names that the window's reading would split: hyphens, blanks, commas,
        quotes, letter case, dots; gives its root."""
        root = os.path.join(self.dir, "tree")
        for name in ["cmake-3.25/bin/cmake", "cmake-3.25/doc/a b,c.txt", "Pod/x", "pod/x", "pod/X",
                     'quote"d/"x"-y', "deep/1/2/3/4/5/6", "deep/1/2/three", "é-ü/日本"]:
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w"):
                pass
        return root

    def test_a_shuffled_find_list_merged_with_case_kept_gives_its_prefixes_in_order(self):
        found = subprocess.run(["find", self.make_folder(), "/usr/share/doc", "-type", "f"],
                               capture_output=True, timeout=patience.seconds(120)).stdout.split(b"\n")
        # Names that an outline line cannot carry are refused by the outline form: left out here.
        paths = [p for p in found[:40000] if p and b"\r" not in p and b"/ " not in p and b"/\t" not in p]
        random.Random(18).shuffle(paths)
        path = self.file("paths", b"\n".join(paths) + b"\n")
        expected = prefix_outline(paths, b"/")
        self.assertGreater(expected.count(b"\n"), 100)
        self.assertIn(b"\tpod\n", expected)
        self.assertIn(b"\tPod\n", expected)
        self.assertEqual(run("-d", "/", "--merge", "--case-sensitive", "--lf", path), (0, expected, ""))
        # Without letter case kept, Pod and pod are one node, spelled as the first path spelled it.
        code, out, err = run("-d", "/", "-m", "--lf", path, env={"LC_ALL": "C"})
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(out, prefix_outline(paths, b"/", bytes.lower))

    def test_separator_merge_and_letter_case_table(self):
        cases = [
            (["-d", "/", "--tree", "--noreport"], b"/a/cmake-3.25/x y\n/a/cmake-3.25/z\n",
             "a\n└── cmake-3.25\n    ├── x y\n    └── z\n"),
            (["-d", ".", "--lf"], b"1.2.3\n1.2.4\n1..5.\n", "1\n\t2\n\t\t3\n\t\t4\n\t5\n"),
            (["-d", " > ", "--lf"], b"Food > Fruit-and-nut > Apple\n", "Food\n\tFruit-and-nut\n\t\tApple\n"),
            (["--lf"], b"1-1\n1-2\n1-1-5\n", "1\n\t1\n\t2\n\t1\n\t\t5\n"),
            (["--merge", "--lf"], b"1-1\n1-2\n1-1-5\n", "1\n\t1\n\t\t5\n\t2\n"),
            (["-d", "/", "-m", "--lf"], b"a/Pod\na/pod/x\n", "a\n\tPod\n\t\tx\n"),
            (["-d", "/", "-m", "-s", "--lf"], b"a/Pod\na/pod/x\n", "a\n\tPod\n\tpod\n\t\tx\n"),
            (["--sort=version", "--lf"], b"1-10\n1-2\n1-1\n", "1\n\t1\n\t2\n\t10\n"),
            (["--sort=version", "-r", "--lf"], b"1-10\n1-2\n1-1\n", "1\n\t10\n\t2\n\t1\n"),
            (["--sort=name", "-s", "--lf"], b"b\nB\na-y\na-x\n", "B\na\n\tx\n\ty\nb\n"),
            (["-d", "/", "--codes"], b"/a/b c\n/a/d\n", "a\na/b c\na/d\n"),
            # The drawing shows a name's LF as tree(1) does, so that every node stays one line.
            (["-z", "-d", "/", "--tree", "--noreport"], b"a/x\ny\0a/z\0", "a\n├── x\\012y\n└── z\n"),
            (["-z", "-d", "/", "--codes"], b"a/b\0a/c", "a\0a/b\0a/c\0"),
            # The forms and the depth limit of every reading.
            (["-d", "/", "-m", "-L2"], b"a/b/x\na/c\n", "a\n\tb\n\tc\n"),
            (["-d", "/", "-m", "-tL2"], b"a/b/x\nA/c\n", "a\n├── b\n└── c\n\n3 nodes, 1 top-level, depth 2\n"),
            (["-d", "/", "-m", "-J"], b"a/b\nA/c\n",
             '[\n  {"name": "a", "children": [\n    {"name": "b"},\n    {"name": "c"}\n  ]}\n]\n'),
            (["-m", "-c", "-L1"], b"a-b-c\n", "a\n"),
            (["-d", "/", "-L1", "-c"], b"a/b/c\n", "a\n"),
            (["-z", "-d", "/", "-cL2"], b"a/b/c\0a/d\0", "a\0a/b\0a/d\0"),
            (["-d", "/", "--sorted", "-cL2"], b"a/b/c\nb/x/y\n", "a\na/b\nb\nb/x\n"),
            (["--labels", "-cL1"], b"a-b\tL\na\tM\n", "a\tM\n"),
        ]
        for args, stdin, expected in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual(run(*args, stdin=stdin, env={"LC_ALL": "C.UTF-8"}), (0, expected.encode(), ""))

    def test_sort_by_version_orders_every_sibling_group_of_a_real_list_as_sort_v(self):
        found = subprocess.run(["find", "/usr/share", "-type", "f"], capture_output=True, timeout=patience.seconds(120)).stdout.split(b"\n")
        paths = [p for p in found if p and b"\t" not in p and b"\r" not in p and b"/ " not in p]
        random.Random(6).shuffle(paths)
        code, out, err = run("-d", "/", "-s", "--sort=version", "--lf", stdin=b"\n".join(paths) + b"\n",
                             env={"LC_ALL": "C"})
        self.assertEqual((code, err), (0, ""))
        groups = sibling_groups(out)
        self.assertGreater(len(groups), 100)
        # sort -V orders each group, numbered, its ties broken by the bytes as the converter breaks them.
        keyed = [b"%d\t%s\n" % (number, name) for number, names in enumerate(groups) for name in names]
        random.Random(7).shuffle(keyed)
        by_sort = subprocess.run(["sort", "-t", "\t", "-k1,1n", "-k2,2V"], input=b"".join(keyed), capture_output=True,
                                 env=dict(os.environ, LC_ALL="C"), timeout=patience.seconds(120), check=True).stdout
        expected = [[] for _ in groups]
        for line in by_sort.split(b"\n")[:-1]:
            number, _, name = line.partition(b"\t")
            expected[int(number)].append(name)
        differing = [(names, sorted_names) for names, sorted_names in zip(groups, expected) if names != sorted_names]
        self.assertEqual(differing[:3], [], f"{len(differing)} of {len(groups)} sibling groups differ from sort -V")

    def test_sort_by_name_orders_every_sibling_group_as_sort_in_its_locale(self):
        # C and C.UTF-8 collate by bytes, which the sorting takes as it stands; GBK's collation
        # ignores punctuation and puts lower case first, which only strcoll gives.
        found = subprocess.run(["find", "/usr/share", "-type", "f"], capture_output=True, timeout=patience.seconds(120)).stdout.split(b"\n")
        paths = [p for p in found if p and b"\t" not in p and b"\r" not in p and b"/ " not in p]
        random.Random(8).shuffle(paths)
        crafted = [b"x/%s/%s" % (a, b) for a in (b"a-b", b"ab", b"a_c", b"B", b"b", b".x", b"x", b"a.b", b"A-b", b"10", b"9",
                                                       b"abcdefgh", b"abcdefgh1", b"abcdefg", b"abcdefgi", b"abcdefg\xc3\xa9")
                   for b in (b"\xc3\xa9", b"e", b"E", b"f", b"e-", b"-e", b"\xe2\x82\xac1", b"z~", b"Z")]
        for locale in ("C", "C.UTF-8", "zh_CN.GBK"):
            names = paths[:20000] + crafted
            if locale == "zh_CN.GBK":
                names = [p for p in names if max(p) < 0x80]
            for fold in ([], ["-s"]):
                with self.subTest(locale=locale, fold=fold):
                    code, out, err = run("-d", "/", *fold, "--sort=name", "--lf", stdin=b"\n".join(names) + b"\n",
                                         env={"LC_ALL": locale})
                    self.assertEqual((code, err), (0, ""))
                    groups = sibling_groups(out)
                    self.assertGreater(len(groups), 100)
                    # sort orders each group, numbered, its ties broken by the bytes as the converter breaks them.
                    keyed = [b"%d\t%s\n" % (number, name) for number, names in enumerate(groups) for name in names]
                    random.Random(9).shuffle(keyed)
                    by_sort = subprocess.run(["sort", "-t", "\t", "-k1,1n", "-k2,2"], input=b"".join(keyed), capture_output=True,
                                             env=dict(os.environ, LC_ALL=locale), timeout=patience.seconds(120), check=True).stdout
                    expected = [[] for _ in groups]
                    for line in by_sort.split(b"\n")[:-1]:
                        number, _, name = line.partition(b"\t")
                        expected[int(number)].append(name)
                    differing = [(names, sorted_names) for names, sorted_names in zip(groups, expected) if names != sorted_names]
                    self.assertEqual(differing[:3], [], f"{len(differing)} of {len(groups)} sibling groups differ from sort")

    def test_names_an_outline_cannot_carry_are_shown_by_the_other_forms(self):
        paths = b"/a/ lead\n/a/b\n"
        self.assertEqual(run("-d", "/", "--tree", "--noreport", stdin=paths), (0, "a\n├──  lead\n└── b\n".encode(), ""))
        self.assertEqual(run("-d", "/", "--codes", stdin=paths), (0, b"a\na/ lead\na/b\n", ""))
        path = self.file("paths", paths)
        self.assertFails(run("-d", "/", path), 1, f'pathtree-outline: {path}:1: segment " lead" cannot stand in an outline line{OTHER_FORMS}\n')
        self.assertFails(run("-z", "-d", "/", "--lf", stdin=b"a/b\0a/c\rd\0"), 1,
                         f'pathtree-outline: (standard input):2: segment "c\\rd" cannot stand in an outline line{OTHER_FORMS}\n')

    def test_a_large_list_refuses_the_first_line_in_the_input_that_holds_a_name_an_outline_cannot_carry(self):
        # More nodes than one share of the check on several threads; a late line makes a root
        # of its own after the first, and an early one stands inside the first root, then in a
        # root of its own after it, where the late line stands inside the first.
        lines = [f"p/{i % 500}/{i}" for i in range(200000)]
        lines[190000] = "q/ late"
        path = self.file("paths", "".join(line + "\n" for line in lines).encode())
        self.assertFails(run("-d", "/", "-m", path), 1,
                         f'pathtree-outline: {path}:190001: segment " late" cannot stand in an outline line{OTHER_FORMS}\n')
        lines[10] = "p/10/ early"
        path = self.file("paths", "".join(line + "\n" for line in lines).encode())
        self.assertFails(run("-d", "/", "-m", path), 1,
                         f'pathtree-outline: {path}:11: segment " early" cannot stand in an outline line{OTHER_FORMS}\n')
        lines[10], lines[190000] = "q/ early", "p/1/ late"
        path = self.file("paths", "".join(line + "\n" for line in lines).encode())
        self.assertFails(run("-d", "/", "-m", path), 1,
                         f'pathtree-outline: {path}:11: segment " early" cannot stand in an outline line{OTHER_FORMS}\n')

    def test_a_file_that_cannot_be_read_after_a_large_list_ends_the_run_with_its_error(self):
        # The list's codes are still being added while the next file is opened.
        path = self.file("paths", "".join(f"p/{i % 500}/{i}\n" for i in range(200000)).encode())
        missing = os.path.join(self.dir, "missing")
        self.assertFails(run("-d", "/", "-m", path, missing), 2, f"pathtree-outline: {missing}: No such file or directory\n")

    def test_json_refuses_a_name_that_does_not_decode_with_its_line(self):
        self.assertFails(run("-d", "/", "-m", "-J", stdin=b"a/b\na/\xff\n"), 1,
                         'pathtree-outline: (standard input):2: node "\\xFF" is not valid text in the locale\'s '
                         'encoding (UTF-8); for text in another encoding set LC_ALL to a locale of it\n')
        # Far more output than any buffer holds stands before the node, and none of it is written.
        before = b"".join(b"a/%d\n" % n for n in range(200000))
        cases = [
            ([], b"z/\xff\n", 'node "\\xFF"', 200001),
            (["--labels"], b"z/y\tlabel \xff\n", 'label "label \\xFF" of node "y"', 200001),
            (["--sorted"], b"a/\xff\n", 'node "\\xFF"', 200001),
        ]
        for args, bad, node, line in cases:
            for form in ("-J", "-H"):
                with self.subTest(args=args, bad=bad, form=form):
                    self.assertFails(run("-d", "/", "-m", form, *args, stdin=before + bad), 1,
                                     f"pathtree-outline: (standard input):{line}: {node} is not valid text in the "
                                     "locale's encoding (UTF-8); for text in another encoding set LC_ALL to a locale of it\n")
                self.assertEqual(run("-d", "/", "-m", form, "-L1", *args, stdin=b"a/b\n" + bad)[0], 0,
                                 "a node that -L leaves out is not refused")

    def test_a_find_print0_list_keeps_every_record(self):
        root = self.make_folder()
        with open(os.path.join(root, "new\nline"), "w"):
            pass
        found = subprocess.run(["find", root, "-print0"], capture_output=True, timeout=patience.seconds(60)).stdout
        code, out, err = run("-z", "-d", "/", "-m", "-s", "--codes", stdin=found)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(set(out.split(b"\0")[:-1]), {b"/".join(p.strip(b"/").split(b"/")[:n])
                                                      for p in found.split(b"\0")[:-1]
                                                      for n in range(1, p.strip(b"/").count(b"/") + 2)})

    def test_a_list_of_lines_read_with_null_is_refused_before_anything_is_written(self):
        refusal = "pathtree-outline: {}: line ends and no NUL in its first MiB; -z (--null) reads records ended by NUL\n"
        lines = self.file("lines", b"a/b\na/c\n")
        records = self.file("records", b"a/b\0a/c\0")
        cases = [
            (["-d", "/", "-c"], b"a/b\na/c\n", "(standard input)"),
            (["-d", "/", "--sorted", "--lf"], b"a/b\nb/c\n", "(standard input)"),
            (["-d", "/", "-m", "--tree"], b"a\n", "(standard input)"),
            # Where the first NUL comes after the first MiB.
            (["--lf"], b"a\n" + b"x" * (1 << 20) + b"\0", "(standard input)"),
            (["-d", "/", "-c", records, lines], b"", lines),
        ]
        for args, stdin, name in cases:
            with self.subTest(args=args, stdin=stdin[:10]):
                self.assertFails(run("-z", *args, stdin=stdin), 2, refusal.format(name))
        target = self.file("out", b"old\n")
        self.assertFails(run("-z", "-o", target, lines), 2, refusal.format(lines))
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"old\n")
        # A NUL in the first MiB, or no line end, is a list of records.
        accepted = [
            (b"a/x\ny\0", "a\0a/x\ny\0"),
            (b"a" * (1 << 20) + b"\nb\0", "a" * (1 << 20) + "\nb\0"),
            (b"a/b", "a\0a/b\0"),
            (b"", ""),
        ]
        for stdin, expected in accepted:
            with self.subTest(stdin=stdin[:10]):
                self.assertEqual(run("-z", "-d", "/", "-c", stdin=stdin), (0, expected.encode(), ""))

    def test_a_label_is_refused_at_the_line_that_gave_it(self):
        carried = " (--tree, --json, --html or --codes can carry it)"
        cases = [
            (["-z", "--labels", "--lf"], b"a\0a\tb\rc\0", f'2: label "b\\rc" cannot stand in an outline line{carried}'),
            (["-d", "/", "--sorted", "--labels", "--lf"], b"a/b\na/b\tx\rz\n",
             f'2: label "x\\rz" cannot stand in an outline line{carried}'),
            (["-m", "--labels"], b"a-b\nx\na\tL\rM\n",
             f'3: label "L\\rM" cannot stand in an outline line{carried}'),
            (["--labels", "-c"], b"a\na\tx\r\r\n", '2: label "x\\r" cannot end a line of path codes (-z can carry it)'),
        ]
        for args, stdin, refusal in cases:
            with self.subTest(args=args):
                self.assertFails(run(*args, stdin=stdin), 1, f"pathtree-outline: (standard input):{refusal}\n")

    def test_codes_refuse_a_chain_deeper_than_they_write(self):
        deep = "".join(f"/{i % 10}" for i in range(4097))
        shown = deep[:60]
        message = "is 4097 levels deep; --codes writes at most 4096 (-L shows fewer)"
        chain = "".join("\t" * level + "x\n" for level in range(4097)).encode()
        cases = [
            (["-c"], deep[1:].replace("/", "-").encode() + b"\n",
             f'(standard input):1: code "{deep[1:61].replace("/", "-")}..." {message}'),
            # After a line as long, but of two levels, among short ones.
            (["-c"], b"a-" + b"y" * 5000 + b"\nb\n" + deep[1:].replace("/", "-").encode() + b"\n",
             f'(standard input):3: code "{deep[1:61].replace("/", "-")}..." {message}'),
            (["-d", "/", "-c"], b"a\n" + deep.encode() + b"\n", f'(standard input):2: code "{shown}..." {message}'),
            (["-z", "-d", "/", "-m", "--labels", "-c"], b"a\0" + deep.encode() + b"\tL\0",
             f'(standard input):2: code "{shown}..." {message}'),
            (["-d", "/", "--sorted", "-c"], b"a\n" + deep.encode() + b"\n", f'(standard input):2: code "{shown}..." {message}'),
            (["--from-outline", "-c"], chain, f'(standard input):4097: node "x" {message}'),
            (["--from-outline", "-c", "-L5000"], chain, f'(standard input):4097: node "x" {message}'),
        ]
        for args, stdin, refusal in cases:
            with self.subTest(args=args):
                self.assertFails(run(*args, stdin=stdin), 1, f"pathtree-outline: {refusal}\n")
        # As deep as they write, or shown no deeper by -L.
        for args, stdin, lines in ((["-d", "/", "-c"], deep[2:].encode(), 4096),
                                   (["-d", "/", "-c", "-L4096"], deep.encode(), 4096),
                                   (["--from-outline", "-cL4096"], chain, 4096),
                                   (["-cL2"], deep[1:].replace("/", "-").encode(), 2)):
            with self.subTest(args=args):
                code, out, err = run(*args, stdin=stdin)
                self.assertEqual((code, err, out.count(b"\n")), (0, "", lines))

    def test_labels_stand_with_their_node_and_come_back_from_codes(self):
        codes = b"1.1\tCurrent assets\n1\tAssets\n1.1.01\tCash\n1.1\tOther\n2\n"
        self.assertEqual(run("-d", ".", "-m", "--labels", "--lf", stdin=codes),
                         (0, b"1\tAssets\n\t1\tCurrent assets\n\t\t01\tCash\n2\n", ""))
        self.assertEqual(run("-d", ".", "-m", "--labels", "--tree", "--noreport", stdin=codes, env={"LC_ALL": "C"}),
                         (0, b"1  Assets\n`-- 1  Current assets\n    `-- 01  Cash\n2\n", ""))
        code, out, err = run("-d", ".", "-m", "--labels", "--codes", stdin=codes)
        self.assertEqual((code, out, err), (0, b"1\tAssets\n1.1\tCurrent assets\n1.1.01\tCash\n2\n", ""))
        self.assertEqual(run("-d", ".", "-m", "--labels", "--codes", stdin=out), (0, out, ""))
        self.assertEqual(run("-d", ".", "--labels=,", "--lf", stdin=b"1.1,Cash, and more\n"),
                         (0, b"1\n\t1\tCash, and more\n", ""))

    def test_an_outline_with_labels_refuses_what_would_not_read_back(self):
        # A NUL would end the reading of the outline; a segment's tab would start its label.
        cases = [
            (["--labels"], b"a\tx\0y\nb\n", 1, 'label "x\\x00y" cannot stand in an outline line'),
            (["-d", "/", "--labels=,"], b"z\nx\ty/c,L\n", 2, 'segment "x\\ty" cannot stand in an outline line with labels'),
            (["--labels=,"], b'"x\ty",L\n', 1, 'segment "x\\ty" cannot stand in an outline line with labels'),
            # An empty segment's line would begin with its label's tab, a level.
            (["--labels"], b'a\n""\tL\n', 2, 'segment "" cannot stand in an outline line with labels'),
        ]
        for args, stdin, line, message in cases:
            with self.subTest(args=args, stdin=stdin):
                for form in ("--lf", "--crlf", "--check"):
                    self.assertFails(run(*args, form, stdin=stdin), 1, f"pathtree-outline: (standard input):{line}: "
                                     f"{message} (--tree, --json, --html or --codes can carry it)\n")
                self.assertEqual(run(*args, "--json", stdin=stdin)[0], 0)
        # Without labels a tab inside a segment reads back as it was written.
        self.assertEqual(run("-d", "/", "--lf", stdin=b"x\ty/c\n"), (0, b"x\ty\n\tc\n", ""))
        code, outline, err = run("-d", "/", "--labels", "--lf", stdin=b"a b/c\tL\tM\n")
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(run("--from-outline", "--labels", "--json", stdin=outline),
                         run("-d", "/", "--labels", "--json", stdin=b"a b/c\tL\tM\n"))

    def test_codes_read_back_as_the_same_tree_or_are_refused(self):
        # A comma joins the segments where the label separator is a hyphen.
        for args, stdin, codes in ((["--labels=-"], b"a b-L\n", b"a\na,b-L\n"),
                                   (["-z", "-d", "/"], b"A/x\r\0", b"A\0A/x\r\0"),
                                   (["-d", "/", "--labels"], b"A/x\r\tL\n", b"A\nA/x\r\tL\n")):
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual(run(*args, "--codes", stdin=stdin), (0, codes, ""))
                self.assertEqual(run(*args, "--json", stdin=codes), run(*args, "--json", stdin=stdin))
        # A line that ends in CR would lose it to the CR LF that ends the line.
        cases = [
            (["-d", "/"], b"z\nA/x\r\r\n", 2, 'segment "x\\r" cannot end a line of path codes (-z can carry it)'),
            (["-d", "/", "--labels"], b"a/b\tL\r\r\n", 1, 'label "L\\r" cannot end a line of path codes (-z can carry it)'),
            # Written with one separator where the input had two, the code spells the label separator.
            (["-d", "/", "--labels=a/b"], b"z\na//b\n", 2, 'code "a/b" holds the label separator "a/b"'),
        ]
        for args, stdin, line, message in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertFails(run(*args, "--codes", stdin=stdin), 1, f"pathtree-outline: (standard input):{line}: {message}\n")
        # A code cut at a NUL after a lead byte would take the label separator's byte as its second.
        self.assertFails(run("-d", "/", "--labels=|", "--codes", stdin=b"a/\x81\0x|L\n", env={"LC_ALL": "zh_CN.GBK"}), 1,
                         'pathtree-outline: (standard input):1: code "a/\\x81" ends in a character that takes the first '
                         'byte of the label separator "|"\n')
        self.assertFails(run("--from-outline", "--labels=,", "--codes", stdin=b"a\n\tb,c\tL\n"), 1,
                         'pathtree-outline: (standard input):2: code "a-"b,c"" holds the label separator ","\n')
        self.assertEqual(run("--from-outline", "--labels=-", "--codes", stdin=b"a\tA\n\tb\tL\n"), (0, b"a-A\na,b-L\n", ""))

    def test_a_label_separator_stands_only_where_whole_characters_spell_it(self):
        # A double-byte character whose second byte is the separator's byte is text, as for -d.
        for locale, name in (("zh_CN.GBK", b"a\xd8\x7cb"), ("zh_TW.BIG5", b"a\xab\x7cb"), ("ja_JP.SJIS", b"a\x93\x7cb")):
            with self.subTest(locale=locale):
                self.assertEqual(run("--labels=|", "--lf", stdin=name + b"|L|M\n", env={"LC_ALL": locale}),
                                 (0, name + b"\tL|M\n", ""))
                self.assertEqual(run("-d", "/", "--labels=|", "--codes", stdin=b"x/" + name + b"|L\n", env={"LC_ALL": locale}),
                                 (0, b"x\nx/" + name + b"|L\n", ""))
                self.assertEqual(run("-d", "|", "--lf", stdin=name + b"|c\n", env={"LC_ALL": locale}),
                                 (0, name + b"\n\tc\n", ""))

    def test_every_form_carries_labels_and_an_outline_reads_them_back(self):
        codes = b"1.1\tCurrent <assets>\n1\tAssets\n1.2\n1.1.01\t\n"
        code, outline, err = run("-d", ".", "-m", "--labels", stdin=codes)
        self.assertEqual((code, outline, err), (0, b"1\tAssets\n\t1\tCurrent <assets>\n\t\t01\t\n\t2\n", ""))
        code, out, err = run("-d", ".", "-m", "--labels", "--json", stdin=codes)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(json.loads(out), [{"name": "1", "label": "Assets", "children": [
            {"name": "1", "label": "Current <assets>", "children": [{"name": "01", "label": ""}]},
            {"name": "2"}]}])
        code, out, err = run("-d", ".", "-m", "--labels", "--html", stdin=codes)
        self.assertIn(b'<summary>1 <span class="label">Current &lt;assets&gt;</span></summary>', out)
        self.assertIn(b"<li>2</li>", out)
        # Each form of the labelled outline, read back, is that form of the list.
        for form, list_args in ((["--lf"], ["-d", ".", "-m"]), (["--tree"], ["-d", ".", "-m"]), (["--json"], ["-d", ".", "-m"]),
                                (["--html"], ["-d", ".", "-m"]), (["--codes"], []), (["--codes", "--labels=,"], [])):
            with self.subTest(form=form):
                label_args = [a for a in form if a.startswith("--labels")] or ["--labels"]
                form_args = [a for a in form if not a.startswith("--labels")]
                read_back = run("--from-outline", *label_args, *form_args, stdin=outline)
                if list_args:
                    self.assertEqual(read_back, run(*list_args, "--labels", *form_args, stdin=codes))
                else:
                    sep = label_args[0].partition("=")[2] or "\t"
                    self.assertEqual(read_back, (0, f"1{sep}Assets\n1-1{sep}Current <assets>\n1-1-01{sep}\n1-2\n"
                                                 .encode(), ""))
        self.assertEqual(run("--from-outline", "--lf", stdin=outline), (0, outline, ""),
                         "without --labels the tab is part of the text")

    def test_sorted_writes_a_sorted_list_group_by_group_and_refuses_what_comes_back(self):
        found = subprocess.run(["find", self.make_folder(), "/usr/share/doc", "-type", "f"],
                               capture_output=True, timeout=patience.seconds(120)).stdout.split(b"\n")
        paths = [p for p in found[:20000] if p and b"\r" not in p and b"/ " not in p and b"/\t" not in p]
        # Sorted by sort(1) in the C locale: by bytes, or with -f folded where letter case is ignored.
        for args, fold in ((["-d", "/", "-m", "-s"], []), (["-d", "/"], ["-f"]), (["-d", "/", "-m"], ["-f"])):
            with self.subTest(args=args):
                listed = subprocess.run(["sort", *fold], input=b"\n".join(paths) + b"\n", capture_output=True,
                                        env=dict(os.environ, LC_ALL="C"), timeout=patience.seconds(60), check=True).stdout
                path = self.file("paths", listed)
                whole = run(*args, "--lf", path)
                self.assertEqual(whole[0], 0)
                self.assertEqual(run(*args, "--sorted", "--lf", path), whole)
        self.assertFails(run("-d", "/", "--sorted", stdin=b"a/x\nb/y\nA/z\n"), 1,
                         'pathtree-outline: (standard input):3: root "A" comes back after another; --sorted needs each root\'s codes together\n')
        self.assertFails(run("-d", "/", "-m", "--sorted", stdin=b"a/x/1\na/y\na/x/2\n"), 1,
                         'pathtree-outline: (standard input):3: branch "x" comes back after another; --sorted needs each branch\'s codes together\n')
        # Unmerged, a branch that comes back is written again, as without --sorted.
        self.assertEqual(run("-d", "/", "--sorted", "--lf", stdin=b"a/x/1\na/y\na/x/2\nb\n"),
                         (0, b"a\n\tx\n\t\t1\n\ty\n\tx\n\t\t2\nb\n", ""))
        # A node's codes all stand in its root's group, so its first label reaches it there.
        labelled = b"a/x\tfirst\na\troot\na/x\tsecond\nb/y\tlast\n"
        for form in ("--lf", "--codes", "--json"):
            with self.subTest(form=form):
                whole = run("-d", "/", "-m", "--labels", form, stdin=labelled)
                self.assertEqual(whole[0], 0)
                self.assertEqual(run("-d", "/", "-m", "--sorted", "--labels", form, stdin=labelled), whole)

    CSV = (b'\xef\xbb\xbf"1","Assets"\r\n"1-1","Cash, petty"\r\n1-2,"Bank ""Main"""\r\n'
           b'"1-3","two\r\nlines",ignored\r\n2\r\n"3-"" x""",Quoted\r\n')

    def test_csv_records_give_codes_and_labels_in_every_form(self):
        leaf = lambda name, label: {"name": name, "label": label}
        code, out, err = run("--csv", "--json", stdin=self.CSV)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(json.loads(out), [
            {"name": "1", "label": "Assets", "children": [
                leaf("1", "Cash, petty"), leaf("2", 'Bank "Main"'), leaf("3", "two\r\nlines")]},
            {"name": "2"},
            {"name": "3", "children": [leaf(" x", "Quoted")]}])
        cases = [
            (["-t", "--noreport"], b'1,Assets\n"1-1","Cash, petty"\n',
             "1  Assets\n└── 1  Cash, petty\n"),
            ([], b"1,Assets\n1-1,Cash\n", "1\tAssets\n\t1\tCash\n"),
            (["-d", "/", "-m", "-s", "-c"], b"a/b/c,C\r\na/B,Bee\r\na/b,bee\r\n",
             "a\r\na/b,bee\r\na/b/c,C\r\na/B,Bee\r\n"),
            (["-d", ".", "--sort=version", "-c"], b"1.10,Ten\n1.2,Two\n1,One\n", "1,One\r\n1.2,Two\r\n1.10,Ten\r\n"),
            (["--sorted", "-c"], b"a-1,x\na-2\nb,y\n", "a\r\na-1,x\r\na-2\r\nb,y\r\n"),
            (["-cL1"], b"a-b,L\na,M\n", "a,M\r\n"),
            # A record of one field is a code without a label, an empty field an empty label.
            (["-c"], b"a\na-b,\n\n", "a\r\na-b,\r\n"),
        ]
        for args, stdin, expected in cases:
            with self.subTest(args=args, stdin=stdin):
                self.assertEqual(run("--csv", *args, stdin=stdin), (0, expected.encode(), ""))

    def test_csv_codes_read_back_as_the_same_tree(self):
        code, codes, err = run("--csv", "--codes", stdin=self.CSV)
        self.assertEqual((code, err), (0, ""))
        self.assertEqual(codes, b'1,Assets\r\n1-1,"Cash, petty"\r\n1-2,"Bank ""Main"""\r\n1-3,"two\r\nlines"\r\n'
                                b'2\r\n3\r\n"3-"" x""",Quoted\r\n')
        self.assertEqual(run("--csv", "--codes", stdin=codes), (0, codes, ""))
        self.assertEqual(run("--csv", "--json", stdin=codes), run("--csv", "--json", stdin=self.CSV))
        # Python's own reading of the records agrees.
        rows = list(csv.reader(io.StringIO(codes.decode(), newline="")))
        self.assertEqual(rows[2], ["1-2", 'Bank "Main"'])
        self.assertEqual(rows[3], ["1-3", "two\r\nlines"])

    def test_random_tables_that_pythons_csv_writes_give_the_tree_of_their_codes_and_read_back(self):
        rand = random.Random(31)
        letters = ["a", "b", "1", "/", ",", '"', " ", "\r", "\n", "\t", "-", "é"]
        for round in range(150):
            rows = [[''.join(rand.choice(letters) for _ in range(rand.randint(0, 6))) for _ in range(rand.randint(1, 3))]
                    for _ in range(rand.randint(0, 6))]
            written = io.StringIO()
            # Python quotes a field with a CR only where CR is in the line end it writes.
            end, quoting = rand.choice([("\r\n", csv.QUOTE_MINIMAL), ("\r\n", csv.QUOTE_ALL), ("\n", csv.QUOTE_ALL)])
            csv.writer(written, lineterminator=end, quoting=quoting).writerows(rows)
            data = written.getvalue().encode()
            # The merged tree read plainly: each node once, children in the order of their first
            # code, the first label given for a node its label.
            labels, children = {}, {(): []}
            for row in rows:
                path = tuple(segment for segment in row[0].split("/") if segment)
                for depth in range(1, len(path) + 1):
                    if path[:depth] not in children:
                        children[path[:depth]] = []
                        children[path[:depth - 1]].append(path[:depth])
                if path and len(row) > 1:
                    labels.setdefault(path, row[1])
            expected = []

            def visit(node):
                for child in children[node]:
                    expected.append(["/".join(child)] + ([labels[child]] if child in labels else []))
                    visit(child)
            visit(())
            with self.subTest(round=round, data=data):
                code, out, err = run("--csv", "-d", "/", "-m", "-s", "--codes", stdin=data)
                self.assertEqual((code, err), (0, ""))
                self.assertEqual(list(csv.reader(io.StringIO(out.decode(), newline=""))), expected)
                self.assertEqual(run("--csv", "-d", "/", "-m", "-s", "--codes", stdin=out), (0, out, ""))

    def test_a_record_that_is_not_csv_is_refused_with_its_line(self):
        cases = [
            (b'a,b\n"1"x,y\n', 2, "CSV field 1 has text after its closing quote"),
            (b'a,"two\nlines"\n1-"a b",x\n', 3,
             "CSV field 1 holds a quote but is not quoted (quote the field, and double the quote)"),
            (b'a,b\n1,"two\nlines" and\n', 3, "CSV field 2 has text after its closing quote"),
            (b'a,b\n1,"open\n2,x\n', 2, "CSV field 2 opens a quote that does not close"),
        ]
        for stdin, line, message in cases:
            for form in ([], ["-J"], ["--sorted"]):
                with self.subTest(stdin=stdin, form=form):
                    self.assertFails(run("--csv", *form, stdin=stdin), 1,
                                     f"pathtree-outline: (standard input):{line}: {message}\n")
        # A quote that does not close makes the rest of a large file one record, too long to hold.
        self.assertFails(run("--csv", stdin=b'a,b\n1,"open\n' + b"x\n" * (9 << 20)), 2,
                         "pathtree-outline: (standard input):2: CSV record longer than 16 MiB (a quote that does not "
                         "close?)\n")
        # A later refusal names the line on which its record begins, past records of several lines.
        path = self.file("chart.csv", b'1,"two\nlines"\n2,"\xff"\n')
        self.assertFails(run("--csv", "-J", path), 1,
                         f'pathtree-outline: {path}:3: label "\\xFF" of node "2" is not valid text in the locale\'s '
                         "encoding (UTF-8); for text in another encoding set LC_ALL to a locale of it\n")

    def test_the_manuals_sort_recipe_gives_a_real_list_as_without_sorted(self):
        # Folders are listed too: byte order puts usr/lib.so between usr/lib and usr/lib/x.
        found = subprocess.run(["find", "/usr/share"], capture_output=True, timeout=120).stdout.split(b"\n")
        paths = [p for p in found if p and b"\r" not in p and b"/ " not in p and b"/\t" not in p]
        random.Random(4).shuffle(paths)
        shuffled = b"\n".join(paths) + b"\n"
        # And read as the window reads codes: zoneinfo's GMT comes back after GMT+1, before GMT-1.
        for args, fold in ((["-d", "/", "-m"], ["-f"]), (["-d", "/"], ["-f"]), (["-d", "/", "-m", "-s"], []),
                           (["-m"], ["-f"]), ([], ["-f"])):
            listed = subprocess.run(["sort", *fold, "-S", "50%"], input=shuffled, capture_output=True,
                                    env=dict(os.environ, LC_ALL="C"), timeout=120, check=True).stdout
            path = self.file("sorted", listed)
            whole = run(*args, "--lf", path)
            for source in ({"stdin": listed}, {"args": [path]}):
                with self.subTest(args=args, source=list(source)):
                    self.assertEqual(whole[0], 0)
                    self.assertEqual(run(*args, "--sorted", "--lf", *source.get("args", []), stdin=source.get("stdin", b"")),
                                     whole)

    def test_an_outline_indented_with_spaces_loads_with_indent(self):
        outline = self.file("plan.outline", b"A\n  B\n    C\n  D\n")
        self.assertEqual(run("--from-outline", "--indent=2", "--lf", outline), (0, b"A\n\tB\n\t\tC\n\tD\n", ""))
        self.assertFails(run("--from-outline", "--lf", outline), 1,
                         f'pathtree-outline: {outline}:2: Invalid level (2) for item "B" (indented by blanks? try --indent=2)\n')
        odd = self.file("odd.outline", b"A\n  B\n   C\n")
        self.assertFails(run("--from-outline", "--indent", "2", odd), 1,
                         f"pathtree-outline: {odd}:3: Indentation of 3 blanks is not a multiple of 2\n")

    def test_a_level_error_in_an_outline_indented_by_blanks_suggests_the_indent_they_share(self):
        hint = " (indented by blanks? try --indent={})"
        cases = [
            # options, outline, the message after "(standard input):"
            ([], b"A\n    B\n        C\n", '2: Invalid level (4) for item "B"' + hint.format(4)),
            (["--indent=2"], b"A\n    B\n", '2: Invalid level (2) for item "B"' + hint.format(4)),
            (["--indent=4"], b"A\n  B\n", "2: Indentation of 2 blanks is not a multiple of 4" + hint.format(2)),
            (["--indent=4"], b"A\n      B\n  C\n", "2: Indentation of 6 blanks is not a multiple of 4" + hint.format(2)),
            # the blanks already make a level each, or the failing line is indented by tabs, or
            # the blanks share no width above one: nothing to suggest
            (["--indent=2"], b"A\n  B\n      C\n", '3: Invalid level (3) for item "C"'),
            (["--indent=2"], b"A\n  B\n\t\t\tC\n", '3: Invalid level (3) for item "C"'),
            (["--indent=2"], b"A\n  B\n \t\tC\n", '3: Indentation of 1 blanks is not a multiple of 2'),
            ([], b"A\n   B\n  C\n", '2: Invalid level (3) for item "B"'),
        ]
        for args, text, message in cases:
            with self.subTest(args=args, text=text):
                self.assertFails(run("--from-outline", *args, stdin=text), 1, f"pathtree-outline: (standard input):{message}\n")

    def test_bad_or_conflicting_list_options_are_usage_errors(self):
        usage = "Usage: pathtree-outline [OPTION]... [FILE]...\nTry 'pathtree-outline --help' for more information.\n"
        cases = [
            (["-d", ""], "the separator of --separator may not be empty"),
            (["--sort=size"], "--sort takes name or version, not 'size'"),
            (["-r"], "--reverse needs --sort=name or --sort=version"),
            (["-z", "--from-outline"], "--null and --from-outline conflict"),
            (["--indent=2"], "--indent needs --from-outline"),
            (["--sorted", "--sort=name"], "--sorted and --sort conflict"),
            (["--from-outline", "--indent=0"], "--indent takes a number of blanks from 1 to 9999, not '0'"),
            (["--csv", "--labels"], "--csv and --labels conflict"),
            (["--csv", "--labels=;"], "--csv and --labels conflict"),
            (["--csv", "-z"], "--csv and --null conflict"),
            (["--from-outline", "--csv"], "--csv and --from-outline conflict"),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                self.assertFails(run(*args), 2, f"pathtree-outline: {message}\n{usage}")


class ManualPage(unittest.TestCase):
    def test_the_built_page_reads_with_man(self):
        if not shutil.which("man"):
            self.skipTest("man is not installed")
        done = subprocess.run(["man", "-l", MAN_PAGE], capture_output=True, timeout=patience.seconds(60),
                              env=dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual(done.returncode, 0, done.stderr)
        page = done.stdout.decode()
        for heading in ("NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "EXAMPLES"):
            self.assertIn(heading, page)
        for option in ("--lf", "--tree", "--codes", "--from-outline", "--check", "--help", "--version"):
            self.assertIn(option, page)
        self.assertIn("pathtree-outline --from-outline --check plan.outline", page)


if __name__ == "__main__":
    PROGRAM, MAN_PAGE, SANITIZED, NO_THREADS = sys.argv[1], sys.argv[2], sys.argv[3] == "ON", sys.argv[4]
    unittest.main(argv=[sys.argv[0], *sys.argv[5:]], verbosity=2)

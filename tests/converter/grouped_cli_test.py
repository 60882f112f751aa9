#!/usr/bin/env python3
"""End-to-end runs of the real pathtree-outline on the lists where --merge and --sorted cannot be
built as the default reading builds codes and go the exact way of a tree, and on the list
readings (a separator, letter case kept, NUL records, labels) that the builder takes: each list read from
a file, from standard input redirected from the file, and from a real pipe.

Usage: grouped_cli_test.py PROGRAM"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "support"))
import patience  # noqa: E402

PROGRAM = None
ENV = dict(os.environ, LC_ALL="C.UTF-8")

ROOT_BACK = '{}:3: root "A" comes back after another; --sorted needs each root\'s codes together'
BRANCH_BACK = '{}:3: branch "1" comes back after another; --sorted needs each branch\'s codes together'
HELD_REFUSAL = '{}:2: segment " b" cannot stand in an outline line (--tree, --json, --html or --codes can carry it)'
NOT_UTF8 = ('{{}}:{}: node "\\xFF" is not valid text in the locale\'s encoding (UTF-8); '
            'for text in another encoding set LC_ALL to a locale of it')
EMPTY_ROOT_BACK = '{}:3: root "" comes back after another; --sorted needs each root\'s codes together'

# options, input, exit status, output, message ({} is where the input's name goes)
CASES = [
    # a branch that comes back late is merged, or refused where the branches stand together
    (["--merge"], b"1-1\n1-2\n1-1-5\n", 0, b"1\n\t1\n\t\t5\n\t2\n", ""),
    (["--merge", "--sorted"], b"1-1\n1-2\n1-1-5\n", 1, b"", BRANCH_BACK),
    # a root that comes back is merged, or refused where the roots stand together
    (["--merge"], b"a-1\nb-1\nA-2\n", 0, b"a\n\t1\n\t2\nb\n\t1\n", ""),
    (["--sorted"], b"a-1\nb-1\nA-2\n", 1, b"", ROOT_BACK),
    (["--merge", "--sorted"], b"a-1\nb-1\nA-2\n", 1, b"", ROOT_BACK),
    # an empty root, as a code that begins with a separator has, is a root like any other
    (["--sorted"], b"-x\n2\n-y\n", 1, b"", EMPTY_ROOT_BACK),
    (["--merge", "--sorted"], b"-x\n2\n-y\n", 1, b"", EMPTY_ROOT_BACK),
    (["--sorted", "--crlf"], b"-x\n2\n-y\n", 1, b"", EMPTY_ROOT_BACK),
    (["--sorted", "--tree"], b"-x\n2\n-y\n", 1, b"", EMPTY_ROOT_BACK),
    (["--sorted", "--json"], b"-x\n2\n-y\n", 1, b"", EMPTY_ROOT_BACK),
    (["--merge", "--sorted", "--html"], b"-x\n2\n-y\n", 1, b"", EMPTY_ROOT_BACK),
    (["--sorted"], b"-x\n-y\n2\n", 0, b"\n\tx\n\ty\n2\n", ""),
    # a segment that no outline line carries: shown by --tree, refused by the outline
    (["--merge", "--tree"], b'a-" x"\na-y\n', 0, "a\n├──  x\n└── y\n\n3 nodes, 1 top-level, depth 2\n".encode(), ""),
    (["--sorted", "--tree"], b'a-1\nb-" x"\n', 0,
     "a\n└── 1\nb\n└──  x\n\n4 nodes, 2 top-level, depth 2\n".encode(), ""),
    (["--sorted"], b'a-1\nb-" x"\nb-2\n', 1, b"", '{}:2: segment " x" cannot stand in an outline line'
     ' (--tree, --json, --html or --codes can carry it)'),
    # a root held while a root that extends it is read, then coming back: the first line refused
    # is the first in the input, as the default reading refuses it, not the first written
    (["--sorted"], b'a\na# " b\na-" z\n', 1, b"", '{}:2: segment " b" cannot stand in an outline line'
     ' (--tree, --json, --html or --codes can carry it)'),
    # every reading refuses that line, the first refused in the input, where the tree or the
    # group written puts a later line's node first
    *[(options, b'a\na# " b\na-" z\n', 1, b"", HELD_REFUSAL)
      for options in (["--merge"], ["--merge", "--sorted"], ["-s"], ["--sort=name"], ["--sort=version", "-r"],
                      ["--labels"], ["--merge", "--crlf"], ["--merge", "--check"])],
    (["-z"], b'a\0a# " b\0a-" z\0', 1, b"", HELD_REFUSAL),
    *[(["-d", "/", *options], b"a\nb/ x\na/ y\n", 1, b"", '{}:2: segment " x" cannot stand in an outline line'
       ' (--tree, --json, --html or --codes can carry it)')
      for options in (["-m"], ["-s"], ["--sort=name"], ["--sorted"], ["-m", "--sorted"])],
    (["-d", "/", "-z", "-m"], b"a\0b/ x\0a/ y\0", 1, b"", '{}:2: segment " x" cannot stand in an outline line'
     ' (--tree, --json, --html or --codes can carry it)'),
    (["--labels", "-m"], b'b\na\tL\rM\nb-" x"\n', 1, b"", '{}:2: label "L\\rM" cannot stand in an outline line'
     ' (--tree, --json, --html or --codes can carry it)'),
    # a branch that comes back after a line that the form refuses: that line is refused first
    (["--merge", "--sorted"], b'a-" x"\na-b\na-" x"\n', 1, b"", '{}:1: segment " x" cannot stand in an outline line'
     ' (--tree, --json, --html or --codes can carry it)'),
    (["-d", "/", "--merge", "--sorted", "--json"], b"a/\xff\na/b\na/\xff\n", 1, b"", NOT_UTF8.format(1)),
    # text that does not decode, in a form written in UTF-8
    (["--merge", "--json"], b"a-1\nb-\xff\n", 1, b"", '{}:2: node "\\xFF" is not valid text in the locale\'s encoding (UTF-8); '
     'for text in another encoding set LC_ALL to a locale of it'),
    # the first line in the input that does not decode, where the tree puts a later one first
    *[(options, b"b\na-\xff\nb-\xfe\n", 1, b"", NOT_UTF8.format(2))
      for options in (["--merge", "--json"], ["-s", "--html"], ["--sort=name", "--json"])],
]

# The list readings that the builder takes, and the lists on which they go the tree's way.
LIST_CASES = [
    # a branch that comes back is merged, after a leading separator
    (["-d", "/", "-m"], b"/usr/lib\n/usr/share\n/usr/lib/x\n", 0, b"usr\n\tlib\n\t\tx\n\tshare\n", ""),
    # letter case kept: roots and branches that differ only in case stay apart
    (["-d", "/", "-s"], b"a/B\nA/b\na/b\n", 0, b"a\n\tB\n\tb\nA\n\tb\n", ""),
    # a blank that begins a segment is text, which no outline line carries
    (["-d", "/"], b"a/ x\n", 1, b"", '{}:1: segment " x" cannot stand in an outline line'
     ' (--tree, --json, --html or --codes can carry it)'),
    # NUL records written back as NUL records
    (["-z", "-d", "/", "--codes"], b"a/b\0a/c\0", 0, b"a\0a/b\0a/c\0", ""),
    # a segment that ends in CR cannot end a line of codes
    (["-d", "/", "--codes"], b"z\nA/x\r\r\n", 1, b"", '{}:2: segment "x\\r" cannot end a line of path codes'
     ' (-z can carry it)'),
    # the first such line in the input, where the tree puts a later line's node first
    *[(["-d", "/", "--codes", *options], b"b\na/x\r\r\nb/y\r\r\n", 1, b"",
       '{}:2: segment "x\\r" cannot end a line of path codes (-z can carry it)')
      for options in ([], ["-m"], ["-s"], ["--sort=name"], ["--sorted"], ["--labels"])],
    # before a code deeper than codes write, which is refused as it is read
    *[(["-d", "/", "--codes", *options], b"b/x\r\r\n" + "/".join("0" * 4097).encode() + b"\n", 1, b"",
       '{}:1: segment "x\\r" cannot end a line of path codes (-z can carry it)') for options in ([], ["-m"], ["--sorted"])],
    # sorted: a list in the order asked, and one out of it at a root, deep down, or only in
    # another order (1.10 after 1.2 by version, before it by name)
    (["-d", "/", "--sort=name"], b"a/b\na/c\nb/a\n", 0, b"a\n\tb\n\tc\nb\n\ta\n", ""),
    (["-d", "/", "--sort=name"], b"b/1\na/2\n", 0, b"a\n\t2\nb\n\t1\n", ""),
    (["-d", "/", "--sort=name"], b"a/x/2\na/x/1\n", 0, b"a\n\tx\n\t\t1\n\t\t2\n", ""),
    (["-d", "/", "--sort=version"], b"v/1.2\nv/1.10\n", 0, b"v\n\t1.2\n\t1.10\n", ""),
    (["-d", "/", "--sort=version"], b"v/1.10\nv/1.2\n", 0, b"v\n\t1.2\n\t1.10\n", ""),
    (["-d", "/", "--sort=name"], b"v/1.2\nv/1.10\n", 0, b"v\n\t1.10\n\t1.2\n", ""),
    (["--sort=name"], b"1-2\n1-10\n", 0, b"1\n\t10\n\t2\n", ""),
    # sorted with letter case kept, or ignored where a branch comes back in another case
    (["-d", "/", "-s", "--sort=name"], b"a/B\na/b\nA/x\n", 0, b"A\n\tx\na\n\tB\n\tb\n", ""),
    (["-d", "/", "--sort=name"], b"a/B\na/b\nA/x\n", 0, b"a\n\tB\n\tx\n", ""),
    (["-d", "/", "-m", "--sort=name"], b"a/1\nb/1\na/0\n", 0, b"a\n\t0\n\t1\nb\n\t1\n", ""),
    (["-z", "-d", "/", "--sort=name", "--codes"], b"b/1\0a/1\0", 0, b"a\0a/1\0b\0b/1\0", ""),
    # a branch that comes back in NUL records, and with letter case kept: the tree path reads
    # the list again, also from a pipe, whose bytes were kept for it
    (["-z", "-d", "/", "-m"], b"a/b\0c\0a/d\0", 0, b"a\n\tb\n\td\nc\n", ""),
    (["-d", "/", "-m", "-s"], b"a/b\nA/c\na/d\n", 0, b"a\n\tb\n\td\nA\n\tc\n", ""),
    (["-d", "/", "-m", "--tree"], b"a/b\nc\na/d\n", 0, "a\n├── b\n└── d\nc\n\n4 nodes, 2 top-level, depth 2\n".encode(), ""),
    (["-d", "/", "--sort=name", "--check"], b"b/1\na/ x\n", 1, b"", '{}:2: segment " x" cannot stand in an outline'
     ' line (--tree, --json, --html or --codes can carry it)'),
    # sorted with labels, in the order asked and out of it
    (["-d", ".", "--labels", "--sort=version"], b"1\tA\n1.1\tCash\n1.2\tBank\n1.10\tEquity\n", 0,
     b"1\tA\n\t1\tCash\n\t2\tBank\n\t10\tEquity\n", ""),
    (["-d", ".", "--labels", "--sort=version"], b"1\tA\n1.10\tEquity\n1.2\tBank\n", 0,
     b"1\tA\n\t2\tBank\n\t10\tEquity\n", ""),
    # labels on leaves and inner nodes, each on its node's line
    (["--labels"], b"1\tOne\n1-2\tTwo\n1-2-3\tThree\n1-4\n", 0, b"1\tOne\n\t2\tTwo\n\t\t3\tThree\n\t4\n", ""),
    (["--labels", "-J"], b"1\tOne\n1-2\n", 0, b'[\n  {"name": "1", "label": "One", "children": [\n    {"name": "2"}\n  ]}\n]\n', ""),
    # the first label of a node stands
    (["--labels", "-d", "/"], b"a/b\tFirst\nA/b\tSecond\n", 0, b"a\n\tb\tFirst\n", ""),
    # a label on a prefix, or on a root that comes back, after its node was written
    (["--labels"], b"1-2-3\n1-2\tLate\n", 0, b"1\n\t2\tLate\n\t\t3\n", ""),
    (["--labels"], b"a-1\nb\na\tLate\n", 0, b"a\tLate\n\t1\nb\n", ""),
    (["--labels", "-m", "--sorted"], b"a-1\na\tLate\n", 0, b"a\tLate\n\t1\n", ""),
    # a label that no outline line carries: refused by the outline, shown by --tree
    (["--labels", "-d", "/"], b"a/b\tx\ry\n", 1, b"", '{}:1: label "x\\ry" cannot stand in an outline line'
     ' (--tree, --json, --html or --codes can carry it)'),
    (["--labels", "-d", "/", "--tree", "--noreport"], b"a/b\tx\ry\n", 0, "a\n\u2514\u2500\u2500 b  x\\015y\n".encode(), ""),
]


class Fallbacks(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="pathtree-grouped-")
        self.addCleanup(shutil.rmtree, self.dir)

    def file(self, data):
        path = os.path.join(self.dir, "list.txt")
        with open(path, "wb") as f:
            f.write(data)
        return path

    def ways(self, options, data):
        """(name in messages, exit status, stdout, stderr) of each way of reading the list."""
        path = self.file(data)
        done = subprocess.run([PROGRAM, *options, path], capture_output=True, env=ENV, timeout=patience.seconds(60))
        yield path, done
        with open(path, "rb") as redirected:
            done = subprocess.run([PROGRAM, *options], stdin=redirected, capture_output=True, env=ENV, timeout=patience.seconds(60))
        yield "(standard input)", done
        done = subprocess.run([PROGRAM, *options], input=data, capture_output=True, env=ENV, timeout=patience.seconds(60))
        yield "(standard input)", done

    def test_each_list_gives_the_trees_output_or_refusal_whichever_way_it_is_read(self):
        for options, data, status, out, message in CASES:
            for name, done in self.ways(options, data):
                with self.subTest(options=options, data=data, input=name):
                    expected = "" if not message else "pathtree-outline: " + message.format(name) + "\n"
                    self.assertEqual((done.returncode, done.stdout, done.stderr.decode()), (status, out, expected))

    def test_each_list_reading_gives_the_trees_output_or_refusal_whichever_way_it_is_read(self):
        for options, data, status, out, message in LIST_CASES:
            for name, done in self.ways(options, data):
                with self.subTest(options=options, data=data, input=name):
                    expected = "" if not message else "pathtree-outline: " + message.format(name) + "\n"
                    self.assertEqual((done.returncode, done.stdout, done.stderr.decode()), (status, out, expected))

    def test_a_large_sorted_file_refuses_an_empty_root_that_comes_back_in_a_later_part(self):
        # Large enough to be read in parts on a few threads: the root comes back parts later.
        data = b"-x\n" + b"".join(b"r%d-%d\n" % (i // 8, i) for i in range(600000)) + b"-y\n"
        path = self.file(data)
        for options in (["--sorted"], ["--merge", "--sorted"], ["--sorted", "--tree"], ["--sorted", "--json"],
                        ["--sorted", "--html"]):
            with self.subTest(options=options):
                done = subprocess.run([PROGRAM, *options, path], capture_output=True, env=ENV, timeout=patience.seconds(120))
                self.assertEqual((done.returncode, done.stderr.decode()),
                                 (1, "pathtree-outline: " + EMPTY_ROOT_BACK.replace(":3:", ":600002:").format(path) + "\n"))

    def test_a_large_sorted_list_read_in_parts_is_the_trees_whether_its_roots_stand_in_order_or_not(self):
        # Large enough to be read in parts. Its names (letters, then digits of one width) stand in
        # the same order by bytes, by C.UTF-8's collation and by version: the tree's outline is
        # the distinct prefixes of the paths, sorted by their segments' bytes.
        ordered = b"".join(b"r%05d/%03d/x\n" % (i // 100, i % 100) for i in range(400000))
        for name, data in (("in order", ordered), ("a root out of order at the end", ordered + b"a/1\n"),
                           ("a child out of order at the end", ordered + b"r03999/099/x/b\nr03999/099/x/a\n"),
                           ("the halves the other way round", ordered[len(ordered) // 2:] + ordered[:len(ordered) // 2])):
            nodes = {tuple(line.split(b"/")[:depth]) for line in data.splitlines() for depth in range(1, line.count(b"/") + 2)}
            expected = b"".join(b"\t" * (len(node) - 1) + node[-1] + b"\n" for node in sorted(nodes))
            for options in (["-d", "/", "--sort=name"], ["-d", "/", "--sort=version"]):
                for _, done in self.ways(options, data):
                    with self.subTest(list=name, options=options):
                        self.assertEqual((done.returncode, done.stderr), (0, b""))
                        self.assertTrue(done.stdout == expected, "the outline is not the sorted tree's")

    def same_each_way(self, cases):
        # Each case (name, data, options, status, message) from a file, redirected and through a
        # pipe: the status and message ({} the input's name) and the file's output, none if refused.
        for name, data, options, status, message in cases:
            with self.subTest(list=name):
                done = list(self.ways(options, data))
                for way, (input_name, run) in zip(("file", "redirected", "pipe"), done):
                    expected = "" if not message else "pathtree-outline: " + message.format(input_name) + "\n"
                    self.assertEqual((run.returncode, run.stderr.decode()), (status, expected), way)
                    self.assertTrue(run.stdout == done[0][1].stdout, f"{way}: the output differs from the file's")
                self.assertEqual(len(done[0][1].stdout) > 0, status == 0)

    def test_a_large_list_read_in_parts_is_the_same_from_a_pipe(self):
        # Larger than a list is read in parts from: a pipe's bytes kept are cut as a file is.
        paths = b"".join(b"r%d/%d/xy\n" % (i // 1000, i) for i in range(300000))
        self.same_each_way((
            ("in parts", paths, ["-d", "/", "-m"], 0, ""),
            ("a branch that comes back in a later part", paths + b"r0/5/y\n", ["-d", "/", "-m"], 0, ""),
            ("a root that comes back, sorted", paths + b"r0/0/y\n", ["-d", "/", "--sort=name", "-J"], 0, ""),
            ("a refusal in a later part", paths + b"s/ x\nr0/5/y\n", ["-d", "/", "-m"], 1,
             '{}:300001: segment " x" cannot stand in an outline line (--tree, --json, --html or --codes can carry it)')))

    def test_the_default_reading_of_a_large_list_in_parts_is_the_same_from_a_pipe(self):
        # Larger than codes are read in parts from: a pipe's bytes kept are cut as a file is.
        codes = b"".join(b"r%d-%d-xy\n" % (i // 1000, i) for i in range(400000))
        self.same_each_way((
            ("in parts", codes, [], 0, ""),
            ("drawn in parts", codes, ["--tree"], 0, ""),
            ("a root that comes back in a later part", b"r399-0\n" + codes, [], 0, ""),
            ("one root across the parts", b"".join(b"r-" + line + b"\n" for line in codes.splitlines()), ["-J"], 0, ""),
            ("a refusal in a later part", codes + b's-" x"\nr0-5-y\n', [], 1,
             '{}:400001: segment " x" cannot stand in an outline line')))

    def test_sorted_writes_the_groups_of_a_pipe_that_has_not_ended(self):
        # A pipe is kept to be read again only where no output comes before its end: with
        # --sorted, the outline and the tree path's forms alike are written as the list is read.
        groups = b"".join(b"g%06d/x\n" % i for i in range(300000))
        for options in (["-d", "/", "--sorted"], ["-d", "/", "--sorted", "--tree"]):
            with self.subTest(options=options):
                process = subprocess.Popen([PROGRAM, *options], stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=ENV)
                seen = threading.Event()

                def feed():
                    process.stdin.write(groups)
                    process.stdin.flush()
                    seen.wait(patience.seconds(60))  # the pipe stays open until the output is seen
                    process.stdin.close()
                feeder = threading.Thread(target=feed)
                feeder.start()
                try:
                    ready, _, _ = select.select([process.stdout], [], [], patience.seconds(60))
                    self.assertTrue(ready and feeder.is_alive(), "nothing written while the pipe was open")
                    self.assertEqual(os.read(process.stdout.fileno(), 7), b"g000000")
                finally:
                    seen.set()
                    process.stdout.read()
                    feeder.join()
                    self.assertEqual(process.wait(), 0)

    def test_a_branch_that_comes_back_after_more_than_a_pipe_holds_is_merged(self):
        # The pipe's first bytes are long read when the branch comes back.
        count = 200000
        data = b"".join(b"r-%d\n" % i for i in range(count)) + b"r-0-x\n"
        expected = b"r\n\t0\n\t\tx\n" + b"".join(b"\t%d\n" % i for i in range(1, count))
        for name, done in self.ways(["--merge"], data):
            with self.subTest(input=name):
                self.assertEqual((done.returncode, done.stderr), (0, b""))
                self.assertTrue(done.stdout == expected, "the merged outline differs")

    def test_a_large_sorted_file_under_one_root_is_read_in_parts_cut_inside_it(self):
        # Large enough to be cut inside its one root on a few threads, where the outline goes to
        # a regular file (which can be taken back); each way writes to a file, and from a file to
        # a pipe, what one thread writes to a file, refusals too, however the pipe's writer cuts it.
        lines = b"".join(b"root/d%d/f%d\n" % (i // 100, i) for i in range(200000))
        cut = lines.index(b"\n", 1 << 20) + 1  # where a part begins
        late = lines.index(b"\n", 5 << 19) + 1  # past the shares in which a file is looked at for a root's end
        after = lines[cut:lines.index(b"\n", cut) + 1]
        fill = lines.rindex(b"\n", 0, (1 << 20) - 21 - 20) + 1
        filler = (1 << 20) - 21 - fill
        lists = {
            "one root": lines,
            "a refusal just after a cut": lines[:cut] + after + b"root/d9/ x\n" + lines[cut:],
            "a branch that comes back across a cut": lines[:cut] + b"root/d0/g\n" + lines[cut:],
            "a branch that comes back just after a cut": lines[:cut] + after + b"root/d0/g\n" + lines[cut:],
            # lib/x where a part begins (at 1 MiB), after lib and lib.so (and a line that fills up to them)
            "a sibling that comes back across a cut": lines[:fill] + b"root/e" + b"e" * (filler - 7) + b"\n"
            + b"root/lib\nroot/lib.so\nroot/lib/x\n" + lines[fill:],
            "another root after a cut": lines[:late] + b"zz/1\n",
            "another root after a cut, and the root again": lines[:late] + b"zz/1\nroot/z\n" + lines[late:],
        }
        out = os.path.join(self.dir, "out.txt")

        def to_file(options, **how):
            with open(out, "wb") as written:
                done = subprocess.run([PROGRAM, *options], stdout=written, stderr=subprocess.PIPE, env=ENV,
                                      timeout=patience.seconds(120), **how)
            with open(out, "rb") as written:
                return done.returncode, written.read(), done.stderr

        def to_file_in_pieces(options, data):
            # A pipe written a small piece at a time, whose reads end wherever its writer was.
            with open(out, "wb") as written:
                process = subprocess.Popen([PROGRAM, *options], stdin=subprocess.PIPE, stdout=written,
                                           stderr=subprocess.PIPE, env=ENV)

                def feed():
                    try:
                        for at in range(0, len(data), 1000):
                            process.stdin.write(data[at:at + 1000])
                            process.stdin.flush()
                        process.stdin.close()
                    except BrokenPipeError:  # a refusal ends the run before the list does
                        pass
                feeder = threading.Thread(target=feed)
                feeder.start()
                message = process.stderr.read()
                status = process.wait(patience.seconds(120))
                feeder.join()
            with open(out, "rb") as written:
                return status, written.read(), message

        def same(got, expected, way):
            # The status and message compared as they are, the outlines (of megabytes) whole.
            self.assertEqual((got[0], got[2].decode()), (expected[0], expected[2].decode()), way)
            self.assertTrue(got[1] == expected[1], way + ": the outline differs")

        for name, data in lists.items():
            path = self.file(data)
            for options in (["--sorted", "-d", "/"], ["--sorted", "-d", "/", "-m"]):
                expected = to_file(["--parallel=1", *options, path])
                with self.subTest(list=name, options=options):
                    same(to_file([*options, path]), expected, "from a file to a file")
                    done = subprocess.run([PROGRAM, *options, path], capture_output=True, env=ENV,
                                          timeout=patience.seconds(120))
                    same((done.returncode, done.stdout, done.stderr), expected, "from a file to a pipe")
                    renamed = expected[:2] + (expected[2].replace(path.encode(), b"(standard input)"),)
                    with open(path, "rb") as redirected:
                        same(to_file(options, stdin=redirected), renamed, "from a redirected file to a file")
                    same(to_file(options, input=data), renamed, "from a pipe to a file")
                    same(to_file_in_pieces(options, data), renamed, "from a pipe written in small pieces to a file")


if __name__ == "__main__":
    PROGRAM = sys.argv[1]
    unittest.main(argv=[sys.argv[0], *sys.argv[2:]], verbosity=2)

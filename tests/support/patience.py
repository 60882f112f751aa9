#!/usr/bin/python3
"""How long a test may wait for a state before it calls the state missing: one rule for every
end-to-end and command-line test, in Python and in the shell.

A limit is written for a quiet machine and stretched by how busy this one is now: a job that
becomes runnable shares each CPU with the load average's jobs, so the limit grows by the load
over the CPUs this process may use. A machine whose every core runs two other jobs gives the
tests three times as long. PATHTREE_TEST_PATIENCE, a
factor of 1 or more, takes the place of the load's for a machine slower than its load says
(an emulator, a debugger). A test that passes ends its wait as soon as the state comes, so only
a failing one pays for the stretch.

Usage from the shell: patience.py SECONDS prints the stretched limit in whole seconds.
"""
import math
import os
import sys


def factor():
    """The stretch that every limit takes now."""
    told = os.environ.get("PATHTREE_TEST_PATIENCE")
    if told:
        return max(1.0, float(told))
    cpus = len(os.sched_getaffinity(0))
    return 1.0 + os.getloadavg()[0] / cpus


def seconds(limit):
    """A limit written for a quiet machine, as this machine needs it now."""
    return limit * factor()


if __name__ == "__main__":
    print(math.ceil(seconds(float(sys.argv[1]))))

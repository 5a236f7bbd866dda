#!/usr/bin/env python3
"""What each failed test said, in a few lines: the run's log is long and what stays in view of a
failed run is its end. Reads ctest's LastTest.log; prints each failed test's failures (gtest's
lines with the three after each, a script's FAIL lines) and the last steps it timed.
  failure-digest.py LAST_TEST_LOG [MOST_TESTS [MOST_LINES]]"""
import re
import sys

path = sys.argv[1]
most_tests = int(sys.argv[2]) if len(sys.argv) > 2 else 3
most_lines = int(sys.argv[3]) if len(sys.argv) > 3 else 14
try:
    text = open(path, encoding="utf-8", errors="replace").read()
except OSError:
    sys.exit(0)

failed = []
for block in re.split(r"(?m)^(?=\d+/\d+ Testing: )", text):
    head = re.match(r"\d+/\d+ Testing: (\S+)", block)
    if not head or "\nTest Failed." not in block:
        continue
    out = re.search(r"\nOutput:\n-+\n(.*?)<end of output>", block, re.S)
    lines = out.group(1).splitlines() if out else []
    took = re.search(r"\nTest time = +([0-9.]+) sec", block)
    said = []
    for i, line in enumerate(lines):
        if re.search(r": Failure$|^C\+\+ exception|\bFAIL \S|Timeout|\*\*\*", line):
            said.extend(lines[i:i + 4] if line.endswith("Failure") else [line])
    steps = [l for l in lines if re.match(r"^\[ *[0-9.]+ s\]", l)]
    # An entry runs a suite's cases together: gtest's end line of each failed case names it.
    cases = [m.group(1) for m in (re.match(r"^\[  FAILED  \] (\S+\.[^ ,]+)(?:,.*)? \(\d+ ms\)$", l) for l in lines) if m]
    if cases:
        said = ["failed: " + ", ".join(cases)] + said
    failed.append((head.group(1) + (f" ({took.group(1)} s)" if took else ""), said, steps[-4:]))

for name, said, steps in failed[:most_tests]:
    print(f"--- {name}")
    shown = said[: most_lines - len(steps)] + (["  last steps:"] + steps if steps else [])
    for line in shown[:most_lines]:
        print("  " + line[:200])
if len(failed) > most_tests:
    print(f"--- and {len(failed) - most_tests} more failed tests (the log above holds each)")

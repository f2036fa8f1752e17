#!/usr/bin/env python3
"""Counts the test cases of one test run and names what failed.

usage: test_summary.py [--run NAME] RESULTS CTEST_LOG [[--run NAME] RESULTS CTEST_LOG]...
                       [--failed WHAT]...

Each run (one build configuration's ctest) is named for the report. RESULTS holds the lines the test programs append (START/PASS/FAIL/SKIP
<program> <case>); CTEST_LOG is ctest's output, whose list of failed tests
also catches programs that died, timed out or reported a leak after their
cases passed. Prints the failures, then "N passed, N failed, N skipped";
exits 1 when anything failed. Each --failed WHAT counts one more failure
(a check that is not a test case, such as a fuzz run).
"""
import re
import sys


def summarise(results_path, ctest_log_path, label):
    """Returns (passed, skipped, failure lines) of one run."""
    ended = {}          # (program, case) -> status
    started = []        # (program, case) in start order
    try:
        with open(results_path, encoding="utf-8", errors="replace") as f:
            for line in f:
                parts = line.rstrip("\n").split(" ", 2)
                if len(parts) != 3:
                    continue
                status, program, case = parts
                if status == "START":
                    started.append((program, case))
                else:
                    ended[(program, case)] = status
    except FileNotFoundError:
        pass

    with open(ctest_log_path, encoding="utf-8", errors="replace") as f:
        log = f.read()
    # "  12 - rtlcore (Failed)", "  3 - launcher-1 (Timeout)", "  7 - intl/Suite.Case (SEGFAULT)"
    failed_tests = re.findall(r"^\s*\d+ - (\S+) \(([^)]+)\)\s*$",
                              log.split("The following tests FAILED:", 1)[-1]
                              if "The following tests FAILED:" in log else "", re.M)

    passed = sum(1 for s in ended.values() if s == "PASS")
    skipped = sum(1 for s in ended.values() if s == "SKIP")
    failed_cases = [k for k, s in ended.items() if s == "FAIL"]
    unfinished = [k for k in started if k not in ended]

    lines = [f"FAILED {p}: {c}" for p, c in failed_cases]
    lines += [f"DIED   {p}: {c} (started, never ended)" for p, c in unfinished]
    explained = {p for p, _ in failed_cases} | {p for p, _ in unfinished}
    extra = 0
    for test, why in failed_tests:
        program = re.split(r"[-/]", test, 1)[0] + "_tests"
        if program not in explained:
            lines.append(f"FAILED {test}: {why} after its cases ended "
                         "(exit code, sanitizer report at exit, or no cases run)")
            extra += 1

    prefix = f"[{label}] " if label else ""
    return passed, skipped, [prefix + line for line in lines]


def main(args):
    runs, more, label = [], [], ""
    i = 0
    while i < len(args):
        if args[i] in ("--failed", "--run") and i + 1 < len(args):
            if args[i] == "--failed":
                more.append(args[i + 1])
            else:
                label = args[i + 1]
            i += 2
        elif i + 1 < len(args):
            runs.append((args[i], args[i + 1], label))
            label = ""
            i += 2
        else:
            sys.exit("usage: test_summary.py [--run NAME] RESULTS CTEST_LOG ... [--failed WHAT]...")
    passed = skipped = 0
    lines = []
    for results, log, name in runs:
        p, s, l = summarise(results, log, name)
        passed, skipped, lines = passed + p, skipped + s, lines + l
    lines += [f"FAILED {what}" for what in more]
    for line in lines:
        print(line)
    failed = len(lines)
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

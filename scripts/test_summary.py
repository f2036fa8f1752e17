#!/usr/bin/env python3
"""Counts the test cases of one test run and names what failed.

usage: test_summary.py RESULTS CTEST_LOG [--failed WHAT]...

RESULTS holds the lines the test programs append (START/PASS/FAIL/SKIP
<program> <case>); CTEST_LOG is ctest's output, whose list of failed tests
also catches programs that died, timed out or reported a leak after their
cases passed. Prints the failures, then "N passed, N failed, N skipped";
exits 1 when anything failed. Each --failed WHAT counts one more failure
(a check that is not a test case, such as a fuzz run).
"""
import re
import sys


def main(results_path, ctest_log_path, more_failures):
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

    lines += [f"FAILED {what}" for what in more_failures]
    failed = len(failed_cases) + len(unfinished) + extra + len(more_failures)
    for line in lines:
        print(line)
    print(f"{passed} passed, {failed} failed, {skipped} skipped")
    return 1 if failed else 0


if __name__ == "__main__":
    args = sys.argv[1:]
    more = [args[i + 1] for i, a in enumerate(args) if a == "--failed" and i + 1 < len(args)]
    sys.exit(main(args[0], args[1], more))

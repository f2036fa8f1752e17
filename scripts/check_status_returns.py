#!/usr/bin/env python3
"""Fails when production code returns a status code as a bare number.

The status names come from the tables of statuses: every `constexpr int
<PREFIX>_E_<NAME> = N` of a header (the run time's BTK_E_*, the
transport's BTK_MTP_E_*) and the rows `X(N, ZEL_TK_<NAME>)` of the API's
status table. Checked in every C and C++ file of the project but tests/,
bench/, fuzz/ and the build trees, comments and string literals left out.
A finding is:
  - in a function that returns a status by its name anywhere, a
    `return N;` (or a `? N : M` returned, other than a yes or no, 1 : 0)
    with a number other than 0: the function answers statuses, so every
    status it answers is named;
  - in the transport (STATUS_FOLDERS), whose functions all answer
    statuses, any `return N;` with a number other than 0, 1 and -1 (1 and
    -1 also answer booleans and tri-states there).
Usage: scripts/check_status_returns.py [root]   (exit 1 lists each finding)
"""
import os
import re
import sys

from check_ui_ids import strip_comments_and_strings

SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|inc)$")
SKIP_DIRS = {".git", "build", "tests", "bench", "fuzz"}
# Folders whose functions answer statuses throughout.
STATUS_FOLDERS = ("divaduz/asyncore/",)

STATUS_CONSTANT = re.compile(r"\bconstexpr\s+int\s+([A-Z][A-Z0-9]*_E_[A-Z0-9_]+)\s*=\s*(-?\d+)")
STATUS_ROW = re.compile(r"^\s*X\((-?\d+),\s*(ZEL_TK_\w+)\)", re.M)
RETURN_NUMBER = re.compile(r"\breturn\s+\(?\s*(-?\d+)\s*\)?\s*;")
RETURN_CHOICE = re.compile(r"\breturn\s+[^;?]*\?\s*(-?\d+)\s*:\s*(-?\d+)\s*;")
RETURN_ANY = re.compile(r"\breturn\b([^;]*);")
HEADER_END = re.compile(r"\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?(?:final\s*)?(?:->\s*[\w:<>*& ]+)?\s*$")
KEYWORDS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof"}


def sources(root):
    for here, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("."))
        for f in sorted(files):
            if SOURCE.search(f):
                yield os.path.relpath(os.path.join(here, f), root)


def status_names(texts):
    names = set()
    for path, text in texts.items():
        if not path.endswith((".h", ".hpp")):
            continue
        names.update(m.group(1) for m in STATUS_CONSTANT.finditer(text))
        names.update(m.group(2) for m in STATUS_ROW.finditer(text))
    return names


def function_bodies(text):
    """(start, end) of each function body: a brace block whose head ends
    in a parameter list, not that of a control statement."""
    stack = []
    for i, ch in enumerate(text):
        if ch == "{":
            head = text[max(0, i - 400):i]
            is_function = False
            if HEADER_END.search(head):
                # The name before the parameter list that the head ends in.
                depth, j = 0, len(head.rstrip()) - 1
                while j >= 0:
                    if head[j] == ")":
                        depth += 1
                    elif head[j] == "(":
                        depth -= 1
                        if depth == 0:
                            break
                    j -= 1
                m = re.search(r"([A-Za-z_~][\w:]*|\])\s*$", head[:max(j, 0)])
                is_function = m is not None and m.group(1).split("::")[-1] not in KEYWORDS
            stack.append((i, is_function))
        elif ch == "}" and stack:
            start, is_function = stack.pop()
            if is_function:
                yield start, i


def findings(root):
    texts = {}
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            texts[path] = strip_comments_and_strings(f.read())
    names = status_names(texts)
    named = re.compile(r"\b(" + "|".join(sorted(names)) + r")\b") if names else None
    for path, text in sorted(texts.items()):
        line_of = lambda at: text.count("\n", 0, at) + 1
        seen = set()

        def report(at, what):
            if line_of(at) not in seen:
                seen.add(line_of(at))
                yield path, line_of(at), what

        if path.startswith(STATUS_FOLDERS):
            for m in RETURN_NUMBER.finditer(text):
                if int(m.group(1)) not in (0, 1, -1):
                    yield from report(m.start(), f"return {m.group(1)}: a bare status, use its name")
        if named is None:
            continue
        bodies = sorted(function_bodies(text))
        for start, end in bodies:
            # Returns of a nested function (a lambda, a local class) are its own.
            inner = [(s, e) for s, e in bodies if start < s and e < end]
            own = lambda at: not any(s < at < e for s, e in inner)
            if not any(own(m.start()) and named.search(m.group(1)) for m in RETURN_ANY.finditer(text, start, end)):
                continue
            for m in RETURN_NUMBER.finditer(text, start, end):
                if own(m.start()) and int(m.group(1)) != 0:
                    yield from report(m.start(), f"return {m.group(1)} in a function that answers named statuses")
            for m in RETURN_CHOICE.finditer(text, start, end):
                values = {int(v) for v in m.groups()}
                if own(m.start()) and values - {0} and values != {0, 1}:  # 1 : 0 answers a yes or no
                    yield from report(m.start(), f"return ... ? {m.group(1)} : {m.group(2)} in a function that "
                                      "answers named statuses")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = list(findings(root))
    for path, line, what in found:
        print(f"{path}:{line}: {what}")
    if found:
        print(f"{len(found)} bare status returns (see scripts/check_status_returns.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

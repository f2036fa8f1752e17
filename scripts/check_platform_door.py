#!/usr/bin/env python3
"""Fails when code outside platform/ reaches the operating system itself.

platform/ is the one door to POSIX, Linux and the C library's process state:
everyone else calls it. Checked in every tracked C and C++ file:
  - includes of <unistd.h>, <dlfcn.h>, <signal.h>/<csignal>, <pthread.h>,
    <sys/...>, and the socket headers <netdb.h>, <netinet/...>, <arpa/...>,
    <poll.h>;
  - calls of getenv, setenv, unsetenv, putenv, fork, vfork, posix_spawn*,
    exec*, and the name environ (comments and string literals are skipped;
    member names such as r->getenv and table slot names are not calls).
Usage: scripts/check_platform_door.py [root]   (exit 1 lists each finding)
"""
import re
import subprocess
import sys

# Files allowed through, each with its reason.
EXCEPTIONS = {
    "demo/qrun.cpp":
        "the demo's stand-in for the CAD program: a separate program that "
        "links none of our libraries, so it reads its settings itself",
    "fileaccess/bench/bench_dir.cpp":
        "a benchmark's competitor: the directory calls the layer is "
        "measured against",
    "api/connection/bench/bench_xdr_pipe.cpp":
        "a benchmark's competitor: libtirpc's stdio stream needs a pipe(2) "
        "of its own",
    "fileaccess/bench/bench_search.cpp":
        "a benchmark's competitor: the access() loop the search is "
        "measured against",
}
# Folders allowed through, each with its reason.
EXCEPTION_DIRS = {
    "platform/": "the door itself",
    "standins/": "peers that are not the product: written from the wire "
                 "description alone, they never link our libraries",
}

INCLUDE = re.compile(
    r'^\s*#\s*include\s*<(unistd\.h|dlfcn\.h|signal\.h|csignal|pthread\.h|sys/[^>]+'
    r'|netdb\.h|netinet/[^>]+|arpa/[^>]+|poll\.h)>', re.M)
CALL = re.compile(
    r'(?<![\w.>])(?:(?:std)?::\s*)?'
    r'(getenv|secure_getenv|setenv|unsetenv|putenv|clearenv|fork|vfork|'
    r'posix_spawnp?|execv|execve|execvp|execvpe|execl|execle|execlp)\s*\(')
ENVIRON = re.compile(r'(?<![\w.>])environ\b')
SOURCE = re.compile(r'\.(c|cc|cpp|h|hpp|inc)$')


def strip_comments_and_strings(text):
    """Blanks comments and literals, keeping line breaks so line numbers hold."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def findings(root):
    files = subprocess.run(["git", "-C", root, "ls-files"], check=True,
                           capture_output=True, text=True).stdout.split()
    for path in files:
        if not SOURCE.search(path) or path in EXCEPTIONS:
            continue
        if any(path.startswith(d) for d in EXCEPTION_DIRS):
            continue
        try:
            text = open(f"{root}/{path}", encoding="utf-8", errors="replace").read()
        except FileNotFoundError:
            continue  # deleted in the work tree, not yet in the index
        for m in INCLUDE.finditer(text):
            yield path, text.count("\n", 0, m.start()) + 1, f"includes <{m.group(1)}>"
        code = strip_comments_and_strings(text)
        for m in CALL.finditer(code):
            yield path, code.count("\n", 0, m.start()) + 1, f"calls {m.group(1)}"
        for m in ENVIRON.finditer(code):
            yield path, code.count("\n", 0, m.start()) + 1, "names environ"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else subprocess.run(
        ["git", "rev-parse", "--show-toplevel"], check=True, capture_output=True,
        text=True).stdout.strip()
    found = sorted(set(findings(root)))
    for path, line, what in found:
        print(f"{path}:{line}: {what} outside platform/")
    if found:
        print(f"{len(found)} operating-system uses outside platform/ "
              "(see scripts/check_platform_door.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

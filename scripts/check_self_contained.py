#!/usr/bin/env python3
"""Checks that sources and headers compile on their own, outside the unity
batch their folder is built in.

A unity batch hides a missing #include: a file that uses a name declared in a
header it does not include still compiles when an earlier file of its batch
includes that header, and fails in a plain build. Each file is compiled with
-fsyntax-only, with the flags of the target that builds it in the given build
directory (read from its compile_commands.json and the batches' sources):

  a source    compiled alone, as its target would compile it;
  a header    included alone by an empty source, with the flags of the target
              of its folder.

Files that no target of that configuration builds (benchmarks, tools of
another configuration) are skipped and counted.

Which files: every one with --all; otherwise those added or changed (renames
without change excepted) between a base and HEAD. The base is --base REV when
given, else ZV_SELF_CHECK_BASE, else HEAD's first parent: what the newest
landing brings (a whole branch when it is a merge). The test command runs on
every landing, so that base keeps its cost to the size of the landing; before
landing work of several commits, check it with --base <where it started>.
Without git history the check says so and passes.

Usage: check_self_contained.py <build dir> [--base REV | --all] [--jobs N]
Exit 1 when a file does not compile on its own.
"""
from __future__ import annotations

import argparse
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

SOURCE_SUFFIXES = {".cpp", ".cc", ".c"}
HEADER_SUFFIXES = {".h", ".hpp"}


def git(top: Path, *args: str) -> str | None:
    r = subprocess.run(["git", "-C", str(top), *args], capture_output=True, text=True)
    return r.stdout if r.returncode == 0 else None


def default_base(top: Path) -> str | None:
    """HEAD's first parent, or None without one."""
    parent = git(top, "rev-parse", "--verify", "-q", "HEAD^1")
    return parent.strip() if parent else None


def changed_files(top: Path, base: str) -> list[Path]:
    out = git(top, "diff", "--name-status", "-M", base, "HEAD")
    if out is None:
        sys.exit(f"check_self_contained: no such base: {base}")
    files = []
    for line in out.splitlines():
        fields = line.split("\t")
        status = fields[0]
        # A file moved unchanged compiled before it moved.
        if status.startswith("R100") or status.startswith("D"):
            continue
        files.append(top / fields[-1])
    return files


def all_files(top: Path) -> list[Path]:
    out = git(top, "ls-files")
    if out is None:
        return [p for p in top.rglob("*") if "build" not in p.parts]
    return [top / f for f in out.splitlines()]


class Commands:
    """The compile command of each source, and of each folder, in one build."""

    def __init__(self, build: Path):
        self.by_source: dict[Path, tuple[list[str], str]] = {}
        self.by_folder: dict[Path, tuple[list[str], str]] = {}
        for entry in json.loads((build / "compile_commands.json").read_text()):
            args = shlex.split(entry["command"])
            directory = entry["directory"]
            unit = Path(entry["file"])
            if "/Unity/" in str(unit):
                members = [Path(m) for m in re.findall(r'#include "([^"]+)"', unit.read_text())]
            else:
                members = [unit]
            for m in members:
                if m.suffix not in SOURCE_SUFFIXES:
                    continue
                self.by_source[m] = (args, directory)
                # A header is compiled with the flags of a target of its folder;
                # sources beside tests/ and include/ speak for both.
                for folder in (m.parent, m.parent.parent):
                    self.by_folder.setdefault(folder, (args, directory))

    @staticmethod
    def retarget(args: list[str], source: str) -> list[str]:
        out, skip = [], False
        for a in args:
            if skip:
                skip = False
                continue
            if a == "-o":
                skip = True
                continue
            if a == "-c" or a.endswith((".cxx", ".cpp", ".cc", ".c")) and not a.startswith("-"):
                continue
            out.append(a)
        return out + ["-fsyntax-only", source]

    def for_source(self, path: Path):
        found = self.by_source.get(path)
        if found is None:
            return None
        args, directory = found
        return self.retarget(args, str(path)), directory

    def for_header(self, path: Path, scratch: Path):
        folder = path.parent
        # include/<name>/x.h belongs to the folder above include/.
        parts = path.parts
        if "include" in parts:
            folder = Path(*parts[: len(parts) - parts[::-1].index("include") - 1])
        # The source of the same name (x.cpp for x.h) knows the header's own
        # dependencies best; a folder may hold libraries of different needs.
        same = [src for src in self.by_source if src.stem == path.stem and src.parent == folder]
        found = (self.by_source[same[0]] if same else None) or self.by_folder.get(folder) \
            or self.by_folder.get(path.parent)
        if found is None:
            return None
        args, directory = found
        unit = scratch / (re.sub(r"[^A-Za-z0-9]", "_", str(path)) + ".cpp")
        unit.write_text(f'#include "{path}"\n')
        # A header is judged by what it includes itself: no precompiled
        # header is forced in front of it.
        plain, skip = [], False
        for a in args:
            if skip:
                skip = False
                continue
            if a == "-include":
                skip = True
                continue
            if a == "-Winvalid-pch":
                continue
            plain.append(a)
        return self.retarget(plain, str(unit)), directory


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("build")
    ap.add_argument("--base")
    ap.add_argument("--all", action="store_true")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    opts = ap.parse_args()
    top = Path(__file__).resolve().parent.parent
    build = Path(opts.build).resolve()

    if opts.all:
        files = all_files(top)
        what = "every file"
    else:
        base = opts.base or os.environ.get("ZV_SELF_CHECK_BASE") or default_base(top)
        if base is None:
            print("self-contained: no git history to tell changed files from: nothing checked")
            return 0
        files = changed_files(top, base)
        what = f"files changed since {base[:12]}"
    files = [f for f in files if f.suffix in SOURCE_SUFFIXES | HEADER_SUFFIXES and f.exists()
             and build not in f.parents]

    commands = Commands(build)
    jobs, skipped = [], 0
    with tempfile.TemporaryDirectory() as tmp:
        scratch = Path(tmp)
        for f in sorted(set(files)):
            made = commands.for_source(f) if f.suffix in SOURCE_SUFFIXES else commands.for_header(f, scratch)
            if made is None:
                skipped += 1
            else:
                jobs.append((f, *made))

        def compile_one(job):
            f, args, directory = job
            r = subprocess.run(args, cwd=directory, capture_output=True, text=True)
            return f, r.returncode, r.stderr

        failed = []
        with ThreadPoolExecutor(max_workers=max(1, opts.jobs)) as pool:
            for f, code, err in pool.map(compile_one, jobs):
                if code != 0:
                    failed.append(f)
                    errors = [l for l in err.splitlines() if "error" in l][:5]
                    print(f"self-contained: {f.relative_to(top)} does not compile on its own:")
                    for l in errors:
                        print("   ", l)
    print(f"self-contained: {what}: {len(jobs)} checked, {len(failed)} failed, "
          f"{skipped} not built in {build.name}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

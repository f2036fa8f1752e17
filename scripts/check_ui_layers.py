#!/usr/bin/env python3
"""Fails when an include runs up or sideways between the toolkit's folders,
out of platform/, or up between the sub-folders of platform/ or ui/kernel/.

The folders of ui/ are layers (LAYERS below, lowest first): a file of a
folder includes public headers of folders of lower layers only, never of a
sibling of its own layer or of a layer above; a lower folder reaches a
higher one through an upcall table (ui/README.md). No file includes a
private header (one beside another folder's sources) of another ui/ folder.
platform/ is the door to the operating system: it includes no other
folder's headers. The sub-folders of platform/ and of ui/kernel/ stand in
one order each (SUBFOLDER_ORDERS): a sub-folder includes headers only of
sub-folders before it, its own and the library's public headers by where
they are implemented: a public header belongs to the sub-folder of the
source of its name (uimsg.h to msg/uimsg.cpp), else to the sub-folder
that defines most of the functions it declares; one that declares nothing
defined there (ids, types) serves them all, and so do the headers SUBFOLDER_DOORS
names. SUBFOLDER_TIES names the designed includes against the order.
Checked in every C and C++ file under ui/ and platform/,
tests, benchmarks, fuzz targets and tools included:
  - "<name>/..." includes, by the folder whose include/<name>/ holds them;
  - other quoted includes ("../x/y.h"), by the file they find beside the
    including file, in its folder or in the folder's tests/.
Usage: scripts/check_ui_layers.py [root]   (exit 1 lists each finding)
"""
import os
import re
import sys

# The folders of ui/ by layer, from the subsystems they hold: the kernel at
# the bottom; resources and the platform back end each need only the
# kernel; the basic components and the styles need those; the text, list,
# menu, container and tree components need the basic components and the
# styles; the public layer needs them all.
LAYERS = {
    "kernel": 0,
    "resources": 1,
    "platform": 1,
    "components": 2,
    "styles": 2,
    "textcomponents": 3,
    "menus": 3,
    "containers": 3,
    "tree": 3,
    "publicapi": 4,
}

# The sub-folders of platform/ and of ui/kernel/ in their one order, lowest
# first: a sub-folder includes headers only of those before it.
#
# platform/: the kernel (handles, waits, threads, time, the environment,
# the registry) stands on the system alone; processes and files stand on
# the kernel; the standard handles on the files' descriptor objects; the
# sockets on the kernel; drawing on the kernel alone; the X11 presenter
# shows what the window manager hands it; the window manager draws with gdi
# (window pictures, window device contexts, frames) and shows through the
# presenter.
#
# ui/kernel/: the message writer, which every part reports through; the
# resource database; attributes, classes and operations kept in it; the
# kernel proper (actions, the loop, the start, managing) working on
# components through them; the upcall tables last.
SUBFOLDER_ORDERS = {
    "platform": ["kernel", "process", "fs", "console", "net", "gdi", "x11", "wm", "theme"],
    "ui/kernel": ["msg", "db", "attr", "krn", "upcalls"],
}
# Public headers that serve every sub-folder of their library, by the
# pattern of their names, each with its reason.
SUBFOLDER_DOORS = {
    "ui/kernel": (re.compile(r"(^|_)upcalls\.h$"),
                  "the upcall tables: every part of the kernel calls up through them; the "
                  "tables' fallback rows in upcalls/ are the kernel proper's own answers"),
}
# The includes against a library's order, each by its file and header with
# the reason: the one designed tie between wm/ and x11/, and the lookups by
# name that hand out functions of later sub-folders.
SUBFOLDER_TIES = {
    ("platform/x11/x11_presenter.cpp", "plat/wm_input.h"):
        "the designed tie: the presenter hands the X server's input to the window manager, "
        "which shows its windows through the presenter",
    ("platform/x11/x11_keys.cpp", "plat/wm_input.h"):
        "the same tie: the presenter's keyboard names the X server's keys by the window "
        "manager's virtual keys",
    ("platform/x11/x11_input_method.cpp", "plat/wm_input.h"):
        "the same tie: a key the input method takes is the window manager's VK_PROCESSKEY",
    ("platform/kernel/module.cpp", "plat/process.h"):
        "GetProcAddress on kernel32.dll hands out the process functions a caller looks up by name",
    ("platform/kernel/module.cpp", "plat/uxtheme.h"):
        "GetProcAddress on uxtheme.dll hands out the theme functions a caller looks up by name",
    ("platform/kernel/registry.cpp", "plat/dir.h"):
        "a remote registry is this machine's only when it names this computer (GetComputerNameW)",
    ("ui/kernel/attr/operations.cpp", "uikernel/actions.h"):
        "a ghost session records the outermost operation only: the operation call asks how deep "
        "in callbacks the action core is",
}
# Folders inside those libraries that are not sub-folders of the library.
SUBFOLDER_OTHERS = {"include", "tests", "bench", "fuzz", "tools"}

# Headers of other folders that platform/ may include, each with its reason.
PLATFORM_EXCEPTIONS = {
    "testkit": "the one test kit every test program links; only platform/'s "
               "tests and benchmarks use it",
}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp|inc)$")
SKIP_DIRS = {".git", "build"}


def public_namespaces(root):
    """Maps each include/<name> directory to the folder that holds it."""
    owners = {}
    for top, dirs, _ in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith(".")]
        if os.path.basename(top) != "include":
            continue
        folder = os.path.relpath(os.path.dirname(top), root)
        for name in dirs:
            owners.setdefault(name, folder)
        dirs[:] = []
    return owners


def ui_folder(path):
    """The ui/ folder a project path lies in, or None."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "ui" else None


def in_platform(path):
    return path == "platform" or path.startswith("platform/")


def resolve(root, path, name, owners):
    """The folder an include reaches (for a public header the one holding
    include/<name>/), whether the header is public and the file found
    beside the including one (None for a namespace include); folder None
    when the header is not the project's."""
    head = name.split("/", 1)[0]
    if "/" in name and head in owners:
        return owners[head], True, None
    folder = folder_of(path)
    here = os.path.dirname(path)
    for base in (here, folder, folder + "/tests"):
        found = os.path.normpath(os.path.join(base, name))
        if os.path.isfile(os.path.join(root, found)):
            return folder_of(found), "/include/" in "/" + found, found
    return None, False, None


def sub_part(path):
    """(library, sub-folder) for a path inside a sub-folder of a library
    with an order, or None (files directly in the library, its public
    headers, tests, benchmarks and tools)."""
    for library in SUBFOLDER_ORDERS:
        depth = library.count("/") + 1
        parts = path.split("/")
        if "/".join(parts[:depth]) == library and len(parts) > depth + 1 and parts[depth] not in SUBFOLDER_OTHERS:
            return library, parts[depth]
    return None


def subfolder_order(path, theirs, kind="a private header of"):
    """What is wrong with a file including a header of (library,
    sub-folder) `theirs` by its library's order, or None."""
    mine = sub_part(path)
    if mine is None or theirs is None or mine[0] != theirs[0] or mine == theirs:
        return None
    library, order = mine[0], SUBFOLDER_ORDERS[mine[0]]
    for part in (mine[1], theirs[1]):
        if part not in order:
            return f"{library}/{part}/ has no place in SUBFOLDER_ORDERS"
    if order.index(theirs[1]) > order.index(mine[1]):
        return (f"{kind} {library}/{theirs[1]}/, which comes after "
                f"{library}/{mine[1]}/ in SUBFOLDER_ORDERS")
    return None


DECLARED = re.compile(r"^[\w:<>*&, ]*?\b(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?(?:noexcept\s*)?;", re.M)


def header_homes(root):
    """(library, public header path) -> the (library, sub-folder) that
    implements it, for the libraries with an order."""
    homes = {}
    for library, order in SUBFOLDER_ORDERS.items():
        base = os.path.join(root, library)
        if not os.path.isdir(base):
            continue
        stems, texts = {}, {}
        for part in order:
            for here, dirs, files in os.walk(os.path.join(base, part)):
                dirs[:] = [d for d in dirs if d not in SUBFOLDER_OTHERS]
                for f in files:
                    if SOURCE.search(f):
                        if f.endswith((".cpp", ".cc", ".c")):
                            stems.setdefault(os.path.splitext(f)[0], part)
                        texts.setdefault(part, []).append(
                            open(os.path.join(here, f), encoding="utf-8", errors="replace").read())
        include = os.path.join(base, "include")
        for here, _, files in os.walk(include):
            for f in files:
                if not SOURCE.search(f):
                    continue
                header = os.path.relpath(os.path.join(here, f), root)
                door = SUBFOLDER_DOORS.get(library)
                if door is not None and door[0].search(f):
                    continue
                stem = os.path.splitext(f)[0]
                if stem in stems:
                    homes[header] = (library, stems[stem])
                    continue
                names = set(DECLARED.findall(open(os.path.join(here, f), encoding="utf-8", errors="replace").read()))
                names -= {"if", "for", "while", "switch", "return", "sizeof", "operator"}
                defined = {}
                for part in order:
                    for n in names:
                        shape = re.compile(r"\b" + re.escape(n) + r"\s*\([^;{}]*\)\s*(?:const\s*)?"
                                           r"(?:noexcept\s*)?(?:override\s*)?\{")
                        if any(shape.search(text) for text in texts.get(part, ())):
                            defined[part] = defined.get(part, 0) + 1
                if defined:  # where most of its functions are defined, the later on a tie
                    best = max(defined.values())
                    homes[header] = (library, [p for p in order if defined.get(p) == best][-1])
    return homes


def folder_of(path):
    """The folder a project path (or a folder holding include/) belongs to
    for the checks: ui/<name>, platform (with all its sub-folders), or the
    path's first component."""
    parts = path.split("/")
    if parts[0] == "ui" and len(parts) > 2:
        return "ui/" + parts[1]
    return parts[0]


def sources(root):
    for top in ("ui", "platform"):
        for here, dirs, files in os.walk(os.path.join(root, top)):
            dirs[:] = sorted(d for d in dirs if d not in SKIP_DIRS and not d.startswith("."))
            for f in sorted(files):
                if SOURCE.search(f):
                    yield os.path.relpath(os.path.join(here, f), root)


def findings(root):
    owners = public_namespaces(root)
    homes = header_homes(root)
    for path in sources(root):
        text = open(os.path.join(root, path), encoding="utf-8", errors="replace").read()
        own = folder_of(path)
        for m in INCLUDE.finditer(text):
            line = text.count("\n", 0, m.start()) + 1
            name = m.group(2)
            if m.group(1) == "<" and name.split("/", 1)[0] not in owners:
                continue
            target, public, found = resolve(root, path, name, owners)
            if target is None:
                continue
            if (path, name) in SUBFOLDER_TIES:
                pass
            elif found is not None and not public:
                wrong = subfolder_order(path, sub_part(found))
                if wrong is not None:
                    yield path, line, f"includes {name}: {wrong}"
                    continue
            elif public and found is None:
                header = os.path.join(target, "include", name)
                wrong = subfolder_order(path, homes.get(header), "a public header implemented in")
                if wrong is not None:
                    yield path, line, f"includes {name}: {wrong}"
                    continue
            if folder_of(target + "/include") == own:
                continue
            if in_platform(path):
                if target in PLATFORM_EXCEPTIONS and re.search(r"/(tests|bench)/", path):
                    continue
                yield path, line, f"includes {name} of {target}/: platform/ includes no other folder's headers"
                continue
            mine, theirs = ui_folder(path), ui_folder(target + "/include")
            if mine is None or theirs is None:
                continue
            if not public:
                yield path, line, f"includes {name}, a private header of {target}/"
            elif theirs not in LAYERS or mine not in LAYERS:
                unknown = theirs if theirs not in LAYERS else mine
                yield path, line, f"includes {name}: ui/{unknown}/ has no layer in LAYERS"
            elif LAYERS[theirs] >= LAYERS[mine]:
                how = "a sibling of" if LAYERS[theirs] == LAYERS[mine] else "a layer above"
                yield path, line, f"includes {name} of {target}/, {how} ui/{mine}/"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    found = list(findings(root))
    for path, line, what in found:
        print(f"{path}:{line}: {what}")
    if found:
        print(f"{len(found)} includes across the toolkit's layers, out of platform/ or against "
              "a library's sub-folder order (see scripts/check_ui_layers.py)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

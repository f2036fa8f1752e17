#!/usr/bin/env python3
"""Checks what the API's shared libraries export against the entry lists:

    shared_exports.py IDL_DIR NM FIRST_LIBRARY SECOND_LIBRARY

The first library defines exactly the entries of the first family, its
version markers, the session check, the connection runtime's calls an
application connects with and the door of the second family's module; the second exactly the second family's entries and its marker.
Each name is printed when missing or when it should not be there; exit
status 1 on any fault.
"""

import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools'))
import pubheader  # noqa: E402


def exported(nm, library):
    out = subprocess.run([nm, '-D', '--defined-only', library], check=True,
                         capture_output=True, text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) != 3:
            continue
        kind, sym = parts[1], parts[2]
        if kind == 'A':  # a version node
            continue
        names.add(re.sub(r'@.*$', '', sym))
    return names


def compare(label, got, want):
    faults = ['%s: %s is missing' % (label, n) for n in sorted(want - got)]
    faults += ['%s: %s is exported but no entry or marker' % (label, n) for n in sorted(got - want)]
    return faults


def main(argv):
    idl_dir, nm, first_lib, second_lib = argv[1:5]
    entries = pubheader.listed(idl_dir)
    first = {n for g, n in entries if g not in pubheader.SECOND_FAMILY}
    second = {n for g, n in entries if g in pubheader.SECOND_FAMILY}
    want_first = (first | set(pubheader.MARKERS_FIRST) | set(pubheader.LOCAL) | set(pubheader.CONNECTION) |
                  {pubheader.DOOR, pubheader.VERSION_QUERY})
    want_second = second | {pubheader.MARKER_SECOND}
    faults = compare(os.path.basename(first_lib), exported(nm, first_lib), want_first)
    faults += compare(os.path.basename(second_lib), exported(nm, second_lib), want_second)
    print('first library: %d entries; second family module: %d entries' % (len(first), len(second)))
    for f in faults:
        print('fault: ' + f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

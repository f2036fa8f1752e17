#!/usr/bin/env python3
"""Checks the API's built libraries against the entry lists:

    exports.py IDL_DIR NM [--headers=H1,H2,...] LIBRARY...

reads the functions the libraries define with nm and finds: no function of
C linkage bearing an API name (names.idl) or an entry's name that the lists
(entries.idl) do not hold; every listed entry whose stub (<name>_clnt) the
libraries define is defined itself, with C linkage; every other listed
entry is defined too (a stub row without its entry, a stub without its
entry and an entry missing altogether are told apart), so that the names
defined are the lists' exactly; the session check and the version markers
are defined; with the public headers given, every listed entry defined is
declared by them. Prints the figures per group (entries defined, listed);
exit status 1 on any fault.
"""

import collections
import os
import re
import subprocess
import sys

import stubtable

MARKERS = ['i_am_332012120_000', 'i_am_332013030_000', 'i_am_332013180_000', 'dont_ever_call_me_000',
           'dont_ever_call_me_l03_000', 'dont_ever_call_me_l01_000', 'dont_ever_call_me_k03_000']
LOCAL = ['zel_async_session_check']


def table(path):
    with open(path, encoding='utf-8') as fh:
        return [ln.rstrip('\n').split('\t') for ln in fh if ln.strip() and not ln.startswith('#')]


def defined(nm, libraries):
    """(C names, C++ function names) of the text symbols the libraries define."""
    out = subprocess.run([nm, '--defined-only', '-g', '-C'] + libraries, check=True,
                         capture_output=True, text=True).stdout
    c_names, cpp_names = set(), set()
    for line in out.splitlines():
        m = re.match(r'^[0-9a-f]+ [TW] (.+)$', line)
        if not m:
            continue
        sym = m.group(1)
        if '(' in sym:
            cpp_names.add(sym[:sym.index('(')].split('::')[-1])
        else:
            c_names.add(sym)
    return c_names, cpp_names


def row_names(idl_dir):
    """The functions of the stub rows: each must have its stub and its entry."""
    rows, errors = stubtable.read_rows(idl_dir)
    if errors:
        raise SystemExit('\n'.join(errors))
    return {r.name for r in rows}


def declared(headers):
    """The functions the public headers declare (comments left out)."""
    names = set()
    for path in headers:
        with open(path, encoding='utf-8') as fh:
            names.update(re.findall(r'\b(\w+)\(', re.sub(r'//[^\n]*', '', fh.read())))
    return names


def check(idl_dir, c_names, cpp_names, public=None):
    entries = table(os.path.join(idl_dir, 'entries.idl'))
    rows = row_names(idl_dir)
    listed = {cols[2]: int(cols[0]) for cols in entries}
    api_names = {cols[1].rstrip() for cols in table(os.path.join(idl_dir, 'names.idl'))}
    stubs = {n[:-5] for n in c_names | cpp_names if n.endswith('_clnt')}
    faults = []
    for name in sorted(c_names & (api_names | set(listed))):
        if name not in listed:
            faults.append('%s is exported but is no listed entry' % name)
    figures = collections.Counter()
    for cols in entries:
        g, number, name = int(cols[0]), cols[1], cols[2]
        figures[g, 'listed'] += 1
        if name in c_names:
            figures[g, 'defined'] += 1
            if public is not None and name not in public:
                faults.append('%s is defined but no public header declares it' % name)
        elif name in cpp_names:
            faults.append('%s is defined without C linkage' % name)
        elif name in stubs:
            faults.append('%s has a stub but no entry' % name)
        elif name in rows:
            faults.append('%s has a stub row but no entry' % name)
        else:
            faults.append('%s is not defined' % name)
    for name in MARKERS + LOCAL:
        if name not in c_names:
            faults.append('%s is not defined' % name)
    return faults, figures


def main(argv):
    if len(argv) < 4:
        sys.stderr.write(__doc__)
        return 2
    idl_dir, nm, libraries = argv[1], argv[2], argv[3:]
    public = None
    if libraries and libraries[0].startswith('--headers='):
        public = declared(libraries[0].split('=', 1)[1].split(','))
        libraries = libraries[1:]
    c_names, cpp_names = defined(nm, libraries)
    faults, figures = check(idl_dir, c_names, cpp_names, public)
    for g in sorted({g for g, _ in figures}):
        print('group %d: %d entries defined of %d listed' % (g, figures[g, 'defined'], figures[g, 'listed']))
    print('all: %d entries defined of %d listed' % (
        sum(v for (g, k), v in figures.items() if k == 'defined'),
        sum(v for (g, k), v in figures.items() if k == 'listed')))
    for f in faults:
        print('fault: ' + f)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

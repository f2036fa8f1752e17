#!/usr/bin/env python3
"""Writes the client stub rows (api/idl/stubs-*.idl) as the compact
descriptors the stub engine runs:

    stubtable.py IDL_DIR API_DIR OUT_DIR

writes zel_stub_table.inc (the descriptors), zel_stub_clnt.h and
zel_stub_clnt.cpp (each stub <Name>_clnt: one line handing the addresses
of its parameters to the engine) and zel_stub_entries.cpp (the public
entries of the listed ones) into OUT_DIR.

One line per row: {number, name, arguments, checks, outputs, fail, status,
zero, flags, order, msgfile}. An argument is three characters and a size:
direction (i in, o out, p out?, x io, y io?, c clr), kind (I word, D double,
M item, W/C wide or char text field, S/T wide or char text out to the
terminator, B block, Z data that is not sent, Y data sent as 0, P a pointer
the marshalling follows (reference, array, string of any length), R the
word a pointer points to, F a function registered for the call, G one
registered for good, K a word of its persistent entry) and form (- plain,
? may be null, * kept short by the caller; w or c: a wide or char string
of any length), then the size in characters or bytes. Q is a wide text the
stub copies into a buffer of its own that the member points to (null: a
null member), V the application data sent as a word, O a block that may be
null: an absence flag (1 for null) travels before it and the block only
when given, U a record passed by value (the stub takes the API's type). The
last member names the parameter whose value is the plot-driver context
during the call (plot:<k>), or 0. Direction e is an
extensible array the reply's elements are appended to, r
an array whose current pointer travels in its result field and comes back. A
row holding a kind the engine does not run is written with ZEL_STUB_HAND
and no arguments: its stub is written by hand or not yet built.
"""

import glob
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import stubrows  # noqa: E402

DIRS = {('in', False): 'i', ('out', False): 'o', ('out', True): 'p',
        ('io', False): 'x', ('io', True): 'y', ('clr', False): 'c', ('ext', False): 'e',
        ('pre', False): 'r'}
NOTE_FLAGS = {'block': 'ZEL_STUB_BLOCK', 'if-ok': 'ZEL_STUB_IF_OK', 'proc': 'ZEL_STUB_PROC',
              'rel': 'ZEL_STUB_REL', 'null:0': 'ZEL_STUB_NULL0', 'keptres': 'ZEL_STUB_KEPT',
              'carried': 'ZEL_STUB_CARRIED'}
# Notes whose work the engine does not do yet.
NOT_RUN = {'see below'}
# free:<s>: the array of parameter 1 freed after a carried call; a failed
# free gives the session's status (status) or -1.
FREES = {'status': 1, '-1': 2}
# Rows told in full whose bodies say no more than their rows: a checked
# polyline draw, a visit that keeps its registrations, arrays the reply
# appends to (an io array of a result field is an extensible one).
TOLD_BY_ROW = {1225, 1809, 1850, 2164}
# Kinds that hand the marshalling a pointer.
POINTERS = {'ref', 'arr', 'arr2', 'ptrs', 'dynptrs', 'extdata', 'wdyn', 'cdyn'}


# Stubs of the session hand-off that generate.py writes and checks end to end.
HANDOFF = {1046, 1180, 1447, 1462, 2285, 2763, 2796, 3664}
# Parameter types of the stubs: (kind, output) -> C type.
IN_TYPES = {'I': 'int32_t', 'D': 'double', 'M': 'const ZelModelitem*', 'W': 'const char16_t*',
            'C': 'const char*', 'B': 'const void*', 'Z': 'void*', 'Y': 'void*', 'P': 'const void*',
            'Pw': 'const char16_t*', 'Pc': 'const char*', 'R': 'int32_t*', 'F': 'void*',
            'G': 'void*', 'K': 'void*', 'Q': 'const char16_t*', 'V': 'void*', 'O': 'const void*',
            'U': None}
OUT_TYPES = {'I': 'int32_t*', 'D': 'double*', 'M': 'ZelModelitem*', 'W': 'char16_t*',
             'C': 'char*', 'S': 'char16_t*', 'T': 'char*', 'B': 'void*', 'P': 'void*'}


class NotRun(Exception):
    pass


# Records passed by value or copied out whole: the API's C type and its bytes.
VALUE_BYTES = {'ZelModelitem': 12, 'ZelTKUIPoint': 8, 'ZelTKUIRect': 16, 'ZelTKUIArc': 32,
               'ZelPipingSpecParams': 324, 'ZelTKUISize': 8, 'ZelXsec': 68}


def value_type(a):
    e = a['e']
    name = 'ZelModelitem' if e['k'] == 'item' else e['r'][4:]
    if name not in VALUE_BYTES:
        raise NotRun(a['text'])
    return name


def arg_code(a, told=False):
    d = DIRS.get((a['dir'], a['null']))
    if told and d == 'x' and a['k'] == 'arr':
        d = 'e'
    if d is None:
        raise NotRun(a['text'])
    k = a['k']
    if k == 'value' and a.get('single') and d == 'i':
        # a pointer-sized word: into its member unchanged, the record's routine reads it
        return 'iP-8'
    if k in POINTERS and d in ('i', 'o', 'p', 'e', 'r') and (d not in 'er' or k == 'arr'):
        form = {'wdyn': 'w', 'cdyn': 'c'}.get(k, '-')
        return d + 'P' + form + '8'
    if d == 'e':
        raise NotRun(a['text'])
    if d == 'i' and k in ('rec1', 'fn', 'fn*', 'keep', 'data0', 'dataw'):
        return {'rec1': 'iR-4', 'fn': 'iF-4', 'fn*': 'iG-4', 'keep': 'iK-0', 'data0': 'iY-4',
                'dataw': 'iV-4'}[k]
    if d == 'i' and k == 'w' and a.get('form') == '^':
        return 'iQ-' + str(a['n'])
    if k in ('int', 'handle'):
        return d + 'I-4'
    if k == 'double':
        return d + 'D-8'
    if k == 'item':
        return d + 'M-12'
    if k == 'data' and d == 'i':
        return 'iZ-0'
    if k in ('w', 'c'):
        if a.get('n') is None:
            if d not in ('o', 'p'):
                raise NotRun(a['text'])
            return d + ('S' if k == 'w' else 'T') + '-0'
        form = a.get('form') or '-'
        return d + k.upper() + form + str(a['n'])
    if k == 'val' and d == 'i':
        return 'iU-%d' % VALUE_BYTES[value_type(a)]
    if k == 'named' and d in ('o', 'p'):
        # a record whose API type is not sized here is copied as its member's type
        return d + 'B-%d' % VALUE_BYTES.get(a['r'][4:], 0)
    if k == 'opt' and d == 'i':
        e = a['e']
        return 'iO-' + str(e['n'] if e['k'] == 'blk' else 4 * e['n'])
    if k == 'blk':
        return d + 'B-' + str(a['n'])
    if k == 'rec':
        return d + 'B-' + str(4 * a['n'])
    raise NotRun(a['text'])


def row_line(r):
    try:
        for key in r.notes:
            # a kept result record is all its told stub does beyond its row
            if key == 'see below' and ('keptres' in r.notes or r.number in TOLD_BY_ROW):
                continue
            if key in NOT_RUN:
                raise NotRun(key)
        args = ' '.join(arg_code(a, r.number in TOLD_BY_ROW) for a in r.args)
        checks = []
        for pos, test, code in r.checks:
            if pos == 'below':
                raise NotRun('see below')
            if test == 'late':
                checks.append('n%d:%d' % (pos, code))
            elif test.startswith('&'):
                checks.append('B%d:%s:%d' % (pos, test[1:], code))
            elif test == 'null':
                # an extensible array given by address: also the array it holds
                ext = 1 <= pos <= len(r.args) and r.args[pos - 1]['dir'] == 'ext'
                checks.append('%s%d:%d' % ('A' if ext else 'N', pos, code))
            elif test == 'empty':
                checks.append('E%d:%d' % (pos, code))
            elif test == 'tail':
                checks.append('T%d:%d' % (pos, code))
            else:
                checks.append('%s%d:%d:%d' % ('L' if test[0] == '<' else 'G', pos,
                                              int(test[1:]), code))
        flags = [f for n, f in NOTE_FLAGS.items() if n in r.notes]
        # clear:<n>: the word parameter n points to is set to 0 after a status of 0
        clear = r.notes.get('clear')
        if clear is not None:
            if not 1 <= clear <= len(r.args) or r.args[clear - 1]['k'] != 'rec1':
                raise NotRun('clear')
            flags.append('ZEL_STUB_CLEAR')
        flags = flags or ['0']
        free = r.notes.get('free')
        if free is not None and (free not in FREES or not r.args or r.args[0]['k'] != 'arr'):
            raise NotRun('free')
    except NotRun:
        return '    {%d, "%s", "", "", "", -11, 0, -1, ZEL_STUB_HAND, "", 0, 0, 0},' % (r.number, r.name)
    return '    {%d, "%s", "%s", "%s", "%s", %d, %d, %d, %s, "%s", %d, %d, %d},' % (
        r.number, r.name, args, ' '.join(checks), ','.join(str(p) for p in r.outputs),
        r.notes.get('fail', -11), r.notes.get('status', 0), r.notes.get('zero', -1),
        ' | '.join(flags), ','.join(str(p) for p in r.notes.get('order', [])),
        r.notes.get('msgfile', 0), FREES.get(free, 0), r.notes.get('plot', 0))


def read_rows(idl_dir):
    rows, errors = [], []
    for path in sorted(glob.glob(os.path.join(idl_dir, 'stubs-*.idl'))):
        got, bad = stubrows.parse_table(path, os.path.basename(path)[:-4])
        rows += got
        errors += bad
    rows.sort(key=lambda r: r.number)
    return rows, errors


def hand_clnt(api_dir):
    """Stubs a header of the client already declares (written by hand)."""
    names = set()
    for path in glob.glob(os.path.join(api_dir, 'include', '*', 'zel_*.h')) + \
            glob.glob(os.path.join(api_dir, '*', 'include', '*', 'zel_*.h')):
        with open(path, encoding='utf-8') as fh:
            text = fh.read()
        names.update(re.findall(r'\b(\w+)_clnt\(', text))
        # the message lookup is a stub of other stubs, named without the suffix
        names.update(re.findall(r'\bint (msg_\w+)\(', text))
    return names


def engine_stubs(idl_dir, api_dir):
    """(row, parameter codes) of every stub the engine runs and this tool writes."""
    rows, _ = read_rows(idl_dir)
    hand = hand_clnt(api_dir)
    out, seen = [], set()
    for r in rows:
        if r.number in HANDOFF or r.name in hand or r.name in seen:
            continue
        line = row_line(r)
        if 'ZEL_STUB_HAND' in line:
            continue
        seen.add(r.name)
        out.append((r, [arg_code(a, r.number in TOLD_BY_ROW) for a in r.args]))
    return out


def clnt_text(row, codes):
    params = []
    for i, c in enumerate(codes, 1):
        kind = c[1] + c[2] if c[1] == 'P' and c[2] != '-' else c[1]
        t = IN_TYPES[kind] if c[0] == 'i' else OUT_TYPES[c[1]]
        if kind == 'U':
            t = value_type(row.args[i - 1])
        params.append('%s p%d' % (t, i))
    addrs = ', '.join('&p%d' % i for i in range(1, len(codes) + 1))
    proto = 'int %s_clnt(%s)' % (row.name, ', '.join(params) or 'void')
    body = '%s { void* const a[] = {%s}; return zel_stub_call(%d, a); }' % (
        proto, addrs or 'nullptr', row.number)
    return proto, body


def write(path, lines):
    text = '\n'.join(lines) + '\n'
    if not os.path.exists(path) or open(path, encoding='utf-8').read() != text:
        with open(path, 'w', encoding='utf-8') as fh:
            fh.write(text)


def listed_names(idl_dir):
    """The names of the public entries (entries.idl)."""
    with open(os.path.join(idl_dir, 'entries.idl'), encoding='utf-8') as fh:
        return {ln.rstrip('\n').split('\t')[2] for ln in fh if ln.strip() and not ln.startswith('#')}


def entries_text(stubs, listed):
    """The public entries of the listed functions whose stubs the engine runs:
    each hands its arguments to its stub unchanged."""
    lines = ['// Generated by api/tools/stubtable.py from api/idl: do not edit.',
             '#include "zel_stub_clnt.h"', '#include "zelapi/zel_api.h"', '', 'extern "C" {', '']
    for proto, _ in stubs:
        name = proto[4:proto.index('_clnt(')]
        if name not in listed:
            continue
        inner = proto[proto.index('(') + 1:proto.rindex(')')]
        count = 0 if inner in ('', 'void') else inner.count(',') + 1
        lines.append('%s { return %s_clnt(%s); }' % (
            proto.replace('_clnt(', '(', 1), name, ', '.join('p%d' % i for i in range(1, count + 1))))
    return lines + ['', '}  // extern "C"']


def main(argv):
    idl_dir, api_dir, out_dir = argv[1:4]
    rows, errors = read_rows(idl_dir)
    if errors:
        sys.stderr.write('\n'.join(errors) + '\n')
        return 1
    head = '// Generated by api/tools/stubtable.py from api/idl: do not edit.'
    write(os.path.join(out_dir, 'zel_stub_table.inc'), [head] + [row_line(r) for r in rows])
    stubs = [clnt_text(r, c) for r, c in engine_stubs(idl_dir, api_dir)]
    write(os.path.join(out_dir, 'zel_stub_clnt.h'),
          [head, '// The client stubs the stub engine runs from their rows.', '#pragma once', '',
           '#include <cstdint>', '', '#include "zel_gen_records.h"', '#include "zelmarshal/zel_xdr.h"', ''] +
          ['%s;' % p for p, _ in stubs])
    write(os.path.join(out_dir, 'zel_stub_clnt.cpp'),
          [head, '#include "zel_stub_clnt.h"', '#include "zelstubs/zel_stub_engine.h"', ''] +
          [b for _, b in stubs])
    write(os.path.join(out_dir, 'zel_stub_entries.cpp'), entries_text(stubs, listed_names(idl_dir)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

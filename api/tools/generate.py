#!/usr/bin/env python3
"""Emits the generated API records from the interface table.

    generate.py IDL_DIR API_DIR OUT_DIR [--ranges=a-b,c-d] [--files N]

API_DIR is the api folder: its public headers are include/*/zel_*.h and
<folder>/include/*/zel_*.h, included as "<prefix>/zel_x.h".

For every argument and result record of the generated families (gen1, gen2)
and for the shared routines of shared.idl it writes, into OUT_DIR:

  zel_gen_records.h      one C++ struct per record (members in declared
                         order) and the prototypes of its routine
                         xdr_<Name>_in / xdr_<Name>_out;
  zel_gen_records_K.cpp  N files (K from 0) sharing the records: a constant list of
                         field descriptors per record and the thin named
                         wrappers that hand it to the record interpreter;
  zel_gen_rows.cpp       the table of generated rows (number, direction,
                         routine, record size) the checks walk;
  zel_gen_stubs.h        the client stubs <Name>_clnt and the public entries
                         (C linkage) of the functions whose records are all
                         generated or shared;
  zel_gen_stubs_K.cpp    the stubs and entries, some 400 to a file.

Routines the marshalling core already declares (its shared records and the
records of the session hand-off written by hand) are called, never emitted
again.  A record holding a form the interpreter does not run is left out and
counted on stderr.  Only the given ranges of function numbers are emitted
(all by default).
"""

import glob
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import idl  # noqa: E402
import oracle  # noqa: E402
import stubrows  # noqa: E402

TABLE_RE = re.compile(r'^(gen1|gen2|older)-(\d{4})-(\d{4})\.idl$')
PROTO_RE = re.compile(r'^int (xdr_\w+)\(XDR\* \w+, ([\w:]+)(\*|\* const|\(\*)?\s*(\(\*\))?\s*(\w+)'
                      r'(\)\[\d+\])?\);')
STRUCT_RE = re.compile(r'^struct (\w+) \{')
MEMBER_RE = re.compile(r'^  ((?:unsigned )?\w+)(\*{0,2}) (\w+)((?:\[\d+\])*);')

# Words of four bytes: record member type, field op, element routine.
WORD4 = {
    'int': ('int32_t', 'INT', 'zel_xdr_int'), 'long': ('int32_t', 'INT', 'zel_xdr_int'),
    'enum': ('int32_t', 'ENUM', 'zel_xdr_enum'),
    'status': ('int32_t', 'ENUM', 'zel_xdr_enum'),
    'bool': ('int32_t', 'BOOL', 'zel_xdr_bool'),
    'uint': ('uint32_t', 'UINT', 'zel_xdr_u_int'), 'ulong': ('uint32_t', 'UINT', 'zel_xdr_u_int'),
    'handle': ('uint32_t', 'HANDLE', 'zel_xdr_elem_handle'),
    'short': ('int16_t', 'SHORT', 'zel_xdr_short'),
    'ushort': ('uint16_t', 'USHORT', 'zel_xdr_u_short'),
    'char': ('char', 'CHAR', 'zel_xdr_char'),
    'uchar': ('unsigned char', 'UCHAR', 'zel_xdr_u_char'),
    'float': ('float', 'FLOAT', 'zel_xdr_float'),
    'double': ('double', 'DOUBLE', 'zel_xdr_double'),
}
# Other words: (base type, dims, op, n, element routine or None).
WORDS = {
    'item': ('ZelModelitem', '', 'ITEM', 0, 'zel_xdr_elem_item'),
    'compath': ('ZelAsmcomppath', '', 'COMPATH', 0, 'zel_xdr_elem_compath'),
    'pnt3': ('double', '[3]', 'DOUBLES', 3, 'zel_xdr_elem_pnt3'),
    'uv': ('double', '[2]', 'DOUBLES', 2, 'zel_xdr_elem_uv'),
    'matrix': ('double', '[4][4]', 'DOUBLES', 16, 'zel_xdr_elem_matrix'),
    'name': ('char16_t', '[32]', 'WCHAR_BUF', 32, 'zel_xdr_elem_name'),
    'path': ('char16_t', '[260]', 'PATH', 260, 'zel_xdr_elem_path'),
    'wtext': ('char16_t', '[260]', 'WTEXT', 260, 'zel_xdr_elem_path_text'),
    'wstr': ('char16_t*', '', 'WSTR', 0, 'zel_xdr_elem_wstr'),
    'cstr': ('char*', '', 'CSTR', 0, 'zel_xdr_elem_cstr'),
}
SIZED_OPS = {'wchar': 'WCHAR_BUF', 'path': 'PATH', 'wtext': 'WTEXT', 'charbuf': 'CHARBUF',
             'text': 'TEXT'}
SIZED_ELEMENTS = {('wchar', 32): 'zel_xdr_elem_name', ('wtext', 32): 'zel_xdr_elem_text32',
                  ('wtext', 260): 'zel_xdr_elem_path_text', ('path', 260): 'zel_xdr_elem_path',
                  ('path', 81): 'zel_xdr_elem_path81', ('wtext', 40): 'zel_xdr_elem_text40',
                  ('wtext', 180): 'zel_xdr_elem_text180', ('wtext', 216): 'zel_xdr_elem_text216',
                  ('charbuf', 32): 'zel_xdr_elem_charbuf32', ('charbuf', 81): 'zel_xdr_elem_charbuf81'}
SEQUENCES = {'array': 'ARRAY', 'tagged': 'TAGGED', 'tagged+': 'TAGGED_EXTEND',
             'counted': 'COUNTED', 'growable': 'GROWABLE'}
# Headers of the marshalling core besides its zel_xdr*.h.
CORE_HEADERS = {'zel_handoff_records.h', 'zel_callback_records.h'}
# Routines on a text pointer (char**) that a record may name as a field.
TEXT_POINTER_ROUTINES = {'xdr_ZelCmdString', 'xdr_char_str_any'}
# Storage styles of the older records' sequences (zel_run_style).
RUN_STYLES = {None: 103, 'block': 0, 'xar1': 1, 'xar5': 5, 'xar10': 10, 'strlist': 100,
              'sentinel_m1': 101, 'sentinel_empty': 102}
# ---- forms added for the records of functions 542 to 1942
# Routines that take (type=k, size=k) from other fields: field op.
ROUTINES_WITH_ARGUMENTS = {'xdr_ZelExtdataOpaque': 'EXTDATA'}
# Tables of the record a vector counted by a field fills, by element word:
# the identifiers of a component path.
COUNTED_VECTOR_CAPACITY = {'int': 25}


class Unwritten(Exception):
    """A row written by hand whose routine the marshalling core does not declare yet."""


CMP = {'>': 'GT', '>=': 'GE', '<': 'LT', '<=': 'LE', '=': 'EQ', '!=': 'NE'}


class Skip(Exception):
    """A record holding something the interpreter does not run."""


def api_headers(api_dir):
    """The public headers of the API and of its folders, by file name."""
    paths = glob.glob(os.path.join(api_dir, 'include', '*', 'zel_*.h')) + \
        glob.glob(os.path.join(api_dir, '*', 'include', '*', 'zel_*.h'))
    return sorted(paths, key=os.path.basename)


def include_name(path):
    """How a header is included: its prefix folder and its name."""
    return '%s/%s' % (os.path.basename(os.path.dirname(path)), os.path.basename(path))


class CoreRoutines:
    """Routines and record types the marshalling core's headers declare."""

    def __init__(self, api_dir):
        self.routines = {}   # name -> (pointee type, header)
        self.structs = set()
        self.members = {}    # struct -> [(member, Ctype)] when every member is plain
        self.headers = []
        for path in api_headers(api_dir):
            base = os.path.basename(path)
            if base not in CORE_HEADERS and not base.startswith('zel_xdr'):
                continue
            found = False
            with open(path, encoding='utf-8') as fh:
                current = None
                for line in fh:
                    m = STRUCT_RE.match(line)
                    if m:
                        self.structs.add(m.group(1))
                        current = self.members.setdefault(m.group(1), [])
                        continue
                    if current is not None:
                        if line.startswith('};'):
                            current = None
                            continue
                        m = MEMBER_RE.match(line)
                        if m and m.group(2) == '**' and m.group(1) == 'char' and not m.group(4):
                            # a block of narrow texts: a pointer to text pointers
                            current.append((m.group(3), Ctype('char*', '', True)))
                        elif m and m.group(2) != '**':
                            current.append((m.group(3), Ctype(m.group(1), m.group(4) or '',
                                                              bool(m.group(2)))))
                        elif line.strip() and not line.strip().startswith('//'):
                            current.append(('?', None))
                    m = re.match(r'^int (xdr_\w+)\(XDR\* \w+, (.*)\);', line)
                    if m:
                        found = True
                        self.routines[m.group(1)] = m.group(2).strip()
            if found:
                self.headers.append(include_name(path))

    def pointee(self, name):
        """The record type a core routine takes (None: not a plain record routine)."""
        arg = self.routines.get(name)
        if arg is None:
            return None
        m = re.match(r'^(?:const )?([\w:]+(?: \w+)?)\* \w+$', arg)
        if m:
            return m.group(1)
        if re.match(r'^void\* \w+$', arg):
            return 'void'
        m = re.match(r'^([\w:]+) \(\*\w+\)(\[\d+\])$', arg)
        if m:
            return m.group(1) + m.group(2)
        m = re.match(r'^(char)\*\* \w+$', arg)
        if m and name in TEXT_POINTER_ROUTINES:
            return m.group(1) + '*'
        return None


def row_extent(rec, n):
    """Rows of n scalars a shared record's fields fill (None: not whole rows)."""
    total = 0
    for f in rec['fields']:
        one = scalar_extent({'fields': [f]})
        if one is None:
            return None
        total += one
    return total // n if total % n == 0 else None


def scalar_extent(rec):
    """Elements of a shared record laid out as a run of one scalar: (count)."""
    fields = rec['fields']
    if len(fields) == 1:
        f = fields[0]
        if f['k'] == 'sized':
            return f['n']
        if f['k'] == 'prim' and f['t'] in ('path', 'wtext'):
            return 260
        if f['k'] == 'prim' and f['t'] == 'name':
            return 32
        if f['k'] == 'prim' and f['t'] == 'pnt3':
            return 3
        if f['k'] == 'form' and f['f'] == 'vector' and 'size' in f:
            return f['size']
        if f['k'] == 'gate':
            a = scalar_extent({'fields': f['a']})
            b = scalar_extent({'fields': f['b'] or []}) if f['b'] else a
            if a is not None and a == b:
                return a
        # one word falls through to the run of words below
        if not (f['k'] == 'prim' and f['t'] in WORD4):
            return None
    words = set()
    count = 0
    for f in fields:
        if f['k'] == 'prim' and f['t'] in WORD4:
            words.add(WORD4[f['t']][0])
            count += 1
        elif f['k'] == 'prim' and f['t'] == 'pnt3':
            words.add('double')
            count += 3
        elif f['k'] == 'form' and f['f'] == 'vector' and 'size' in f and \
                f['el']['k'] == 'prim' and f['el']['t'] in WORD4:
            words.add(WORD4[f['el']['t']][0])
            count += f['size']
        else:
            return None
    return count if len(words) == 1 else None


class Ctype:
    """A member type: base and array suffix, or a pointer to such (ptr)."""

    def __init__(self, base, dims='', ptr=False):
        self.base, self.dims, self.ptr = base, dims, ptr

    def decl(self, name):
        if self.ptr:
            return self.pointee().pointer(name)
        return '%s %s%s' % (self.base, name, self.dims)

    def pointee(self):
        return Ctype(self.base, self.dims)

    def pointer(self, name):
        if self.dims:
            return '%s (*%s)%s' % (self.base, name, self.dims)
        return '%s* %s' % (self.base, name)

    def to(self):
        """A pointer to this type."""
        return Ctype(self.base, self.dims, True)

    def spelled(self):
        if self.ptr:
            return self.pointee().pointer('').replace(' ()', '(*)').replace('* ', '*')
        return self.base + self.dims

    def __eq__(self, other):
        return (self.base, self.dims, self.ptr) == (other.base, other.dims, other.ptr)


# Core routines on a single scalar (one wide unit in four chars): as an
# element or a field they hold exactly one value.
ONE_VALUE = {'xdr_wchar16_vector'}


class Generator:
    def __init__(self, core):
        self.core = core
        self.adapters = {}    # routine -> (adapter name, pointee)
        self.shared = {}      # shared routine emitted here -> struct name
        self.records = []     # emitted records
        self.skipped = {}
        self.unwritten = {}   # rows to be written by hand, not written yet -> number
        self.left_out = []
        self.emitted = set()
        self.rows = []        # (number, name, argument cell, result cell) in range
        self.stub_skipped = {}
        self._by_routine = None
        self.stub_files = 1
        self.where = ''
        self.older_sides = []  # (number, result, routine, pointee) of the older tables
        self.single_handle = []  # (number, result) of the one-handle rows

    def by_routine(self):
        """The emitted records by routine name (built once, after collecting)."""
        if self._by_routine is None or len(self._by_routine) != len(self.records):
            self._by_routine = {r.routine: r for r in self.records}
        return self._by_routine

    # ------------------------------------------------------------ named routines
    def named(self, r):
        """(member type, element routine) of a named routine."""
        r = ROUTINE_SPELLINGS.get(r, r)
        if r in self.shared:
            return Ctype(self.shared[r]), r
        if r not in self.core.routines and r[4:] not in self.core.structs and \
                r in oracle.SHARED and oracle.SHARED[r]['k'] == 'rec':
            # a record of the table's notation that no source declares: made here
            self.records.append(self.record(r[4:], r, oracle.SHARED[r], None, 'S', 'shared.idl'))
            self.shared[r] = r[4:]
            return Ctype(r[4:]), r
        pointee = self.core.pointee(r)
        if pointee is None:
            # the interface table and the core's headers may spell one routine
            # with a different case (xdr_ZelSimprepdata, xdr_ZelSimprepData)
            same = [c for c in self.core.routines if c.lower() == r.lower()]
            if len(same) == 1:
                r = same[0]
                pointee = self.core.pointee(r)
        if pointee is None or pointee == 'void':
            raise Skip('routine %s' % r)
        m = re.match(r'^(\w+)\[(\d+)\]$', pointee)
        if m:
            # a routine on rows of n scalars: as many rows as the record holds
            rec = oracle.SHARED.get(oracle.spelled(r))
            rows = row_extent(rec, int(m.group(2))) if rec is not None and \
                rec['k'] == 'rec' else None
            ctype = Ctype(m.group(1), '[%d]' % int(m.group(2)) if rows in (None, 1)
                          else '[%d][%s]' % (rows, m.group(2)))
        elif r in ONE_VALUE:
            ctype = Ctype(pointee)
        elif pointee in ('double', 'int32_t', 'uint32_t', 'char16_t', 'char'):
            rec = oracle.SHARED.get(r)
            extent = scalar_extent(rec) if rec is not None and rec['k'] == 'rec' else None
            if extent is None:
                raise Skip('extent of %s' % r)
            ctype = Ctype(pointee, '[%d]' % extent)
        elif pointee.endswith('*'):
            ctype = Ctype(pointee)
        else:
            ctype = Ctype(pointee)
        if r not in self.adapters:
            self.adapters[r] = ('zelgen_call_%s' % r[4:], pointee)
        return ctype, self.adapters[r][0]

    # ------------------------------------------------------------ one field
    def nested(self, f, owner):
        """A nested record {a, b}: a record routine of its own, named after
        the record holding it."""
        if owner is None:
            raise Skip('nested record outside a record')
        owner.nested += 1
        struct = '%s_%d' % (owner.struct, owner.nested)
        sub = {'k': 'rec', 'fields': f['fields'], 'order': None, 'marks': []}
        r = self.record(struct, 'xdr_' + struct, sub, None, 'N', owner.where)
        self.records.append(r)
        return Ctype(struct), r.routine

    def element(self, f, owner=None):
        """(member type, element routine) of an array's element."""
        k = f['k']
        if k == 'rec':
            return self.nested(f, owner)
        if k == 'prim' and f['t'] == 'string':
            return Ctype('char*'), 'zel_xdr_elem_string'
        if k == 'sized' and f['t'] == 'wchar' and f['n'] == 80:
            return Ctype('char16_t', '[80]'), 'zel_xdr_elem_wchar80'
        if k == 'form' and f['f'] == 'vector' and f['el'].get('f') == 'vector' and \
                f['el']['el'] == {'k': 'prim', 't': 'double'} and \
                f['el'].get('size', 0) * f.get('size', 0) in (4, 6):
            rows, cols = f['size'], f['el']['size']
            return Ctype('double', '[%d][%d]' % (rows, cols)), 'zel_xdr_elem_doubles%d' % (
                rows * cols)
        if k == 'form' and f['f'] == 'vector' and f.get('size') in (2, 3) and \
                f['el'] == {'k': 'prim', 't': 'double'}:
            return Ctype('double', '[%d]' % f['size']), {2: 'zel_xdr_elem_uv',
                                                          3: 'zel_xdr_elem_pnt3'}[f['size']]
        if k == 'form' and f['f'] == 'vector' and 'size' in f and \
                f['el'].get('k') == 'prim' and f['el']['t'] in WORD4:
            # a fixed run of words as an element: a nested record of one field
            return self.nested({'fields': [f]}, owner)
        if k == 'prim':
            if f['t'] in WORD4:
                base, _, proc = WORD4[f['t']]
                return Ctype(base), proc
            if f['t'] in WORDS:
                base, dims, _, _, proc = WORDS[f['t']]
                if proc is None:
                    raise Skip('element %s' % f['t'])
                return Ctype(base, dims), proc
        if k == 'sized' and (f['t'], f['n']) in SIZED_ELEMENTS:
            base = 'char' if f['t'] == 'charbuf' else 'char16_t'
            return Ctype(base, '[%d]' % f['n']), SIZED_ELEMENTS[(f['t'], f['n'])]
        if k == 'named':
            if set(f) - {'k', 'r', 'tr'}:
                raise Skip('routine arguments')
            return self.named(f['r'])
        raise Skip('element %s' % idl.fmt_field(f))

    def field(self, f, rec, pos):
        """Descriptor entry and member type of a field at travel position pos."""
        k = f['k']
        if k == 'prim':
            t = f['t']
            if t in WORD4:
                base, op, _ = WORD4[t]
                return dict(op=op), Ctype(base)
            if t in WORDS:
                base, dims, op, n, _ = WORDS[t]
                return dict(op=op, n=n), Ctype(base, dims)
            if t == 'string':
                return dict(op='STRING', n=-1), Ctype('char*')
            if t == 'bytes':
                return dict(op='BYTES', own_count=True), ('count', Ctype('char'))
            raise Skip('word %s' % t)
        if k == 'rec':
            ctype, proc = self.nested(f, rec)
            return dict(op='NAMED', proc=proc, size=ctype), ctype
        if k == 'sized' and f['t'] == 'opaque':
            return dict(op='OPAQUE', n=f['n']), Ctype('char', '[%d]' % f['n'])
        if k == 'sized':
            if f['t'] not in SIZED_OPS:
                raise Skip('word %s' % f['t'])
            base = 'char' if f['t'] in ('charbuf', 'text') else 'char16_t'
            return dict(op=SIZED_OPS[f['t']], n=f['n']), Ctype(base, '[%d]' % f['n'])
        if k == 'named' and f['r'] in ROUTINES_WITH_ARGUMENTS and \
                not set(f) - {'k', 'r', 'tr', 'type', 'size'}:
            return (dict(op=ROUTINES_WITH_ARGUMENTS[f['r']], aux=rec.member(f['type']),
                         n_member=rec.member(f['size'])), Ctype('void*'))
        if k == 'named':
            if set(f) - {'k', 'r', 'tr'}:
                raise Skip('routine arguments')
            ctype, proc = self.named(f['r'])
            return dict(op='NAMED', proc=proc, size=ctype), ctype
        if k == 'form':
            name = f['f']
            if name == 'again':
                target = rec.member(f['v'])
                return dict(op='AGAIN', aux=target), None
            if name == 'string':
                return dict(op='STRING', n=f['max'] if f.get('max') is not None else -1), \
                    Ctype('char*')
            if name == 'default':
                return dict(op='DEFAULT', n=f['v']), Ctype('int32_t')
            if name == 'inplace':
                if f['el'] != {'k': 'prim', 't': 'wstr'}:
                    raise Skip('in-place %s' % idl.fmt_field(f['el']))
                return dict(op='INPLACE', n=f['size']), Ctype('char16_t', '[%d]' % f['size'])
            if name == 'xref':
                el, proc = self.element(f['el'], rec)
                return dict(op='XREF', proc=proc, size=el), el.to()
            if name == 'xarray':
                el, proc = self.element(f['el'], rec)
                return (dict(op='XARRAY', proc=proc, size=el, own_count=True,
                             n=f['max'] if f.get('max') is not None else -1,
                             style=RUN_STYLES[f.get('style')]), ('count', el))
            if name == 'run':
                el, proc = self.element(f['el'], rec)
                return (dict(op='RUN', proc=proc, size=el, aux=rec.member(f['n']),
                             style=RUN_STYLES[f.get('style', 'block')]), el.to())
            if name == 'dynptrs':
                el, proc = self.element(f['el'], rec)
                if 'n' in f:
                    raise Skip('dynptrs counted by a field')
                return dict(op='DYN_PTRS', proc=proc, size=el), Ctype('void*')
            if name == 'ptrs':
                el, proc = self.element(f['el'], rec)
                # without a count field the array's own header counts it
                if 'n' not in f:
                    return dict(op='PTRS', proc=proc, size=el), Ctype('void*')
                return dict(op='PTRS', proc=proc, size=el, aux=rec.member(f['n'])), Ctype('void*')
            if name == 'counted' and 'n' not in f:
                el, proc = self.element(f['el'], rec)
                return dict(op='COUNTED', proc=proc, size=el, own_count=True), ('count', el)
            if name == 'vector' and 'size' in f and f['el'].get('f') == 'vector' and \
                    f['el'].get('size') and f['el']['el'] == {'k': 'prim', 't': 'double'}:
                rows, cols = f['size'], f['el']['size']
                return dict(op='DOUBLES', n=rows * cols), Ctype('double', '[%d][%d]' % (rows, cols))
            if name == 'vector' and 'size' not in f and f['el'].get('k') == 'prim' and \
                    f['el']['t'] in COUNTED_VECTOR_CAPACITY:
                el, proc = self.element(f['el'], rec)
                n = COUNTED_VECTOR_CAPACITY[f['el']['t']]
                return (dict(op='VECTOR_N', n=n, proc=proc, size=el, aux=rec.member(f['n'])),
                        Ctype(el.base, '[%d]' % n))
            if name == 'vector':
                if 'size' not in f:
                    raise Skip('vector counted by a field')
                el, proc = self.element(f['el'], rec)
                n = f['size']
                return (dict(op='VECTOR', n=n, proc=proc, size=el),
                        Ctype(el.base, '[%d]' % n + el.dims))
            if name in SEQUENCES:
                el, proc = self.element(f['el'], rec)
                d = dict(op=SEQUENCES[name], proc=proc, size=el, n=-1)
                if 'n' in f:
                    d['aux'] = rec.member(f['n'])
                elif name == 'counted':
                    raise Skip('counted without its count')
                return d, el.to()
            if name == 'array2':
                el, proc = self.element(f['el'], rec)
                d = dict(op='ARRAY2', proc=proc, size=el, n=f['size'])
                if 'n' in f:
                    d['aux'] = rec.member(f['n'])
                return d, el.to()
            if name in ('pointer', 'optref'):
                el, proc = self.element(f['el'], rec)
                return (dict(op='POINTER' if name == 'pointer' else 'OPTREF', proc=proc,
                             size=el), el.to())
            if name == 'ref':
                el, proc = self.element(f['el'], rec)
                return dict(op='REF', proc=proc, size=el), ('ref', el)
        raise Skip('field %s' % idl.fmt_field(f))

    # ------------------------------------------------------------ one record
    def record(self, struct, routine, rec, number=None, direction=None, where=''):
        r = Record(self, struct, routine, rec, direction)
        r.build()
        r.number, r.direction, r.where = number, direction, where
        return r


class Record:
    def __init__(self, gen, struct, routine, rec, direction):
        self.gen, self.struct, self.routine, self.rec = gen, struct, routine, rec
        self.direction = direction
        self.types = {}       # position -> member type (first arm)
        self.names = {}
        self.extra = []       # (member name, type) of second-arm fields
        self.entries = []
        self.gated = False
        self.flags = set()
        self.counts_seen = set()
        self.nested = 0
        self.where = gen.where
        self.external = False  # the core declares the struct

    def member(self, pos):
        """A member by travel position (named when the record is emitted)."""
        return pos

    def name_of(self, member):
        if isinstance(member, int):
            return self.names.get(member, 'f%d' % member)
        return member

    def build(self):
        fields = self.rec['fields']
        order = self.rec.get('order')
        n = idl.positions(fields)
        self.entries = self.walk(fields, 1, False)
        flat = flat_fields(fields)
        own = [p for p in range(1, n + 1)
               if not (flat[p - 1]['k'] == 'form' and flat[p - 1]['f'] == 'again')]
        self.declared = order if order else own
        # the status of a result record: its first declared member
        first = self.declared[0] if self.declared else None
        if self.direction == 'B' and first is not None and flat[first - 1]['k'] == 'prim' and \
                flat[first - 1]['t'] in ('enum', 'status'):
            self.names[first] = 'status'
        for mark in self.rec.get('marks', []):
            if mark == 'free after encoding':
                self.flags.add('FREE_ALL')
            elif mark in ('x_op', 'nothing on free'):
                self.flags.add('NO_FREE')
            elif mark == 'frees earlier contents on decode':
                self.flags.add('FREE_FIRST')
            elif mark == 'keeps last decode':
                self.flags.add('KEEP_LAST')
                for e in all_entries(self.entries):
                    if e['op'] == 'XARRAY':
                        e['freed'] = True
            elif mark.startswith('frees '):
                for k in re.findall(r'\d+', mark):
                    self.flags.add('FREE_SOME')
                    for e in all_entries(self.entries):
                        if e.get('pos') == int(k) and 'member' in e:
                            e['freed'] = True
            elif mark.startswith('hand '):
                # the routine written by hand does more than the fields say
                raise Unwritten(mark)
            else:
                raise Skip('mark %s' % mark)
        if self.gated:
            self.flags.add('GATED')
        # a sentinel list's count is worked out by the sender from the list
        for e in all_entries(self.entries):
            if e['op'] == 'RUN' and e['style'] in (101, 102):
                for c in all_entries(self.entries):
                    if c.get('pos') == e['aux'] and c['op'] == 'INT':
                        c.update(op='RUN_COUNT', aux=e['member'], size=e['size'],
                                 style=e['style'])

    def walk(self, fields, pos, second_arm):
        out = []
        for f in fields:
            k = f['k']
            if k == 'cond':
                body = self.walk(f['a'], pos, second_arm)
                terms = []
                for a, op, b in f['c']:
                    t = self.types.get(a)
                    if not isinstance(t, Ctype) or t.base not in ('int32_t', 'uint32_t') or t.dims:
                        raise Skip('condition on position %d' % a)
                    terms.append(dict(op='TERM', cmp=CMP[op], n=b, aux=self.member(a)))
                out.append(dict(op='COND', terms=terms, body=body))
                pos += idl.positions(f['a'])
            elif k == 'gate':
                self.gated = True
                a = self.walk(f['a'], pos, second_arm)
                b = self.walk(f['b'] or [], pos, True)
                terms = []
                g = f['g']
                terms.append(dict(op='TERM', cmp=CMP[g[0][0]], n=g[0][1], join='AND'))
                for join, op, v in g[1:]:
                    terms.append(dict(op='TERM', cmp=CMP[op], n=v, join=join.upper()))
                out.append(dict(op='GATE', terms=terms, a=a, b=b))
                pos += max(idl.positions(f['a']), idl.positions(f['b'] or []))
            else:
                d, ctype = self.gen.field(f, self, pos)
                # a count decoded before must come back the same (see ZEL_FF_CHECK)
                if d['op'] == 'COUNTED' and 'aux' in d:
                    if d['aux'] < pos or d['aux'] in self.counts_seen:
                        d['check'] = True
                    self.counts_seen.add(d['aux'])
                elif d['op'] == 'INT' and pos in self.counts_seen:
                    d['check'] = True
                if d['op'] != 'AGAIN':
                    name = pos
                    first = self.types.get(pos) if second_arm else None
                    if first is not None and first != ctype and \
                            shares_member(d, ctype, first, self.where.startswith('older-')):
                        pass  # the older form fills the newer form's member
                    elif second_arm and pos in self.types and self.types[pos] != ctype:
                        name = 'f%d_older' % pos
                        self.extra.append((name, ctype))
                    elif second_arm and pos not in self.types:
                        self.types[pos] = ctype
                    elif not second_arm:
                        self.types[pos] = ctype
                    d['member'] = name
                d['pos'] = pos
                out.append(d)
                pos += 1
        return out

    def members(self):
        out = []
        for p in self.declared:
            out.append((self.names.get(p, 'f%d' % p), self.types[p]))
        out += self.extra
        return out


def shares_member(d, ctype, first, older):
    """Whether a second arm's field can live in the first arm's member: a
    default taken into a word of four bytes, a shorter run of the same
    words into the first of them (the others stay as they were), or (older
    records, whose names have one buffer) a wide text into a wide buffer,
    bounded by the smaller of the two."""
    if not isinstance(first, Ctype) or not isinstance(ctype, Ctype) or first.ptr or ctype.ptr:
        return False
    if d['op'] == 'DEFAULT':
        return first.base in ('int32_t', 'uint32_t') and not first.dims
    if d['op'] == 'VECTOR' and first.base == ctype.base and \
            re.fullmatch(r'\[\d+\]', first.dims) and re.fullmatch(r'\[\d+\]', ctype.dims):
        return int(ctype.dims[1:-1]) <= int(first.dims[1:-1])
    wide = ('INPLACE', 'WTEXT', 'WCHAR_BUF', 'PATH')
    if older and d['op'] in wide and first.base == ctype.base == 'char16_t' and \
            first.dims.count('[') == ctype.dims.count('[') == 1:
        d['n'] = min(d['n'], int(first.dims[1:-1]))
        return True
    return False


def flat_fields(fields):
    out = []
    for f in fields:
        if f['k'] == 'cond':
            out += flat_fields(f['a'])
        elif f['k'] == 'gate':
            a, b = flat_fields(f['a']), flat_fields(f['b'] or [])
            out += a if len(a) >= len(b) else b
        else:
            out.append(f)
    return out


# ---------------------------------------------------------------- emitting
def member_decl(name, t):
    if isinstance(t, tuple) and t[0] == 'count':  # a sequence with a count of its own
        return ['%s;' % t[1].pointer(name), 'uint32_t %s_count;' % name]
    if isinstance(t, tuple):  # a reference: the pointer, then its storage
        el = t[1]
        return ['%s;' % el.pointer(name), '%s;' % el.decl(name + '_storage')]
    return ['%s;' % t.decl(name)]


def c_size(t):
    if isinstance(t, Ctype):
        return 'sizeof(%s)' % t.spelled()
    return '0'


def entries_text(rec, entries):
    """Descriptor initialisers of an entry list (flattened, spans counted)."""
    out = []
    for e in entries:
        op = e['op']
        if op == 'COND':
            body = entries_text(rec, e['body'])
            out.append('{ZEL_F_COND, 0, 0, %d, %d, 0, 0, 0, nullptr}' % (len(e['terms']), len(body)))
            for t in e['terms']:
                out.append('{ZEL_F_TERM, ZEL_CMP_%s, 0, 0, %d, offsetof(%s, %s), 0, 0, nullptr}'
                           % (t['cmp'], t['n'], rec.struct, rec.name_of(t['aux'])))
            out += body
            continue
        if op == 'GATE':
            a = entries_text(rec, e['a'])
            b = entries_text(rec, e['b'])
            out.append('{ZEL_F_GATE, 0, 0, %d, %d, %d, 0, 0, nullptr}'
                       % (len(e['terms']), len(a), len(b)))
            for t in e['terms']:
                out.append('{ZEL_F_TERM, ZEL_CMP_%s, ZEL_JOIN_%s, 0, %d, 0, 0, 0, nullptr}'
                           % (t['cmp'], t['join'], t['n']))
            out += a + b
            continue
        flags = ' | '.join(name for name, on in (('ZEL_FF_FREED', e.get('freed')),
                                                 ('ZEL_FF_CHECK', e.get('check'))) if on) or '0'
        member = rec.name_of(e['member']) if 'member' in e else None
        off = 'offsetof(%s, %s)' % (rec.struct, member) if member else '0'
        aux = 'offsetof(%s, %s)' % (rec.struct, rec.name_of(e['aux'])) if 'aux' in e else '0'
        if op == 'REF':
            aux = 'offsetof(%s, %s_storage)' % (rec.struct, member)
        if e.get('own_count'):
            aux = 'offsetof(%s, %s_count)' % (rec.struct, member)
        has_aux = 1 if ('aux' in e or op == 'REF' or e.get('own_count')) else 0
        size = c_size(e['size']) if 'size' in e else '0'
        n = str(e.get('n', 0))
        if 'n_member' in e:  # a second member's offset
            n = 'static_cast<int32_t>(offsetof(%s, %s))' % (rec.struct, rec.name_of(e['n_member']))
        out.append('{ZEL_F_%s, %s, %d, %d, %s, %s, %s, %s, %s}'
                   % (op, flags, has_aux, e.get('style', 0), n, off, aux, size,
                      e.get('proc') or 'nullptr'))
    return out


def count(lines):
    return len(lines)


def emit(gen, out_dir, files):
    os.makedirs(out_dir, exist_ok=True)
    recs = gen.records
    chunk = max(1, -(-len(recs) // files))
    h = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
         '#pragma once', '', '#include <cstdint>', '']
    for name in gen.core.headers:
        h.append('#include "%s"' % name)
    h += ['#include "zelxdr/zel_xdr_interp.h"', '',
          '/// A generated record: function number (-1 for a shared routine), direction',
          "/// ('A' arguments, 'B' results, 'S' shared), name, routine, record size.",
          'struct zel_gen_row {', '  int number;', '  char direction;', '  const char* name;',
          '  zel_xdr_proc routine;', '  unsigned size;', '  const zel_record_desc* desc;', '};',
          'extern const zel_gen_row zel_gen_rows[];', 'extern const int zel_gen_row_count;', '',
          '/// A routine of the marshalling core the oracle can judge: name (without',
          '/// xdr_), the routine on a record pointer, the size of the record.',
          'struct zel_core_row {', '  const char* name;', '  zel_xdr_proc routine;',
          '  unsigned size;', '};',
          'extern const zel_core_row zel_core_rows[];', 'extern const int zel_core_row_count;',
          '']
    for r in recs:
        if not r.external:
            h.append('struct %s {' % r.struct)
            for name, t in r.members():
                for line in member_decl(name, t):
                    h.append('  ' + line)
            h.append('};')
        h.append('int %s(XDR* xdrs, void* record);' % r.routine)
        h.append('extern const zel_record_desc zel_desc_%s;' % r.routine[4:])
    write(os.path.join(out_dir, 'zel_gen_records.h'), h)

    for k in range(files):
        part = recs[k * chunk:(k + 1) * chunk]
        prefix = 'zelgen%d_' % k
        c = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
             '#include <cstddef>', '', '#include "zel_gen_records.h"', '',
             '#pragma GCC diagnostic ignored "-Winvalid-offsetof"', '']
        used = set()
        for r in part:
            for e in all_entries(r.entries):
                p = e.get('proc')
                if p and p.startswith('zelgen_call_'):
                    used.add(p)
        c.append('namespace {')
        for r_name, (adapter, pointee) in sorted(gen.adapters.items()):
            if adapter in used:
                c.append('int %s(XDR* x, void* p) { return %s(x, static_cast<%s>(p)); }'
                         % (adapter.replace('zelgen_call_', prefix + 'call_'), r_name,
                            pointer_to(pointee)))
        c.append('}  // namespace')
        for r in part:
            lines = entries_text(r, r.entries)
            lines = [ln.replace('zelgen_call_', prefix + 'call_') for ln in lines]
            flags = ' | '.join('ZEL_RF_%s' % f for f in sorted(r.flags)) or '0'
            c.append('static const zel_field %sd_%s[] = {' % (prefix, r.routine))
            for ln in lines:
                c.append('    %s,' % ln)
            if not lines:
                c.append('    {ZEL_F_NONE, 0, 0, 0, 0, 0, 0, 0, nullptr},')
            c.append('};')
            c.append('extern const zel_record_desc zel_desc_%s{%sd_%s, %d, %s};'
                     % (r.routine[4:], prefix, r.routine, len(lines), flags))
            c.append('int %s(XDR* xdrs, void* record) {' % r.routine)
            c.append('  return zel_xdr_record(xdrs, record, &zel_desc_%s);' % r.routine[4:])
            c.append('}')
        write(os.path.join(out_dir, 'zel_gen_records_%d.cpp' % k), c)

    rows = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
            '#include "zel_gen_records.h"', '', 'extern const zel_gen_row zel_gen_rows[] = {']
    for r in recs:
        rows.append('    {%d, %s, "%s", %s, sizeof(%s), &zel_desc_%s},'
                    % (r.number if r.number is not None else -1,
                       {'A': "'A'", 'B': "'B'"}.get(r.direction, "'S'"), r.routine[4:],
                       r.routine, r.struct, r.routine[4:]))
    rows += ['};', 'extern const int zel_gen_row_count = %d;' % len(recs)]
    rows += core_rows(gen.core)
    write(os.path.join(out_dir, 'zel_gen_rows.cpp'), rows)


def core_record_type(arg):
    """The C++ type a core routine's record argument points to (None: not one
    record: extra arguments, or a signature of another shape)."""
    for pattern, form in ((r'^(?:const )?([\w:]+(?: \w+)?)\* \w+$', '%s'),
                          (r'^([\w:]+)\*\* \w+$', '%s*'),
                          (r'^([\w:]+) \(\*\w+\)(\[\d+\])$', '%s%s'),
                          (r'^([\w:]+) \(\*\*\w+\)(\[\d+\])$', '%s(*)%s')):
        m = re.match(pattern, arg)
        if m:
            return form % m.groups()
    return None


def core_rows(core):
    """Every routine of the marshalling core whose wire the oracle holds, by
    name, for the checks that round-trip each one directly."""
    out = ['', 'namespace {']
    rows = []
    for name in sorted(core.routines):
        t = core_record_type(core.routines[name])
        if t is None or not oracle.known(name):
            continue
        if t == 'void':
            out.append('int core_%s(XDR* x, void* p) { return %s(x, p); }' % (name, name))
            size = '0'
        else:
            out.append('int core_%s(XDR* x, void* p) { return %s(x, static_cast<%s>(p)); }'
                       % (name, name, pointer_to(t)))
            size = 'sizeof(%s)' % t
        rows.append('    {"%s", core_%s, %s},' % (name[4:], name, size))
    out += ['}  // namespace', '', 'extern const zel_core_row zel_core_rows[] = {'] + rows
    out += ['};', 'extern const int zel_core_row_count = %d;' % len(rows)]
    return out


def pointer_to(t):
    """A pointer to type t, spelled for a cast (arrays need the parentheses)."""
    m = re.match(r'^([\w:]+)(\(\*\))?(\[\d+\])$', t)
    if m:
        return '%s(*%s)%s' % (m.group(1), '*' if m.group(2) else '', m.group(3))
    return t + '*'


def all_entries(entries):
    for e in entries:
        yield e
        for key in ('body', 'a', 'b'):
            if key in e:
                yield from all_entries(e[key])


def write(path, lines):
    text = '\n'.join(lines) + '\n'
    try:
        with open(path, encoding='utf-8') as fh:
            if fh.read() == text:
                return  # unchanged: nothing recompiles
    except FileNotFoundError:
        pass
    with open(path, 'w', encoding='utf-8') as fh:
        fh.write(text)


# ---------------------------------------------------------------- table reading
def in_ranges(n, ranges):
    return not ranges or any(a <= n <= b for a, b in ranges)


def collect(gen, idl_dir, ranges):
    # shared routines first: the rows call them
    for line in open(os.path.join(idl_dir, 'shared.idl'), encoding='utf-8'):
        if line.startswith('#') or not line.strip():
            continue
        cols = line.rstrip('\n').split('\t')
        name, cell = cols[0], cols[1]
        if name in gen.core.routines:
            continue
        struct = name[4:]
        if struct in gen.core.structs:
            gen.skipped[name] = 'its record name is taken'
            continue
        try:
            r = gen.record(struct, name, idl.parse_record(cell), None,
                           'B' if cols[2] == 'B' else 'A', 'shared.idl')
        except Skip as e:
            gen.skipped[name] = str(e)
            continue
        gen.shared[name] = struct
        r.direction = 'S' + cols[2]
        gen.records.append(r)
    # The older family is generated whole, whatever the ranges; so are the
    # rows of other tables its rows refer to.
    tables = sorted(glob.glob(os.path.join(idl_dir, '*.idl')))
    older_numbers = set()
    for path in tables:
        if os.path.basename(path).startswith('older-'):
            older_numbers.update(int(line.split('\t', 1)[0]) for line in open(path, encoding='utf-8')
                                 if line.strip() and not line.startswith('#'))
    older_cells = []
    described = set()
    for path in tables:
        base = os.path.basename(path)
        if not TABLE_RE.match(base):
            continue
        older = base.startswith('older-')
        for line in open(path, encoding='utf-8'):
            if line.startswith('#') or not line.strip():
                continue
            cols = line.rstrip('\n').split('\t')
            number = int(cols[0])
            described.add(number)
            wanted = in_ranges(number, ranges)
            if not (older or wanted or number in older_numbers):
                continue
            if older:
                older_cells.append((number, cols[1], cols[2], cols[3]))
            take_row(gen, base, number, cols[1], cols[2], cols[3], older, wanted)
    # Functions no record table describes take their records from their stub
    # rows, whatever the ranges (they are few): rows of the newer family.
    derived, errors = stubrows.derived_rows(idl_dir, described)
    for e in errors:
        gen.skipped[e] = 'no record derived: ' + e
    for table, number, fname, acell, bcell in derived:
        take_row(gen, DERIVED_PREFIX + table + '.idl', number, fname, acell, bcell, False, True)
    gen.where = ''
    for number, fname, acell, bcell in older_cells:
        for result, cell, suffix in ((0, acell, '_in'), (1, bcell, '_out')):
            side = older_side(gen, cell, fname, suffix)
            if side is not None:
                gen.older_sides.append((number, result) + side)
    single = os.path.join(idl_dir, 'single-handle.idl')
    if os.path.exists(single):
        for line in open(single, encoding='utf-8'):
            cols = line.split()
            if len(cols) == 2 and cols[0] in ('A', 'B') and cols[1].isdigit():
                gen.single_handle.append((int(cols[1]), 1 if cols[0] == 'B' else 0))


# Records derived from stub rows count as the newer family's.
DERIVED_PREFIX = 'gen2-derived-'


def take_row(gen, base, number, fname, acell, bcell, older, wanted):
    """One row of a record table: its records generated (or noted as the
    core's or as still to write by hand)."""
    gen.where = base
    if not older and wanted:
        gen.rows.append((number, fname, acell, bcell))
    for d, cell, suffix in (('A', acell, '_in'), ('B', bcell, '_out')):
        if cell.startswith('see '):
            continue
        rec = idl.parse_record(cell)
        if rec['k'] == 'hand' and not older:
            # written by hand in the marshalling core: called, or still to write
            if rec['r'] in gen.core.routines:
                gen.left_out.append(rec['r'])
            else:
                gen.unwritten[rec['r']] = number
            continue
        if rec['k'] != 'rec':
            continue
        routine = 'xdr_%s%s' % (fname, suffix)
        fields = rec['fields']
        # one field is the row's field routine itself: nothing to generate
        # but a shared record of the table's notation that it names
        if len(fields) == 1 and not rec['marks'] and fields[0]['k'] in ('prim', 'named'):
            if fields[0]['k'] == 'named' and not set(fields[0]) - {'k', 'r', 'tr'}:
                try:
                    gen.named(fields[0]['r'])
                except Skip:
                    pass
            continue
        if routine in gen.emitted:
            continue  # a number two tables describe (the lint compares them)
        if routine in gen.core.routines or \
                ((fname + suffix) in gen.core.structs and not older):
            gen.left_out.append(routine)
            continue
        gen.emitted.add(routine)
        try:
            r = gen.record(fname + suffix, routine, rec, number, d, base)
            if r.struct in gen.core.structs and not adopt_core_struct(gen, r):
                r.struct += '_rec'  # the core's struct for its printer differs
            gen.records.append(r)
        except Unwritten:
            gen.unwritten[routine] = number
        except Skip as e:
            gen.skipped[routine] = str(e)


def adopt_core_struct(gen, r):
    """A record the core declares for its printer, without a routine: the
    routine is generated over the core's struct when its members are the
    record's, member for member (False: they are not)."""
    core = gen.core.members.get(r.struct) or []
    mine = r.members()
    if len(core) != len(mine) or any(
            t is None or not isinstance(m, Ctype) or t.decl('x') != m.decl('x')
            for (_, t), (_, m) in zip(core, mine)):
        return False
    for (name, _), pos in zip(core, r.declared):
        r.names[pos] = name
    r.external = True
    return True


def older_side(gen, cell, fname, suffix):
    """(routine, pointee) of one row of the older tables: its generated record,
    the field routine of a one-field row, or the routine written by hand
    (pointee: the record type a core routine takes, for an adapter); None
    for an empty row or one not generated."""
    if cell.startswith('see '):
        routine = 'xdr_%s%s' % (fname, suffix)
        return (routine, None) if routine in gen.by_routine() else None
    rec = idl.parse_record(cell)
    if rec['k'] == 'hand':
        pointee = gen.core.pointee(rec['r'])
        if pointee is None:
            return None
        return rec['r'], pointee
    if rec['k'] != 'rec':
        return None
    fields = rec['fields']
    if len(fields) == 1 and not rec['marks'] and fields[0]['k'] in ('prim', 'named'):
        f = fields[0]
        try:
            if f['k'] == 'named':
                _, proc = gen.named(f['r'])
                if proc.startswith('zelgen_call_'):
                    routine = ROUTINE_SPELLINGS.get(f['r'], f['r'])
                    routine = next((c for c in gen.core.routines
                                    if c.lower() == routine.lower()), routine)
                    return routine, gen.adapters[routine][1]
                return proc, None
            if f == {'k': 'prim', 't': 'matrix'}:
                return 'zel_xdr_elem_matrix', None
            _, proc = gen.element(f)
            return proc, None
        except Skip:
            return None
    routine = 'xdr_%s%s' % (fname, suffix)
    r = gen.by_routine().get(routine)
    if r is not None:
        return routine, None
    if routine in gen.core.routines:
        return routine, gen.core.pointee(routine)
    return None


# ---------------------------------------------------------------- stubs and entries
SCALARS = {'int32_t', 'uint32_t', 'int16_t', 'uint16_t', 'char', 'unsigned char', 'float',
           'double'}
# Field ops of texts copied with the cutting copy (at most N-1 characters, terminated).
PUBLIC_HEADER = 'zel_launcher_api.h'
CUT_TEXTS = {'WTEXT': 'safe_wcsncpy', 'CHARBUF': 'safe_strncpy', 'TEXT': 'safe_strncpy'}
CORE_TEXTS = {'char16_t': 'WTEXT', 'char': 'CHARBUF'}
# Routines the interface table names otherwise than the core: the table's
# xdr_ZelVrmlObjectData (an object, its byte count and bytes) is the wire of
# the core's xdr_ZelVrmlObject; the oracle holds the others.
ROUTINE_SPELLINGS = dict(oracle.TABLE_SPELLINGS, xdr_ZelVrmlObjectData='xdr_ZelVrmlObject')


class StubSide:
    """One direction of a function as its stub sees it: the record type and
    its members in declared order as (member, type, field op); scalar: the
    record is one value."""

    def __init__(self, struct, members, scalar=False, routine=None, pointee=None):
        self.struct, self.members, self.scalar = struct, members, scalar
        # the XDR routine of the dispatch row; pointee: the core routine's
        # record type when the row needs an adapter
        self.routine, self.pointee = routine, pointee


def stub_side(gen, cell, direction, fname, suffix):
    """The record a stub fills or reads (None: no record; Skip: not stubbed)."""
    if cell.startswith('see '):
        raise Skip('see')
    rec = idl.parse_record(cell)
    if rec['k'] == 'none':
        return None
    hand = rec['k'] == 'hand' or any(m.startswith('hand ') for m in rec.get('marks', []))
    if hand:
        # a row written by hand: its record as the core declares it
        return hand_stub_side(gen, fname + suffix, direction)
    if rec['k'] != 'rec':
        raise Skip('record kind')
    fields = rec['fields']
    if len(fields) == 1 and not rec['marks'] and fields[0]['k'] in ('prim', 'named'):
        f = fields[0]
        if f['k'] == 'named':
            if set(f) - {'k', 'r', 'tr'}:
                raise Skip('routine arguments')
            if f['r'][4:] in gen.core.members:
                ctype = Ctype(f['r'][4:])
            else:
                ctype, _ = gen.named(f['r'])
            members = gen.core.members.get(ctype.base)
            shared = gen.by_routine().get(f['r'])
            if shared is not None and not shared.extra:
                members = shared.members()
            if members and any(t is None for _, t in members):
                raise Skip('record of the core with members of its own')
            routine, pointee = f['r'], None
            proc = f['r'] if f['r'] in gen.core.routines and \
                gen.core.routines[f['r']].startswith('void*') else gen.named(f['r'])[1]
            if proc.startswith('zelgen_call_'):
                routine = ROUTINE_SPELLINGS.get(f['r'], f['r'])
                routine = next((c for c in gen.core.routines if c.lower() == routine.lower()),
                               routine)
                pointee = gen.adapters[routine][1]
            else:
                routine = proc
            if direction == 'B':
                if not members or members[0][0] != 'status':
                    raise Skip('result without a status')
                return StubSide(ctype.base, [(m, t, None) for m, t in members],
                                routine=routine, pointee=pointee)
            return StubSide(ctype.spelled(), [('', ctype, None)], True, routine, pointee)
        d, ctype = gen.field(f, None, 1)
        _, proc = gen.element(f)
        if direction == 'B':
            if d['op'] != 'ENUM':
                raise Skip('result without a status')
            return StubSide('int32_t', [('status', ctype, 'ENUM')], True, proc)
        return StubSide(ctype.spelled(), [('', ctype, d['op'])], True, proc)
    r = gen.by_routine().get('xdr_%s%s' % (fname, suffix))
    if r is None and (fname + suffix) in gen.core.members:
        # a record the core writes by hand: its declared members, texts in
        # fixed buffers filled with the cutting copy
        members = gen.core.members[fname + suffix]
        if not members or any(t is None for _, t in members):
            raise Skip('record of the core with members of its own')
        if direction == 'B' and members[0][0] != 'status':
            raise Skip('result without a status')
        return StubSide(fname + suffix, [(m, t, CORE_TEXTS.get(t.base)) for m, t in members],
                        routine='xdr_%s%s' % (fname, suffix))
    if r is None:
        raise Skip('record not generated')
    if r.extra:
        raise Skip('second arm')
    ops = {}
    for e in all_entries(r.entries):
        if 'member' in e:
            ops[r.name_of(e['member'])] = e['op']
    members = [(m, t, ops.get(m)) for m, t in r.members()]
    if direction == 'B' and (not members or members[0][0] != 'status'):
        raise Skip('result without a status')
    return StubSide(r.struct, members, routine=r.routine)


def hand_stub_side(gen, struct, direction):
    """The record of a row written by hand in the marshalling core."""
    members = gen.core.members.get(struct)
    if 'xdr_' + struct not in gen.core.routines or not members or \
            any(t is None for _, t in members):
        raise Skip('row written by hand')
    if 'xdr_' + struct not in oracle.GEN1_HAND:
        # a record that does not come back as it went (a range of an array
        # sent, what arrives appended) has its stub written by hand
        raise Skip('row written by hand without its wire')
    if direction == 'B' and members[0][0] != 'status':
        raise Skip('result without a status')
    return StubSide(struct, [(m, t, CORE_TEXTS.get(t.base)) for m, t in members],
                    routine='xdr_' + struct, pointee=struct)


def stub_param(t, output):
    """(parameter type, checked) of a member's parameter."""
    if isinstance(t, tuple):
        raise Skip('reference member')
    if t.ptr:
        if t.dims:
            raise Skip('pointer to a block')
        return ('%s**' % t.base if output else 'const %s*' % t.base), output
    if t.dims:
        return ('%s*' % t.base if output else 'const %s*' % t.base), True
    if t.base.endswith('*'):  # a text stored as its pointer: null travels as empty
        return ('%s*' % t.base if output else 'const %s' % t.base), output
    if t.base in SCALARS:
        return ('%s*' % t.base if output else t.base), output
    return ('%s*' % t.base if output else 'const %s*' % t.base), True


# Member types that never hold what decoding allocates.
PLAIN = SCALARS | {'char16_t'}


def owns_memory(members):
    """Whether a record's members may hold what decoding allocates: pointers,
    and records of the core by value (their own members may be pointers)."""
    return any(isinstance(t, tuple) or t.ptr or t.base not in PLAIN for _, t, _ in members)


def stub_text(gen, number, fname, a, b):
    """Prototype and body of one stub."""
    params, checks, fill, copy = [], [], [], []
    k = 0
    for member, t, op in (a.members if a else []):
        k += 1
        ptype, checked = stub_param(t, False)
        p = 'p%d' % k
        params.append('%s %s' % (ptype, p))
        if checked:
            checks.append(p)
        field = 'in' if a.scalar else 'in.%s' % member
        if t.ptr or t.base.endswith('*'):
            fill.append('  %s = const_cast<%s>(%s);'
                        % (field, t.base if not t.ptr else t.base + '*', p))
        elif t.dims and op in CUT_TEXTS and t.dims.count('[') == 1:
            fill.append('  %s(%s, %s, %s);' % (CUT_TEXTS[op], field, p, t.dims[1:-1]))
        elif t.dims:
            fill.append('  std::memcpy(%s, %s, sizeof %s);' % (field, p, field))
        elif t.base in SCALARS:
            fill.append('  %s = %s;' % (field, p))
        else:
            fill.append('  %s = *%s;' % (field, p))
    for member, t, op in (b.members[1:] if b else []):
        k += 1
        ptype, checked = stub_param(t, True)
        p = 'p%d' % k
        params.append('%s %s' % (ptype, p))
        checks.append(p)
        if t.dims:
            copy.append('  std::memcpy(%s, out.%s, sizeof out.%s);' % (p, member, member))
        else:
            copy.append('  *%s = out.%s;' % (p, member))
    proto = 'int %s_clnt(%s)' % (fname, ', '.join(params) or 'void')
    body = [proto + ' {']
    if checks:
        body.append('  if (%s) return ZEL_TK_BAD_INPUTS;'
                    % ' || '.join('%s == nullptr' % c for c in checks))
    if b is None:
        body.append('  int32_t out = 0;')
    elif b.scalar:
        body.append('  %s out = 0;' % b.struct)
    else:
        body.append('  %s out{};' % b.struct)
    if a is not None and a.scalar:
        body.append('  %s;' % a.members[0][1].decl('in'))
    elif a is not None:
        body.append('  %s in{};' % a.struct)
    body += fill
    call = 'STUBCALL(%d, %s, &out)' % (number, '&in' if a is not None else 'nullptr')
    if b is not None and not b.scalar and b.routine and owns_memory(b.members):
        # what a failed reply had already allocated goes with the record's free pass
        body += ['  if (!%s) {' % call, '    %s(zel_xdr_free_stream(), &out);' % b.routine,
                 '    return ZEL_TK_COMM_ERROR;', '  }']
    else:
        body.append('  if (!%s) return ZEL_TK_COMM_ERROR;' % call)
    body += copy
    body.append('  return %s;' % ('out' if b is None or b.scalar else 'out.status'))
    body.append('}')
    entry = 'int %s(%s) { return %s_clnt(%s); }' % (
        fname, ', '.join(params) or 'void', fname, ', '.join('p%d' % i for i in range(1, k + 1)))
    return proto, body, entry, params


def taken_names(api_dir, idl_dir):
    """Functions some header of the client already declares, and those it answers locally."""
    names = set()
    for path in api_headers(api_dir):
        with open(path, encoding='utf-8') as fh:
            text = fh.read()
        # a stub written by hand takes its function; the public prototypes of
        # the launcher's header are met by the generated entries
        names.update(re.findall(r'\b(\w+)_clnt\(', text))
        if os.path.basename(path) != PUBLIC_HEADER:
            names.update(re.findall(r'\b(\w+)\(', text))
    local = os.path.join(idl_dir, 'local.idl')
    if os.path.exists(local):
        for line in open(local, encoding='utf-8'):
            if line.strip() and not line.startswith('#'):
                names.add(line.split('\t')[0].strip())
    return names


def engine_side(gen, cell, direction, fname, suffix):
    """The dispatch side of a function whose stub the stub engine runs: its
    generated record's routine, whatever a guessed stub would refuse."""
    try:
        return stub_side(gen, cell, direction, fname, suffix)
    except (Skip, idl.NotationError):
        for r in gen.records:
            if r.number is not None and r.struct == fname + suffix:
                return StubSide(r.struct, [], routine=r.routine)
        return None


def emit_stubs(gen, out_dir, taken, held, per_file=400, engine=frozenset(), told=frozenset(),
               listed=None):
    stubs = []
    for number, fname, acell, bcell in gen.rows:
        if (fname in taken and fname not in told) or any(fname == s[1] for s in stubs):
            continue
        # the stub engine's, or a stub row's written by hand: only its dispatch rows
        if fname in engine or fname in told:
            stubs.append((number, fname, None, None, None,
                          engine_side(gen, acell, 'A', fname, '_in'),
                          engine_side(gen, bcell, 'B', fname, '_out')))
            continue
        try:
            a = stub_side(gen, acell, 'A', fname, '_in')
            b = stub_side(gen, bcell, 'B', fname, '_out')
            proto, body, entry, _ = stub_text(gen, number, fname, a, b)
        except (Skip, idl.NotationError) as e:
            gen.stub_skipped[fname] = str(e)
            continue
        stubs.append((number, fname, proto, body, entry, a, b))
    stubs.sort(key=lambda s: s[0])
    routed = stubs
    stubs = [s for s in stubs if s[1] not in engine and s[1] not in told]
    h = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
         '// The client stubs of the generated functions (their public entries:',
         '// zelapi/zel_api.h): a stub returns -2 for a missing pointer before anything',
         "// is sent, -11 when the call fails (no output written), else the peer's",
         '// status after copying every output.', '#pragma once', '',
         '#include "zel_gen_records.h"', '']
    h += ['%s;' % s[2] for s in stubs]
    h += ['']
    h += ['/// One generated stub and its public entry, for the checks that walk them.',
          'struct zel_gen_stub_row {', '  int number;', '  const char* name;', '};',
          'extern const zel_gen_stub_row zel_gen_stub_rows[];',
          'extern const int zel_gen_stub_row_count;', '',
          '/// The dispatch rows of the generated functions, handed to the API tables',
          '/// for the functions their own rows leave empty (once; every stub calls it).',
          'void zel_gen_register_rows();',
          '/// The generated row of function n (result: the result side), or null.',
          'const struct xdr_table_row* zel_gen_row_lookup(int n, int result);']
    write(os.path.join(out_dir, 'zel_gen_stubs.h'), h)
    # every stub goes into one of the files the build names, however many
    # it names (some 400 to a file when it names enough)
    files = min(gen.stub_files, max(1, -(-len(stubs) // per_file)))
    chunk = max(1, -(-len(stubs) // files))
    for k in range(gen.stub_files):
        part = stubs[k * chunk:(k + 1) * chunk] if k < files else []
        c = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
             '#include <cstring>', '', '#include "coreservices/coreutil.h"',
             '#include "zelconn/zel_engine.h"', '#include "zelconn/zel_envelopes.h"',
             '#include "zelapi/zel_api.h"', '#include "zel_gen_stubs.h"', '']
        if part:
            c += ['namespace {', '',
                  "// One call of the session (connection type index 0) with the stub's own",
                  '// result record: the retrying path when the connection is asynchronous.',
                  'bool zelgen%d_call(int function, void* arguments, void* result) {' % k,
                  '  zel_gen_register_rows();',
                  '  server_to_client_in16 header{};', '  header.function_code = function;',
                  '  header.record = arguments;', '  server_to_client_out16 descriptor{};',
                  '  descriptor.record = result;',
                  '  const int ok = get_rpc_entry_async_flag(0) != 0',
                  '                     ? zeld_client(0, function, &header, &descriptor, 0)',
                  '                     : call_client(0, function, &header, &descriptor, 0);',
                  '  return ok != 0;', '}', '', '}  // namespace', '']
        for s in part:
            c += [ln.replace('STUBCALL', 'zelgen%d_call' % k) for ln in s[3]]
        part_entries = [s[4] for s in part if listed is None or s[1] in listed]
        if part_entries:
            c += ['', 'extern "C" {'] + part_entries + ['}']
        write(os.path.join(out_dir, 'zel_gen_stubs_%d.cpp' % k), c)
    rows = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
            '#include <algorithm>', '', '#include "zelmarshal/zel_xdr_dispatch.h"',
            '#include "zelxdr/zel_xdr_interp.h"', '#include "zel_gen_stubs.h"', '',
            'extern const zel_gen_stub_row zel_gen_stub_rows[] = {']
    rows += ['    {%d, "%s"},' % (s[0], s[1]) for s in stubs] or ['    {-1, nullptr},']
    rows += ['};', 'extern const int zel_gen_stub_row_count = %d;' % len(stubs), '']
    rows += dispatch_rows_text(routed, held, gen)
    write(os.path.join(out_dir, 'zel_gen_stub_rows.cpp'), rows)
    emit_stub_runs(stubs, out_dir)
    return stubs


def run_argument(t, ptype, source, scalar):
    """The expression handing member t of the record at source (a pointer
    named so) to a stub's parameter of type ptype."""
    if scalar:
        if t.dims:
            return 'reinterpret_cast<%s>(%s)' % (ptype, source)
        if t.ptr or t.base.endswith('*') or t.base in SCALARS:
            return '*static_cast<%s const*>(%s)' % (t.spelled(), source)
        return 'static_cast<%s>(%s)' % (ptype, source)
    if t.dims:
        return 'reinterpret_cast<%s>(&%s)' % (ptype, source)
    if t.ptr:
        return 'const_cast<%s>(%s)' % (ptype, source)
    if t.base.endswith('*') or t.base in SCALARS:
        return source
    return '&' + source


def emit_stub_runs(stubs, out_dir):
    """Every generated stub called from records: its inputs read from an
    argument record, its outputs written into a result record (the status
    into its first member), for the checks that carry every stub's call."""
    h = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
         '// Every generated stub called from records, for the checks that',
         '// carry each call: inputs from an argument record, outputs into a result',
         '// record, the returned status into the result\'s status. Not in the product.',
         '#pragma once', '', '#include <cstddef>', '',
         'struct zel_gen_stub_run {', '  int number;',
         '  int (*run)(const void* arguments, void* result);',
         '  size_t argument_size;  // 0: no argument record',
         '  size_t result_size;', '};',
         'extern const zel_gen_stub_run zel_gen_stub_runs[];',
         'extern const int zel_gen_stub_run_count;']
    write(os.path.join(out_dir, 'zel_gen_stub_runs.h'), h)
    c = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
         '#include <cstdint>', '', '#include "zel_gen_stub_runs.h"', '#include "zel_gen_stubs.h"',
         '', 'namespace {', '']
    table = []
    for number, fname, _, _, _, a, b in stubs:
        args = []
        if a is not None:
            for member, t, _ in a.members:
                ptype, _ = stub_param(t, False)
                source = 'in' if a.scalar else \
                    'static_cast<const %s*>(in)->%s' % (a.struct, member)
                args.append(run_argument(t, ptype, source, a.scalar))
        for member, t, _ in (b.members[1:] if b else []):
            ptype, _ = stub_param(t, True)
            source = 'static_cast<%s*>(out)->%s' % (b.struct, member)
            args.append('reinterpret_cast<%s>(&%s)' % (ptype, source) if t.dims else '&' + source)
        c.append('int zelgen_run_%d(const void* in, void* out) {' % number)
        c.append('  (void)in;')
        c.append('  const int status = %s_clnt(%s);' % (fname, ', '.join(args)))
        c.append('  *static_cast<int32_t*>(out) = status;')
        c.append('  return status;')
        c.append('}')
        size_in = '0'
        if a is not None and a.scalar:
            c.append('struct zelgen_in_%d { %s; };' % (number, a.members[0][1].decl('v')))
            size_in = 'sizeof(zelgen_in_%d)' % number
        elif a is not None:
            size_in = 'sizeof(%s)' % a.struct
        size_out = 'sizeof(int32_t)' if b is None or b.scalar else 'sizeof(%s)' % b.struct
        table.append('    {%d, zelgen_run_%d, %s, %s},' % (number, number, size_in, size_out))
    c += ['', '}  // namespace', '', 'extern const zel_gen_stub_run zel_gen_stub_runs[] = {']
    c += table or ['    {-1, nullptr, 0, 0},']
    c += ['};', 'extern const int zel_gen_stub_run_count = %d;' % len(table)]
    write(os.path.join(out_dir, 'zel_gen_stub_runs.cpp'), c)


ROW_RE = re.compile(r'^ZEL_(ARG|RESULT)_ROW\((\d+),\s*(\w+),')


def core_table_rows(api_dir):
    """The rows the marshalling core's own tables hold (api_rows.inc): (number,
    result) -> routine. Those rows are written there alone: the core's tables
    answer for them before any generated row is looked up."""
    rows = {}
    path = os.path.join(api_dir, 'marshalling', 'api_rows.inc')
    if os.path.exists(path):
        for line in open(path, encoding='utf-8'):
            m = ROW_RE.match(line)
            if m:
                rows[(int(m.group(2)), 1 if m.group(1) == 'RESULT' else 0)] = m.group(3)
    return rows


def dispatch_rows_text(stubs, core_rows_held, gen=None):
    """The argument and result rows of the stubbed functions and of the older
    tables (then the one-handle rows), by number, but for those the core's
    tables hold."""
    adapters = {}
    sides = {0: [], 1: []}
    taken = set()
    for number, result, routine, pointee in (gen.older_sides if gen else []):
        if (number, result) in core_rows_held or (number, result) in taken:
            continue
        taken.add((number, result))
        if pointee is not None:
            adapters[routine] = pointee
            routine = 'zelgend_%s' % routine[4:]
        sides[result].append((number, routine))
    for s in stubs:
        for result, side in ((0, s[5]), (1, s[6])):
            if side is None or side.routine is None:
                continue
            routine = side.routine
            if (s[0], result) in core_rows_held or (s[0], result) in taken:
                continue
            taken.add((s[0], result))
            if side.pointee is not None:
                adapters[routine] = side.pointee
                routine = 'zelgend_%s' % routine[4:]
            sides[result].append((s[0], routine))
    # the rows of the generated functions without a stub: their records (or
    # field routines, or routines written by hand) reach the tables all the same
    for number, fname, acell, bcell in (gen.rows if gen else []):
        for result, cell, suffix in ((0, acell, '_in'), (1, bcell, '_out')):
            if cell.startswith('see ') or (number, result) in core_rows_held or \
                    (number, result) in taken:
                continue
            side = older_side(gen, cell, fname, suffix)
            if side is None:
                continue
            routine, pointee = side
            taken.add((number, result))
            if pointee is not None:
                adapters[routine] = pointee
                routine = 'zelgend_%s' % routine[4:]
            sides[result].append((number, routine))
    for number, result in (gen.single_handle if gen else []):
        if (number, result) not in core_rows_held and (number, result) not in taken:
            taken.add((number, result))
            sides[result].append((number, 'zel_xdr_elem_handle'))
    out = ['namespace {', '']
    for r, pointee in sorted(adapters.items()):
        out.append('int zelgend_%s(XDR* x, void* p) { return %s(x, static_cast<%s>(p)); }'
                   % (r[4:], r, pointer_to(pointee)))
    out.append('')
    for result, tag in ((0, 'args'), (1, 'results')):
        rows = sorted(sides[result])
        out.append('constexpr int kZelgen_%s_numbers[] = {%s};'
                   % (tag, ', '.join(str(n) for n, _ in rows) or '-1'))
        out.append('const xdr_table_row kZelgen_%s_rows[] = {' % tag)
        out += ['    {%s, nullptr, nullptr},' % r for _, r in rows] or \
            ['    {nullptr, nullptr, nullptr},']
        out.append('};')
        out.append('constexpr int kZelgen_%s_count = %d;' % (tag, len(rows)))
    out += ['', 'const xdr_table_row* zelgend_find(const int* numbers, const xdr_table_row* rows,',
            '                                   int count, int n) {',
            '  const int* end = numbers + count;',
            '  const int* at = std::lower_bound(numbers, end, n);',
            '  return at != end && *at == n ? &rows[at - numbers] : nullptr;', '}', '',
            '}  // namespace', '',
            'const xdr_table_row* zel_gen_row_lookup(int n, int result) {',
            '  return result != 0',
            '             ? zelgend_find(kZelgen_results_numbers, kZelgen_results_rows,',
            '                            kZelgen_results_count, n)',
            '             : zelgend_find(kZelgen_args_numbers, kZelgen_args_rows, '
            'kZelgen_args_count, n);',
            '}', '',
            'void zel_gen_register_rows() {',
            '  static const bool registered = (zel_api_set_row_lookup(zel_gen_row_lookup), true);',
            '  (void)registered;', '}']
    return out


# ---------------------------------------------------------------- callbacks
# The callbacks of callbacks.idl: their records (run by the record
# interpreter like the API's) and their services, in zel_gen_callbacks.cpp.
CALLBACK_COUNT = 305  # rows 0 to 304
CALLBACK_SERVICE_RE = re.compile(r'^([PC])(?:\(missing=(\w+)\))?: (.*)-> (\S+)$')
CALLBACK_MISSING = {None: 'ZEL_CB_MISSING_ERROR', '0': 'ZEL_CB_MISSING_ZERO',
                    'skip': 'ZEL_CB_MISSING_SKIP', 'keep': 'ZEL_CB_MISSING_KEEP'}


def collect_callbacks(gen, idl_dir):
    """(number, name, {direction: record or None (left out) or 'none'}, service)
    of every row of callbacks.idl; [] without the table."""
    path = os.path.join(idl_dir, 'callbacks.idl')
    rows = []
    if not os.path.exists(path):
        return rows
    gen.where = 'callbacks.idl'
    for line in open(path, encoding='utf-8'):
        if line.startswith('#') or not line.strip():
            continue
        cols = line.rstrip('\n').split('\t')
        n = int(cols[0])
        recs = {}
        for d, cell, suffix in (('A', cols[2], 'in'), ('B', cols[3], 'out')):
            if cell == 'none':
                recs[d] = 'none'
                continue
            recs[d] = None
            if cell.startswith('hand:'):
                continue
            struct = 'zel_cb%d_%s' % (n, suffix)
            try:
                recs[d] = gen.record(struct, 'xdr_' + struct, idl.parse_record(cell), n, d,
                                     'callbacks.idl')
            except Skip:
                pass  # counted as left out
        rows.append((n, cols[1], recs, cols[4]))
    gen.where = ''
    return rows


def callback_value(word, recs):
    """(kind, source, offset) of one value a service passes: kind i (int),
    d (double) or p (address); None when the record it names was left out."""
    if word == '0':
        return 'i', 'ZEL_CB_ZERO', '0'
    if word == 'plot':
        return 'p', 'ZEL_CB_PLOT', '0'
    if word.startswith('data'):
        return 'p', 'ZEL_CB_DATA', word[4:] or '0'
    address = word.startswith('&')
    side = recs.get('A' if word.lstrip('&')[0] == 'a' else 'B')
    if not isinstance(side, Record):
        return None
    pos = int(word.lstrip('&')[1:])
    t = side.types.get(pos)
    if t is None:
        return None
    off = 'offsetof(%s, %s)' % (side.struct, side.name_of(pos))
    if word[0] == 'r' or word[1] == 'r':
        return 'p', 'ZEL_CB_RESULT_AT', off
    if address:
        return 'p', 'ZEL_CB_ARG_AT', off
    if isinstance(t, tuple) or t.ptr:
        return 'p', 'ZEL_CB_ARG_POINTER', off
    if t.dims or t.base not in ('int32_t', 'uint32_t', 'double'):
        return 'p', 'ZEL_CB_ARG_AT', off
    return ('d' if t.base == 'double' else 'i'), \
        ('ZEL_CB_ARG_DOUBLE' if t.base == 'double' else 'ZEL_CB_ARG_WORD'), off


def emit_callbacks(gen, rows, out_dir):
    c = ['// Generated by api/tools/generate.py from api/idl/callbacks.idl: do not edit.',
         '#include <cstddef>', '', '#include "zel_gen_records.h"',
         '#include "zelxdr/zel_callback_rows.h"', '',
         '#pragma GCC diagnostic ignored "-Winvalid-offsetof"', '']
    recs = [r for _, _, rs, _ in rows for r in rs.values() if isinstance(r, Record)]
    used = set()
    for r in recs:
        for e in all_entries(r.entries):
            if (e.get('proc') or '').startswith('zelgen_call_'):
                used.add(e['proc'])
    h = ['// Generated by api/tools/generate.py from api/idl/callbacks.idl: do not edit.',
         '#pragma once', '', '#include "zel_gen_records.h"', '',
         '/// The records of the callbacks (zel_cb<n>_in, zel_cb<n>_out), members in',
         '/// declared order, for the services written by hand.']
    for r in recs:
        h.append('struct %s {' % r.struct)
        for name, t in r.members():
            h += ['  ' + ln for ln in member_decl(name, t)]
        h.append('};')
    for d, name in (('A', 'args'), ('B', 'result')):
        sizes = ['sizeof(%s)' % r.struct for r in recs if r.direction == d]
        h += ['/// The largest %s record: what the runtime must allocate for one.' % name,
              'constexpr unsigned zel_cb_%s_size_max = [] {' % name,
              '  unsigned most = 0;',
              '  for (unsigned size : {%s}) most = size > most ? size : most;' % (', '.join(sizes) or '0u'),
              '  return most;', '}();']
    write(os.path.join(out_dir, 'zel_gen_callbacks.h'), h)
    c[3] = '#include "zel_gen_callbacks.h"'
    c.append('namespace {')
    for r_name, (adapter, pointee) in sorted(gen.adapters.items()):
        if adapter in used:
            c.append('int %s(XDR* x, void* p) { return %s(x, static_cast<%s>(p)); }'
                     % (adapter.replace('zelgen_', 'zelcb_'), r_name, pointer_to(pointee)))
    for r in recs:
        lines = [ln.replace('zelgen_call_', 'zelcb_call_') for ln in entries_text(r, r.entries)]
        flags = ' | '.join('ZEL_RF_%s' % f for f in sorted(r.flags)) or '0'
        c.append('const zel_field d_%s[] = {' % r.struct)
        c += ['    %s,' % ln for ln in lines] or ['    {ZEL_F_NONE, 0, 0, 0, 0, 0, 0, 0, nullptr},']
        c.append('};')
        c.append('const zel_record_desc desc_%s{d_%s, %d, %s};' % (r.struct, r.struct, len(lines), flags))
        c.append('int %s(XDR* xdrs, void* record) { return zel_xdr_record(xdrs, record, &desc_%s); }'
                 % (r.routine, r.struct))
    # one caller per shape of the values passed and of the result
    shapes = {}
    services = {}
    for n, _, rs, service in rows:
        m = CALLBACK_SERVICE_RE.match(service)
        if not m:
            continue
        words = [w.strip() for w in m.group(3).split(',') if w.strip()]
        values = [callback_value(w, rs) for w in words]
        reply = m.group(4)
        target = None
        if reply.startswith('r'):
            target = callback_value(reply.split('=')[0], rs)
            if target is None:
                continue
        if any(v is None for v in values):
            continue
        shape = ('v' if reply == 'none' else 'i') + ''.join(v[0] for v in values)
        shapes.setdefault(shape, len(shapes))
        services[n] = (m.group(1), CALLBACK_MISSING[m.group(2)], values, reply, target, shape)
    kinds = {'i': 'int32_t', 'd': 'double', 'p': 'void*'}
    for shape, k in sorted(shapes.items(), key=lambda kv: kv[1]):
        params = ', '.join(kinds[x] for x in shape[1:])
        args = ', '.join('v[%d].%s' % (i, x) for i, x in enumerate(shape[1:]))
        call = 'reinterpret_cast<%s (*)(%s)>(fn)(%s)' % ('void' if shape[0] == 'v' else 'int',
                                                         params, args)
        c.append('int zelcb_invoke_%d(void (*fn)(), const zel_cb_arg* v) { %s; }'
                 % (k, ('%s; return 0' % call) if shape[0] == 'v' else 'return ' + call))
        if not shape[1:]:
            c[-1] = c[-1].replace('const zel_cb_arg* v', 'const zel_cb_arg*')
    for n, (_, _, values, _, _, _) in sorted(services.items()):
        c.append('const zel_cb_value values_%d[] = {%s};'
                 % (n, ', '.join('{%s, %s}' % (v[1], v[2]) for v in values) or '{ZEL_CB_ZERO, 0}'))
    c += ['}  // namespace', '', 'extern const zel_cb_row zel_cb_rows[] = {']
    by_number = {n: (name, rs, service) for n, name, rs, service in rows}
    for n in range(CALLBACK_COUNT):
        name, rs, service = by_number.get(n, ('', {}, 'none'))
        cells = []
        for d in 'AB':
            r = rs.get(d)
            if isinstance(r, Record):
                cells += [r.routine, 'sizeof(%s)' % r.struct]
            elif r == 'none' or not rs:
                cells += ['nullptr', '0']
            else:
                cells += ['zel_cb_left_out', '0']
        if n in services:
            table, missing, values, reply, target, shape = services[n]
            store = 'ZEL_CB_STORE_NONE' if reply == 'none' else \
                'ZEL_CB_STORE_ZERO' if reply.endswith('=0') else 'ZEL_CB_STORE_RESULT'
            cells += ["'%s'" % table, missing, store, target[2] if target else '0',
                      str(len(values)), 'values_%d' % n, 'zelcb_invoke_%d' % shapes[shape]]
        else:
            cells += ['0', 'ZEL_CB_MISSING_ERROR', 'ZEL_CB_STORE_NONE', '0', '0', 'nullptr', 'nullptr']
        c.append('    {"%s", %s},' % (name, ', '.join(cells)))
    c += ['};', 'extern const int zel_cb_row_count = %d;' % CALLBACK_COUNT]
    write(os.path.join(out_dir, 'zel_gen_callbacks.cpp'), c)
    left = sum(1 for _, _, rs, _ in rows for r in rs.values() if r is None)
    sys.stderr.write('generate.py: %d callback records, %d left out, %d services of %d\n'
                     % (len(recs), left, len(services),
                        sum(1 for _, _, _, s in rows if s not in ('none', 'hand'))))


# The public entries answered in the client beside the forwarding ones and
# the obsolete ones: their prototypes as the public header gives them.
LOCAL_ENTRIES = ['int zel_async_session_check(void)']
ENTRY_HEADER = os.path.join('zelapi', 'zel_api.h')


def listed_entries(idl_dir):
    """(group, number or None, name) of every public entry, in link order."""
    rows = []
    with open(os.path.join(idl_dir, 'entries.idl'), encoding='utf-8') as fh:
        for line in fh:
            if not line.strip() or line.startswith('#'):
                continue
            g, n, name = line.rstrip('\n').split('\t')[:3]
            rows.append((int(g), None if n == '-' else int(n), name))
    return rows


def public_entries(stubs, engine, listed):
    """(group, number, name, parameter types) of every listed entry whose stub
    this build has, generated or run by the stub engine, in link order."""
    import stubtable
    protos = {s[1]: (s[0], s[2]) for s in stubs}
    for r, codes in engine:
        protos.setdefault(r.name, (r.number, stubtable.clnt_text(r, codes)[0]))
    out = []
    for g, _, name in listed:
        if name not in protos:
            continue
        number, proto = protos[name]
        inner = proto[proto.index('(') + 1:proto.rindex(')')]
        params = [] if inner in ('', 'void') else [p.rsplit(' ', 1)[0] for p in inner.split(', ')]
        out.append((g, number, name, params))
    return out


def entry_proto(name, params):
    return 'int %s(%s)' % (name, ', '.join('%s p%d' % (t, i) for i, t in enumerate(params, 1))
                            or 'void')


def hand_declarations(api_dir, names):
    """The declarations the client's own headers give of the named entries
    (written by hand: the session, message, object-area and command entries),
    in the order of names, with the function types and the structs they name:
    (declarations, aliases, structs)."""
    texts = []
    for path in sorted(glob.glob(os.path.join(api_dir, 'include', '*', 'zel_*.h')) +
                       glob.glob(os.path.join(api_dir, '*', 'include', '*', 'zel_*.h'))):
        if os.path.basename(path) == os.path.basename(ENTRY_HEADER):
            continue
        with open(path, encoding='utf-8') as fh:
            # comments out, one blank for every run of white space
            texts.append(' '.join(re.sub(r'//[^\n]*', '', fh.read()).split()))
    text = ' '.join(texts)
    aliases = dict(re.findall(r'using (\w+) = ([^;]+);', text))
    structs = {name: kind for kind, name in re.findall(r'\b(struct|union) (\w+) ?[{;]', text)}
    found, used_aliases, used_structs = [], [], []
    for name in names:
        m = re.search(r'(?:^|[;{}] ?)(?:extern "C" )?((?:int|void|uint32_t) %s\((?:[^;(]|\([^;()]*\))*\));'
                      % re.escape(name), text)
        if not m:
            continue
        decl = m.group(1).replace('( ', '(').replace(' )', ')')
        found.append(decl)
        words = re.findall(r'\b\w+\b', decl[decl.index('('):])
        for word in words:
            if word in aliases and word not in used_aliases:
                used_aliases.append(word)
                # what an alias names: a struct declared before it
                words += re.findall(r'\b\w+\b', aliases[word])
            elif word in structs and word not in used_structs:
                used_structs.append(word)
    return (found, ['using %s = %s;' % (a, aliases[a]) for a in used_aliases],
            ['%s %s;' % (structs[t], t) for t in sorted(used_structs)])


def emit_public_header(out_dir, entries, listed, hand=((), (), ())):
    """zelapi/zel_api.h: every public entry of this build with the API's types."""
    h = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
         "// The API's public entries: one C function per API function, bearing its",
         "// name, taking exactly its client stub's parameters and returning the stub's",
         '// status unchanged (0, a negative ZEL_TK_ code, or the session\'s own code).',
         '// ZelObsoleteEntry1 to ZelObsoleteEntry4 stand for the four obsolete',
         '// entries of the fifth group, which have no API name: each answers',
         '// ZEL_TK_OBSOLETE_FUNC at once.', '#pragma once', '', '#include <cstdint>', '',
         '#include "zel_gen_records.h"', '#include "zelapi/zel_launcher_api.h"',
         '#include "zelapi/zel_status.h"', '', 'extern "C" {', '']
    group = None
    for g, _, name, params in entries:
        if g != group:
            h.append('// group %d' % g)
            group = g
        h.append('%s;' % entry_proto(name, params))
    decls, aliases, structs = hand
    if decls:
        h += ['', '// written by hand: the session, message, object-area and command entries']
        h += list(structs) + list(aliases) + ['%s;' % d for d in decls]
    h += ['', '// answered in the client'] + ['%s;' % p for p in LOCAL_ENTRIES]
    h += ['int %s(void);' % name for g, n, name in listed if n is None and g == 5]
    h += ['', '}  // extern "C"']
    os.makedirs(os.path.join(out_dir, 'zelapi'), exist_ok=True)
    write(os.path.join(out_dir, ENTRY_HEADER), h)


def entry_argument(t, k):
    if '*' in t:
        return 'reinterpret_cast<%s>(a.p[%d])' % (t, k)
    if t in ('double', 'float'):
        return 'static_cast<%s>(a.d[%d])' % (t, k)
    return 'static_cast<%s>(a.w[%d])' % (t, k)


def emit_entry_runs(out_dir, entries):
    """Every public entry beside its stub, both called through one thunk per
    parameter list, for the checks that prove the entries forward."""
    most = max([len(p) for _, _, _, p in entries] + [1])
    h = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
         '// Every public entry of this build beside its stub, each called through',
         '// the thunk of its parameter list with the arguments of a zel_entry_args.',
         '// Not in the product.', '#pragma once', '', '#include <cstdint>', '',
         'constexpr int ZEL_ENTRY_MAX_PARAMS = %d;' % most,
         'struct zel_entry_args {', '  int32_t w[ZEL_ENTRY_MAX_PARAMS];  // words',
         '  double d[ZEL_ENTRY_MAX_PARAMS];  // doubles', '  void* p[ZEL_ENTRY_MAX_PARAMS];  // pointers',
         '};', 'using zel_any_fn = void (*)();', 'struct zel_entry_run {', '  int number;',
         '  const char* name;', '  zel_any_fn entry;', '  zel_any_fn stub;',
         '  int (*call)(zel_any_fn f, const zel_entry_args& a);', '  int params;',
         '  unsigned pointers;  // bit k: parameter k is a pointer',
         '  unsigned outputs;   // bit k: a pointer to what the call writes',
         '  unsigned doubles;   // bit k: a double', '};',
         'extern const zel_entry_run zel_entry_runs[];', 'extern const int zel_entry_run_count;']
    write(os.path.join(out_dir, 'zel_gen_entry_runs.h'), h)
    thunks, table = {}, []
    c = ['// Generated by api/tools/generate.py from api/idl: do not edit.',
         '#include "zel_gen_entry_runs.h"', '', '#include "zel_gen_stubs.h"',
         '#include "zel_stub_clnt.h"', '#include "zelapi/zel_api.h"', '', 'namespace {', '']
    for g, number, name, params in entries:
        key = tuple(params)
        if key not in thunks:
            k = len(thunks)
            thunks[key] = 'zel_entry_thunk_%d' % k
            c.append('int %s(zel_any_fn f, const zel_entry_args& a) {' % thunks[key])
            c.append('  (void)a;')
            c.append('  return reinterpret_cast<int (*)(%s)>(f)(%s);' % (
                ', '.join(params) or 'void',
                ', '.join(entry_argument(t, i) for i, t in enumerate(params))))
            c.append('}')
        bits = lambda pred: sum(1 << i for i, t in enumerate(params) if pred(t))
        table.append('    {%d, "%s", reinterpret_cast<zel_any_fn>(%s), '
                     'reinterpret_cast<zel_any_fn>(%s_clnt), %s, %d, 0x%x, 0x%x, 0x%x},' % (
                         number, name, name, name, thunks[key], len(params),
                         bits(lambda t: '*' in t),
                         bits(lambda t: '*' in t and not t.startswith('const ')),
                         bits(lambda t: t in ('double', 'float'))))
    c += ['', '}  // namespace', '', 'extern const zel_entry_run zel_entry_runs[] = {']
    c += table or ['    {-1, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 0},']
    c += ['};', 'extern const int zel_entry_run_count = %d;' % len(table)]
    write(os.path.join(out_dir, 'zel_gen_entry_runs.cpp'), c)


def main(argv):
    args = [a for a in argv[1:] if not a.startswith('--')]
    ranges = []
    files = 16
    stub_files = 0
    for i, a in enumerate(argv):
        if a.startswith('--ranges='):
            for part in filter(None, a[len('--ranges='):].split(',')):
                lo, hi = part.split('-')
                ranges.append((int(lo), int(hi)))
        if a == '--files':
            files = int(argv[i + 1])
        if a == '--stub-files':
            stub_files = int(argv[i + 1])
    args = [a for a in args if not re.match(r'^[\d,-]*$', a)]
    idl_dir, api_dir, out_dir = args[:3]
    gen = Generator(CoreRoutines(api_dir))
    collect(gen, idl_dir, ranges)
    callbacks = collect_callbacks(gen, idl_dir)
    emit(gen, out_dir, files)
    emit_callbacks(gen, callbacks, out_dir)
    if stub_files:
        gen.stub_files = stub_files
        # The stubs of the older areas' rows run in the stub engine (stubtable.py):
        # their records' dispatch rows stay, their guessed stubs go.
        import stubtable
        engine = {r.name for r, _ in stubtable.engine_stubs(idl_dir, api_dir)}
        hand = stubtable.hand_clnt(api_dir)
        told = {r.name for r in stubtable.read_rows(idl_dir)[0] if r.name in hand}
        listed = listed_entries(idl_dir)
        stubs = emit_stubs(gen, out_dir, taken_names(api_dir, idl_dir), core_table_rows(api_dir),
                           engine=engine, told=told, listed={e[2] for e in listed})
        entries = public_entries(stubs, stubtable.engine_stubs(idl_dir, api_dir), listed)
        # the listed entries the generator does not write nor the launcher's
        # header declare: their own headers' declarations
        with open(os.path.join(api_dir, 'include', 'zelapi', 'zel_launcher_api.h'), encoding='utf-8') as fh:
            launcher = set(re.findall(r'\b(\w+)\(', fh.read()))
        written = {e[2] for e in entries} | {p.split('(')[0].split()[-1] for p in LOCAL_ENTRIES}
        obsolete = {n for g, num, n in listed if num is None and g == 5}
        others = [n for g, num, n in listed if n not in written and n not in launcher and n not in obsolete]
        emit_public_header(out_dir, entries, listed, hand_declarations(api_dir, others))
        emit_entry_runs(out_dir, entries)
        sys.stderr.write('generate.py: %d stubs, %d not stubbed\n'
                         % (len(stubs), len(gen.stub_skipped)))
    reasons = {}
    for why in gen.skipped.values():
        key = why.split(' ')[0] + ' ' + (why.split(' ')[1] if ' ' in why else '')
        reasons[key] = reasons.get(key, 0) + 1
    sys.stderr.write('generate.py: %d records, %d left out (hand-written), %d not run: %s\n'
                     % (len(gen.records), len(gen.left_out), len(gen.skipped),
                        ', '.join('%s %d' % kv for kv in sorted(reasons.items()))))
    if gen.unwritten:
        sys.stderr.write('generate.py: %d rows to write by hand, not written yet: %s\n'
                         % (len(gen.unwritten), ', '.join(
                             '%d %s' % (n, r[4:]) for r, n in sorted(gen.unwritten.items(),
                                                                    key=lambda kv: kv[1]))))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Writes what an application builds against, from the build's entry
declarations (zelapi/zel_api.h in the generated tree) and the interface
tables (the generated records beside the declarations among them):

OUT_DIR receives
  include/zelapi/zelapi.h      every public entry, C99 and C++ alike
  include/zelapi/zel_records.h the records a caller fills or receives
  zelapi_ui.c                  the second family's module: its entries
  zelapi_ui_table.cpp          the table the first library hands that module
  layout_public.c, layout_library_<k>.cpp, layout_parts.h
                               each record's size and offsets, both ways
  zelapi.ld, zelapi.map        the first library's entries and its exports
  zelapi_ui.map                the module's exports
  untyped.txt                  every untyped pointer parameter, its kind and why
  man/man3/<entry>.3, zelapi.3 the reference: a page per entry, and the index

A parameter takes the type the stub row gives it (handles, records,
arrays of records, wide and narrow texts, callbacks); a block the row
gives by its size takes the record its field in the record tables names,
when the header can define that record at the block's size; a handle takes
the type of its kind where the function's name tells it (handlekinds.py,
api/idl/handles.idl). A pointer left untyped must have its kind listed with
a reason in api/idl/untyped.idl, or the tool fails (exit status 1) naming
it. Each declaration gets its comment from the tables (apiref.py).

    pubheader.py IDL_DIR API_DIR ENTRY_HEADER OUT_DIR [--version X.Y.Z]
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import apiref  # noqa: E402
import handlekinds  # noqa: E402
import idl  # noqa: E402
import oracle  # noqa: E402
import stubrows  # noqa: E402
import stubtable  # noqa: E402

# The groups of the second family (entries.idl), in a module of their own.
SECOND_FAMILY = {7, 8}
# The version markers: the second family's closes its module.
MARKERS_FIRST = ['i_am_332012120_000', 'i_am_332013030_000', 'i_am_332013180_000',
                 'dont_ever_call_me_000', 'dont_ever_call_me_l01_000', 'dont_ever_call_me_l03_000']
MARKER_SECOND = 'dont_ever_call_me_k03_000'
LOCAL = ['zel_async_session_check']
# The connection runtime's calls an application connects and converts text with.
CONNECTION = ['qsvConnectSession', 'ZelvoConnectWS', 'qsvDisconnectSession', 'ZelCharstringToWidestring']
# The one name the first library exports beside the entries: the second
# family's module reaches the stubs through it.
DOOR = 'zelapi_ui_entries'
# The library's own version, asked at run time.
VERSION_QUERY = 'zelapi_version'
SONAME_VERSION = 1

# Records a caller fills or passes by value, copied from the client's own
# headers when their members are plain words, doubles and wide buffers.
FULL_RECORDS = ['ZelModelitem', 'ZelTKUIPoint', 'ZelTKUIRect', 'ZelTKUIArc', 'ZelTKUISize']
# Element kinds of the rows as public types.
ELEMENT = {'int': 'int32_t', 'handle': 'ZelHandle', 'double': 'double', 'item': 'ZelModelitem'}
# Blocks the rows name by their shape: so many doubles.
BLOCK_SHAPES = {'pt2': ('double', '[2]'), 'pt3': ('double', '[3]'), 'box': ('double', '[2][3]'),
                'mat4': ('double', '[4][4]')}


def block_shape(alias, element=False):
    """(element, dims) of a block the rows name by its shape, or None: as
    an element of an array the whole block, alone its first row (a point
    passes as its first coordinate's address, a matrix as its first row's)."""
    shape = BLOCK_SHAPES.get(alias)
    m = re.fullmatch(r'(dbl|ints)(\d+)', alias or '')
    if m:
        shape = ('double' if m.group(1) == 'dbl' else 'int32_t'), '[%s]' % m.group(2)
    if shape is None:
        return None
    base, dims = shape
    return (base, dims) if element else (base, dims[dims.index(']') + 1:])


class Untyped(Exception):
    def __init__(self, kind):
        super().__init__(kind)
        self.kind = kind


def split_params(inner):
    if inner.strip() in ('', 'void'):
        return []
    out, depth, cur = [], 0, ''
    for ch in inner:
        if ch == ',' and depth == 0:
            out.append(cur.strip())
            cur = ''
            continue
        depth += ch in '(['
        depth -= ch in ')]'
        cur += ch
    out.append(cur.strip())
    return out


def param_type_name(p):
    """(type text with @ for the name, name or None) of one C parameter."""
    if p == '...':
        return '...', None
    m = re.match(r'^(.*\(\*)(\w+)(\).*)$', p)
    if m:
        return m.group(1) + '@' + m.group(3), m.group(2)
    m = re.match(r'^(.*?[\s*&])(\w+)$', p)
    if m and m.group(2) not in ('int', 'double', 'char', 'void') and not m.group(1).strip().endswith('struct'):
        return m.group(1).rstrip() + ' @', m.group(2)
    return p + ' @', None


def LAUNCHER_TYPES(text):
    text = re.sub(r'//[^\n]*', '', text)
    text = re.sub(r'\bZelName (\w+)', r'char16_t* \1', text)
    text = re.sub(r'\bZelMdlType\b', 'int', text)
    text = re.sub(r'\bZelMdl\b', 'ZelHandle', text)
    return re.sub(r',\s+', ', ', text)


def read_entries(header):
    """{name: (return type, [parameter texts])} of the generated declarations."""
    return read_entries_text(open(header, encoding='utf-8').read())


def read_entries_text(text):
    out = {}
    for m in re.finditer(r'^(int|uint32_t|void) (\w+)\((.*)\);$', text, re.M):
        out.setdefault(m.group(2), (m.group(1), split_params(m.group(3))))
    return out


def listed(idl_dir, numbers=False):
    rows = []
    for line in open(os.path.join(idl_dir, 'entries.idl'), encoding='utf-8'):
        if line.strip() and not line.startswith('#'):
            g, n, name = line.rstrip('\n').split('\t')[:3]
            rows.append((int(g), None if n == '-' else int(n), name) if numbers else (int(g), name))
    return rows


def record_cells(idl_dir):
    """{number: (arguments, results)} of the record tables."""
    out = {}
    for path in sorted(os.listdir(idl_dir)):
        if not re.match(r'(gen1|gen2|older)-', path):
            continue
        for line in open(os.path.join(idl_dir, path), encoding='utf-8'):
            cols = line.rstrip('\n').split('\t')
            if len(cols) >= 4 and cols[0].isdigit():
                out.setdefault(int(cols[0]), (cols[2], cols[3]))
    return out


def declared_fields(cell):
    """The top-level fields of a record cell in declared order, or None when
    the cell is no plain list (conditions, gates, a routine written by hand)."""
    try:
        rec = idl.parse_record(cell)
    except idl.NotationError:
        return None
    if rec['k'] != 'rec':
        return [] if rec['k'] == 'none' else None
    # a condition's fields and a gate's first arm take positions of their own
    fields = []
    for f in rec['fields']:
        if f['k'] == 'cond':
            fields += f['a']
        elif f['k'] == 'gate':
            if f['b'] is not None and len(f['b']) != len(f['a']):
                return None
            fields += f['a']
        else:
            fields.append(f)
    if any(f['k'] in ('cond', 'gate') for f in fields):
        return None
    if rec.get('order'):
        if max(rec['order']) > len(fields):
            return None
        return [fields[i - 1] for i in rec['order']]
    return [f for f in fields if not (f['k'] == 'form' and f.get('f') == 'again')]


def row_fields(row, cells):
    """{parameter position: the record field it travels in} of a stub row,
    where the row's parameters and the records' members pair one to one."""
    if row.number not in cells:
        return {}
    a, b = (declared_fields(c) for c in cells[row.number])
    out = {}
    sent = [i for i, x in enumerate(row.args, 1) if x['dir'] in ('in', 'io', 'clr') and x['k'] not in stubrows.UNSENT]
    sent = row.notes.get('order', sent)
    if a is not None and len(a) == len(sent):
        out.update(zip(sent, a))
    if b is not None and row.outputs:
        # the status first, or after the outputs where the row says at which offset
        status_last = bool(row.notes.get('status'))
        results = None
        if len(b) == len(row.outputs) + 1:
            results = b[:-1] if status_last else b[1:]
        elif len(b) == len(row.outputs) and 'proc' in row.notes:
            results = b
        if results is not None:
            for pos, f in zip(row.outputs, results):
                out.setdefault(pos, f)
    return out


# Words of the record notation that stand for a record of their own:
# (element, dimensions).
WORD_RECORDS = {'compath': ('ZelAsmcomppath', ''), 'item': ('ZelModelitem', ''), 'pnt3': ('double', '[3]'),
                'uv': ('double', '[2]'), 'matrix': ('double', '[4][4]'), 'name': ('ZelWchar', '[32]'),
                'path': ('ZelWchar', '[260]'), 'wtext': ('ZelWchar', '[260]')}
SIZED_RECORDS = {'wchar': 'ZelWchar', 'path': 'ZelWchar', 'wtext': 'ZelWchar', 'text': 'char', 'charbuf': 'char'}
# Blocks the stub rows name (stubrows.BLOCKS) that are a record of the client.
ALIAS_RECORDS = {'xsec': 'ZelNamedOwner', 'faminst': 'ZelFaminstance', 'famitem': 'ZelFamtableItem',
                 'idpath': 'ZelIdPath', 'pattern': 'ZelPattern', 'color': 'ZelColor', 'layeritem': 'ZelLayerItem'}
# Words of a vector's elements.
PRIM_ELEMENTS = {'char': 'char', 'double': 'double', 'int': 'int32_t', 'enum': 'int32_t', 'item': 'ZelModelitem',
                 'handle': 'ZelHandle'}
# Forms that hold one element (or point to it) in the caller's memory.
HOLDING_FORMS = {'pointer', 'optref', 'ref', 'xref', 'flag', 'array', 'counted', 'tagged', 'tagged+', 'xarray',
                 'ptrs', 'dynptrs', 'growable', 'run'}


class RecordTypes:
    """The C type of each routine the record tables name, from the client's
    headers (the record a routine's declaration takes) and the generated
    records (a generated routine's record bears its name)."""

    def __init__(self, api_dir, generated_header):
        self.by_routine = {}
        paths = []
        for root, dirs, files in os.walk(api_dir):
            dirs[:] = sorted(d for d in dirs if d not in ('tests', 'bench', 'fuzz', 'tools', 'idl', 'package'))
            paths += [os.path.join(root, f) for f in sorted(files)
                      if f.endswith('.h') and os.sep + 'include' + os.sep in os.path.join(root, f)]
        generated = ''
        if generated_header and os.path.exists(generated_header):
            with open(generated_header, encoding='utf-8') as fh:
                generated = fh.read()
        for path in paths:
            with open(path, encoding='utf-8') as fh:
                text = fh.read()
            for r, t in re.findall(r'\bint (xdr_\w+)\(XDR\* \w+, (?:const )?(\w+)\* \w+\);', text):
                if t != 'void':
                    self.by_routine.setdefault(r.lower(), t)
        structs = set(re.findall(r'^struct (\w+) \{', generated, re.M))
        for r in re.findall(r'\bint (xdr_\w+)\(XDR\* \w+, void\* record\);', generated):
            if r[4:] in structs:
                self.by_routine.setdefault(r.lower(), r[4:])

    def of(self, routine):
        # the tables spell some routines as the core does not (oracle.TABLE_SPELLINGS)
        return self.by_routine.get(routine.lower()) or \
            self.by_routine.get(oracle.TABLE_SPELLINGS.get(routine, routine).lower())


def field_record(field, types):
    """(element, dimensions) of the record a field names, looking through
    the forms that hold or point to one; None when it names none."""
    if field is None:
        return None
    k = field['k']
    if k == 'named':
        t = types.of(field['r'])
        return (t, '') if t else None
    if k == 'prim' and field['t'] in WORD_RECORDS:
        return WORD_RECORDS[field['t']]
    if k == 'sized' and field['t'] in SIZED_RECORDS:
        return SIZED_RECORDS[field['t']], '[%d]' % field['n']
    if k == 'form' and field.get('f') == 'vector' and field.get('el') is not None and 'size' in field:
        el = field['el']
        inner = (PRIM_ELEMENTS[el['t']], '') if el['k'] == 'prim' and el['t'] in PRIM_ELEMENTS \
            else field_record(el, types)
        return (inner[0], '[%d]%s' % (field['size'], inner[1])) if inner else None
    if k == 'form' and field.get('f') in HOLDING_FORMS and field.get('el') is not None:
        return field_record(field['el'], types)
    return None


def plain_fields(cell):
    """The fields of a record cell of plain words in travel order, or None
    when the cell is more than that (conditions, orders, nesting)."""
    cell = cell.split('; ')[0].strip()
    if cell == 'none':
        return []
    if re.search(r'[\[\]{}()]|see |hand:', cell):
        return None
    return cell.split(', ')


def cell_handles(cells, number, count):
    """The positions of the stub's parameters that the records give as handles."""
    if number not in cells:
        return set()
    a, b = (plain_fields(c) for c in cells[number])
    if a is None or b is None or (b and b[0] != 'status'):
        return set()
    fields = a + b[1:]
    if len(fields) != count:
        return set()
    return {i for i, f in enumerate(fields) if f == 'handle'}


def allowed_untyped(idl_dir):
    """{kind: reason} of untyped.idl."""
    out = {}
    path = os.path.join(idl_dir, 'untyped.idl')
    for line in open(path, encoding='utf-8'):
        if line.strip() and not line.startswith('#'):
            kind, reason = line.rstrip('\n').split('\t', 1)
            if not reason.strip():
                raise SystemExit('untyped.idl: %s has no reason' % kind)
            out[kind] = reason
    return out


def element_type(e, named):
    k = e['k']
    if k in ELEMENT:
        return ELEMENT[k], ''
    if k == 'named':
        name = e['r'][4:]
        named.add(name)
        return name, ''
    if k == 'w':
        return 'ZelWchar', '[%d]' % e['n']
    if k == 'c':
        return 'char', '[%d]' % e['n']
    if k == 'wdyn':
        return 'ZelWchar*', ''
    if k == 'cdyn':
        return 'char*', ''
    if k == 'blk':
        shape = block_shape(e.get('alias'), element=True)
        if shape:
            return shape
    raise Untyped('element ' + (e.get('alias') or k))


def block_bytes(e):
    """The bytes of a block or record element, or None."""
    if e['k'] == 'blk':
        return e['n']
    if e['k'] == 'rec':
        return 4 * e['n']
    return None


def strip_first(dims):
    """A block passed alone points to its first element: double[2][3] as double (*)[3]."""
    return dims[dims.index(']') + 1:] if dims else ''


class Typing:
    """The record a parameter's field names, for the blocks the row gives
    only by size: what each block became and the sizes they must have."""

    def __init__(self, named, records=None):
        self.named, self.records = named, records
        self.sizes = []  # (public type text, the row's bytes)

    def record(self, e, record):
        """(element, dimensions) of a block element whose field names a
        record the public header can define (one it could only declare could
        not be filled by the caller: the block stays untyped), or whose name
        in the row does (ALIAS_RECORDS)."""
        n = block_bytes(e)
        if record is None and e.get('alias') in ALIAS_RECORDS:
            record = (ALIAS_RECORDS[e['alias']], '')
        if record is None or n is None:
            return None
        base, dims = public_type(record[0]), record[1]
        if base in C_SIZES and dims.count('[') <= 1:
            # a buffer of scalars: as many as the row's bytes hold
            if n % C_SIZES[base]:
                return None
            dims = '[%d]' % (n // C_SIZES[base])
        else:
            count = 1
            for d in re.findall(r'\[(\d+)\]', dims):
                count *= int(d)
            # a record the header cannot define, or not of the block's size, stays a block
            size = self.size(base)
            if size is None or size * count != n:
                return None
        self.sizes.append(('%s%s' % (base, dims), n))
        return base, dims

    def size(self, base):
        """The bytes of a scalar, or of a record the public header can define
        (noted for the header); None for another."""
        if base in C_SIZES:
            return C_SIZES[base]
        if base == 'ZelHandle':
            return 4
        layout = self.records.layout(base) if self.records is not None else None
        if layout is None:
            return None
        self.named.add(base)
        return layout[0]

    def whole(self, record):
        """(element, dimensions) of a record the public header can define, of any size."""
        if record is None:
            return None
        base, dims = public_type(record[0]), record[1]
        return None if self.size(base) is None else (base, dims)

    def element(self, e, record):
        """An element's type: its kind's, else the record its field names."""
        try:
            return element_type(e, self.named)
        except Untyped:
            got = self.record(e, record)
            if got is None:
                raise
            return got

    def referred(self, e, record):
        """The type one reference points to: a block alone points to its first row."""
        if e['k'] == 'blk' and block_shape(e.get('alias')):
            return block_shape(e.get('alias'))
        base, dims = self.element(e, record)
        return (base, strip_first(dims)) if e['k'] in ('blk', 'rec') else (base, dims)


def pointer_to(base, dims, const, depth=1):
    """A parameter type pointing to elements of base[dims] (depth 2: the
    address of the caller's pointer)."""
    c = 'const ' if const else ''
    if dims:
        stars = '*' * depth
        return '%s%s (%s@)%s' % (c, base, stars, dims)
    return '%s%s%s @' % (c, base, '*' * depth)


def row_type(a, internal, named, record=None, typing=None):
    """The public type of one stub-row argument whose internal type is
    untyped or a plain word; None keeps the internal type. record is
    (element, dimensions) of the record the parameter's field names, for a
    block the row gives by its size alone."""
    typing = typing or Typing(named)
    k, d = a['k'], a['dir']
    out = d in ('out', 'io', 'ext', 'pre', 'clr', 'add')
    if k == 'handle':
        return 'ZelHandle*' + ' @' if out else 'ZelHandle @'
    if 'void' not in internal:
        return None
    if k == 'fn' or k == 'fn*':
        return 'ZelCallback @'
    if k == 'ref':
        if 'e' not in a:
            # a reference the row gives no element: the record its field names
            got = typing.whole(record)
            if got is None:
                raise Untyped('ref')
            base, dims = got[0], strip_first(got[1])
        else:
            base, dims = typing.referred(a['e'], record)
        return pointer_to(base, dims, not out, 2 if out else 1)
    if k == 'opt':
        base, dims = typing.referred(a['e'], record)
        return pointer_to(base, dims, True)
    if k in ('arr', 'arr2', 'ptrs', 'dynptrs'):
        e = a['e']
        if e['k'] == 'arr':
            raise Untyped('array of arrays')
        base, dims = typing.element(e, record)
        if k in ('ptrs', 'dynptrs'):
            base = base + '*'
        if k == 'arr2':
            dims = '[%d]' % a['rows']
        if d == 'in':
            return pointer_to(base, dims, True)
        # the address of the caller's array: the reply fills or replaces it
        return pointer_to(base, dims, False, 2)
    if k == 'cdyn' and out:
        return 'char** @'
    if k == 'wdyn' and out:
        return 'ZelWchar** @'
    if k == 'named' and out:
        named.add(a['r'][4:])
        return '%s* @' % a['r'][4:]
    if k == 'blk' and block_shape(a.get('alias')):
        base, dims = block_shape(a.get('alias'))
        return pointer_to(base, dims, not out)
    if k in ('blk', 'rec'):
        got = typing.record(a, record)
        if got is not None:
            return pointer_to(got[0], strip_first(got[1]), not out)
    raise Untyped(k if k != 'blk' else ('blk' if not a.get('alias') else 'blk:' + a['alias']))


def abi_class(t):
    """How a parameter is passed: a pointer, a double, a word, the rest."""
    t = t.replace('@', '')
    if t == '...':
        return 'rest'
    if '*' in t or '[' in t or 'ZelCallback' in t:
        return 'pointer'
    if re.search(r'\b(double|float)\b', t):
        return 'double'
    if re.search(r'\b(int|int32_t|uint32_t|ZelHandle|ZelMdl)\b', t):
        return 'word'
    return t


def public_type(t):
    """The internal C++ spelling as the public header's."""
    t = re.sub(r'\bchar16_t\b', 'ZelWchar', t)
    t = re.sub(r'\bstd::', '', t)
    return t


UI_FIRST = {'Dialog': ['dialog'], 'Dashboard': [], 'Dashboardpage': []}


# Parameter names after their handle kind, where the kind's own name is an abbreviation.
KIND_NAMES = {'Mdl': 'model', 'Csys': 'csys'}


def role_names(name, types, given_names, table=None):
    """A name for each parameter: the one the declarations give, else one
    after its role (a handle after its kind)."""
    names, used = [], set()
    ui = name.startswith('ZelUI')
    for i, (t, given) in enumerate(zip(types, given_names)):
        m = re.match(r'Zel\w+\b', t)
        kind = table.by_ctype.get(m.group(0)) if table is not None and m else None
        if given:
            n = given
        elif ui and t == 'const char* @' and (i == 0 or (i == 1 and not name.startswith('ZelUIDialog'))):
            # a dialog's component: the dialog's name, then the component's
            n = ['dialog', 'component'][i]
        else:
            base = 'value'
            if kind is not None:
                base = KIND_NAMES.get(kind.name, kind.name.lower())
            elif 'ZelHandle' in t:
                base = 'handle'
            elif 'ZelModelitem' in t:
                base = 'item'
            elif 'ZelWchar' in t or 'char' in t:
                base = 'text'
            elif 'ZelCallback' in t:
                base = 'callback'
            elif 'double' in t:
                base = 'number'
            if '*' in t.replace('const ', '') and not t.startswith('const') and '(' not in t:
                base = 'p_' + base
            if '(**' in t:
                base = 'p_array'  # the caller's array, which the reply fills
            elif '(*' in t:
                base = 'rows'
            n = base
        k = 2
        root = n
        while n in used:
            n = '%s%d' % (root, k)
            k += 1
        used.add(n)
        names.append(n)
    return names


# Bytes (and alignment) of the public scalars.
C_SIZES = {'int32_t': 4, 'uint32_t': 4, 'int16_t': 2, 'uint16_t': 2, 'double': 8, 'float': 4, 'ZelWchar': 2,
           'int': 4, 'char': 1}

SCALAR_MEMBERS = {'int32_t': 'int32_t', 'uint32_t': 'uint32_t', 'int16_t': 'int16_t', 'uint16_t': 'uint16_t',
                  'double': 'double', 'float': 'float', 'char16_t': 'ZelWchar', 'int': 'int',
                  'char': 'char', 'unsigned char': 'unsigned char'}


class Records:
    """C definitions of the client's records, converted from its headers
    where every member is a word, a double, a fixed buffer, a union of
    those, a record converted the same way or a pointer to a record."""

    def __init__(self, api_dir, generated_header=None):
        texts = []
        self.files = []  # (offset in text, include name)
        at = 0
        headers = []
        for root, dirs, files in os.walk(api_dir):
            dirs[:] = sorted(d for d in dirs if d not in ('tests', 'bench', 'fuzz', 'tools', 'idl', 'package'))
            for f in sorted(files):
                if f.endswith('.h') and os.sep + 'include' + os.sep in os.path.join(root, f):
                    path = os.path.join(root, f)
                    headers.append((path, path.split(os.sep + 'include' + os.sep, 1)[1]))
        # the generated records (the shared records of the generated tables among them)
        if generated_header and os.path.exists(generated_header):
            headers.append((generated_header, os.path.basename(generated_header)))
        for path, include in headers:
            with open(path, encoding='utf-8') as fh:
                texts.append(re.sub(r'//[^\n]*', '', fh.read()))
            self.files.append((at, include))
            at += len(texts[-1]) + 1
        self.text = '\n'.join(texts)
        # every record's bodies and where each stands, read once
        self.bodies = {}
        for m in re.finditer(r'\bstruct (\w+) \{((?:[^{}]|\{[^{}]*\})*)\};', self.text):
            self.bodies.setdefault(m.group(1), []).append((m.start(), m.group(2)))
        self.where = {}  # name: the header that defines it
        self.constants = {k: int(v) for k, v in
                          re.findall(r'constexpr (?:int|size_t|unsigned) (\w+) = (\d+);', self.text)}
        self.done = {}      # name: members or None when it does not convert
        self.order = []     # defined names, each after the records it holds
        self.declared = set()  # records only pointed to

    def dims(self, text):
        out = ''
        for d in re.findall(r'\[(\w+)\]', text):
            if d.isdigit():
                out += '[%s]' % d
            elif d in self.constants:
                out += '[%d]' % self.constants[d]
            else:
                return None
        return out

    def member(self, line, depth):
        # a pointer to rows of scalars: double (*matrix)[4]
        m = re.fullmatch(r'((?:unsigned )?\w+) \(\*(\w+)\)((?:\[\w+\])+);', line)
        if m and m.group(1) in SCALAR_MEMBERS and self.dims(m.group(3)):
            return '%s%s (*%s)%s;' % ('  ' * depth, SCALAR_MEMBERS[m.group(1)], m.group(2), self.dims(m.group(3)))
        m = re.fullmatch(r'((?:unsigned )?\w+)(\*?) (\w+)((?:\[\w+\])*);', line)
        if not m:
            return None
        base, star, name, dims = m.groups()
        dims = self.dims(dims)
        if dims is None:
            return None
        if base in SCALAR_MEMBERS or (base == 'void' and star):
            # a scalar, or a pointer to scalars (texts the record points to)
            return '%s%s%s %s%s;' % ('  ' * depth, SCALAR_MEMBERS.get(base, base), star, name, dims)
        if not re.fullmatch(r'Zel\w+', base):
            return None
        if star:
            if self.define(base) is None:
                self.declared.add(base)
            return '%s%s* %s%s;' % ('  ' * depth, base, name, dims)
        if self.define(base) is None:
            return None
        return '%s%s %s%s;' % ('  ' * depth, base, name, dims)

    def body(self, text, depth):
        out = []
        # unions and records nested once more (a union's arm of several members)
        parts = re.split(r'((?:union|struct) \{(?:[^{}]|\{[^{}]*\})*\} \w+;)', text)
        for part in parts:
            u = re.fullmatch(r'(union|struct) \{((?:[^{}]|\{[^{}]*\})*)\} (\w+);', part)
            if u:
                inner = self.body(u.group(2), depth + 1)
                if inner is None:
                    return None
                out += ['%s%s {' % ('  ' * depth, u.group(1))] + inner + ['%s} %s;' % ('  ' * depth, u.group(3))]
                continue
            for stmt in part.split(';'):
                stmt = ' '.join(stmt.split())
                if not stmt:
                    continue
                conv = self.member(stmt + ';', depth)
                if conv is None:
                    return None
                out.append(conv)
        return out or None

    def layout(self, name):
        """(size, alignment) of a converted record as x86-64 C lays it out, or None."""
        members = self.define(name)
        return None if members is None else self.block_layout(members, 'struct')

    def block_layout(self, lines, what):
        """(size, alignment) of member lines: a struct's in sequence, a union's overlaid."""
        size, align, i = 0, 1, 0
        while i < len(lines):
            line = lines[i].strip()
            if line in ('union {', 'struct {'):
                depth, j = 1, i + 1
                while depth:
                    t = lines[j].strip()
                    depth += t in ('union {', 'struct {')
                    depth -= t.startswith('}')
                    j += 1
                got = self.block_layout(lines[i + 1:j - 1], line.split()[0])
                i = j
            else:
                got = self.member_layout(line)
                i += 1
            if got is None:
                return None
            s, a = got
            align = max(align, a)
            if what == 'union':
                size = max(size, s)
            else:
                size = (size + a - 1) // a * a + s
        return (size + align - 1) // align * align, align

    def member_layout(self, line):
        if '(*' in line or '*' in line.split()[0] or re.search(r'\w\* ', line):
            m = re.search(r'((?:\[\d+\])*);$', line) if '(*' not in line else None
            count = 1
            for d in re.findall(r'\[(\d+)\]', m.group(1) if m else ''):
                count *= int(d)
            return 8 * count, 8
        m = re.fullmatch(r'(?:unsigned )?(\w+) \w+((?:\[\d+\])*);', line)
        if not m:
            return None
        base = m.group(1)
        count = 1
        for d in re.findall(r'\[(\d+)\]', m.group(2)):
            count *= int(d)
        if base in C_SIZES:
            s = C_SIZES[base]
            return s * count, s
        inner = self.layout(base)
        return None if inner is None else (inner[0] * count, inner[1])

    def define(self, name):
        """The members of a record, or None when it does not convert."""
        if name in self.done:
            return self.done[name]
        self.done[name] = None  # a record that holds itself does not convert
        found = self.bodies.get(name, [])
        if len(set(body for _, body in found)) > 1:
            return None  # two headers tell it differently: which one a caller meets is not sure
        members = self.body(found[0][1], 1) if found else None
        self.done[name] = members
        if found:
            self.where[name] = [inc for at, inc in self.files if at <= found[0][0]][-1]
        if members is not None:
            self.order.append(name)
        return members


def layout_lines(records):
    """(record, [top-level members]) of each defined record."""
    out = []
    for name in records.order:
        members = []
        for line in records.done[name]:
            m = re.search(r'(\w+)(?:\[\d+\])*;$', line)
            if m and line.startswith('  ') and not line.startswith('    '):
                members.append(m.group(1))
        out.append((name, members))
    return out


# The library's side of the layout check: one unit per header that
# defines records (two of the client's headers may not meet in one unit).
LAYOUT_UNITS = 10


def write_layout_checks(out_dir, records, sizes=()):
    """The size and member offsets of each public record, once as the public
    header lays it out (C) and once as the library's own headers do (C++),
    for a test to compare; and the size of each type a block of the rows
    became, against the bytes the row gives."""
    rows = layout_lines(records)
    groups = {}
    for name, members in rows:
        groups.setdefault(records.where[name], []).append((name, members))
    if len(groups) > LAYOUT_UNITS:
        raise SystemExit('pubheader.py: records from %d headers, at most %d' % (len(groups), LAYOUT_UNITS))
    def figures(name, members):
        return ['sizeof(%s)' % name] + ['offsetof(%s, %s)' % (name, m) for m in members]
    head = '/* Generated by api/tools/pubheader.py from api/idl: do not edit. */'
    c = [head, '#include <stddef.h>', '', '#include "zelapi/zelapi.h"', '', '#include "layout_parts.h"', '']
    parts = []
    for k, inc in enumerate(sorted(groups)):
        body = [', '.join(figures(n, m)) for n, m in groups[inc]]
        names = [n for nm, m in groups[inc] for n in [nm] + ['%s.%s' % (nm, x) for x in m]]
        c += ['static const size_t public_%d[] = {' % k] + ['    %s,' % b for b in body] + ['};']
        c += ['static const char* const names_%d[] = {' % k] + ['    "%s",' % n for n in names] + ['};']
        parts.append('    {public_%d, zelapi_library_layout_%d, names_%d, %d},' % (k, k, k, len(names)))
        cpp = [head, '#include <cstddef>', '', '#include "%s"' % inc, '', '#include "layout_parts.h"', '',
               'extern "C" const std::size_t zelapi_library_layout_%d[] = {' % k]
        cpp += ['    %s,' % b for b in body] + ['};']
        write(os.path.join(out_dir, 'layout_library_%d.cpp' % k), cpp)
    for k in range(len(groups), LAYOUT_UNITS):
        write(os.path.join(out_dir, 'layout_library_%d.cpp' % k), [head, '// no records'])
    c += ['', 'const struct zelapi_layout_part zelapi_layout_parts[] = {'] + parts + ['};',
          'const size_t zelapi_layout_part_count = %d;' % len(parts)]
    c += ['', 'const struct zelapi_block_size zelapi_block_sizes[] = {'] + \
         ['    {"%s", %s, %d},' % (t, t if t.startswith('_Alignof') else 'sizeof(%s)' % t, n) for t, n in sizes] + \
         (['    {"", 0, 0},'] if not sizes else []) + ['};', 'const size_t zelapi_block_size_count = %d;' % len(sizes)]
    write(os.path.join(out_dir, 'layout_public.c'), c)
    h = [head, '#ifndef ZELAPI_LAYOUT_PARTS_H', '#define ZELAPI_LAYOUT_PARTS_H', '', '#include <stddef.h>', '',
         '#ifdef __cplusplus', 'extern "C" {', '#endif', '',
         '/* One header\'s records: sizes and offsets both ways, and their names. */',
         'struct zelapi_layout_part {', '  const size_t* public_side;', '  const size_t* library_side;',
         '  const char* const* names;', '  size_t count;', '};', '',
         '/* A type a block of the rows became, or a handle type, and the bytes it must have. */',
         'struct zelapi_block_size {', '  const char* type;', '  size_t public_side;', '  size_t row;', '};']
    h += ['extern const size_t zelapi_library_layout_%d[];' % k for k in range(len(groups))]
    h += ['extern const struct zelapi_layout_part zelapi_layout_parts[];',
          'extern const size_t zelapi_layout_part_count;',
          'extern const struct zelapi_block_size zelapi_block_sizes[];',
          'extern const size_t zelapi_block_size_count;', '', '#ifdef __cplusplus', '}', '#endif', '', '#endif']
    write(os.path.join(out_dir, 'layout_parts.h'), h)


def version_number(text):
    """major * 10000 + minor * 100 + patch of a version text such as 1.0.0."""
    major, minor, patch = (int(x) for x in text.split('.'))
    if not (0 <= minor < 100 and 0 <= patch < 100):
        raise SystemExit('pubheader.py: version %s: minor and patch must be below 100' % text)
    return major * 10000 + minor * 100 + patch


def main(argv):
    args = argv[1:]
    version = '1.0.0'
    if '--version' in args:
        at = args.index('--version')
        version = args[at + 1]
        del args[at:at + 2]
    idl_dir, api_dir, header, out_dir = args[:4]
    number = version_number(version)
    decls = read_entries(header)
    # what the launcher's header alone declares, in the API's own types
    decls.update(read_entries_text(LAUNCHER_TYPES(open(
        os.path.join(api_dir, 'include', 'zelapi', 'zel_launcher_api.h'), encoding='utf-8').read())))
    cells = record_cells(idl_dir)
    numbers = {name: n for _, n, name in listed(idl_dir, True)}
    rows = {r.name: r for r, _ in stubtable.engine_stubs(idl_dir, api_dir)}
    allowed = allowed_untyped(idl_dir)
    entries = listed(idl_dir)
    kinds = handlekinds.read(idl_dir)
    # the generated records beside the build's entry declarations
    generated = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(header))), 'zel_gen_records.h')
    rtypes = RecordTypes(api_dir, generated)
    records = Records(api_dir, generated)
    named = set()
    typing = Typing(named, records)
    untyped, faults, protos, typed_kinds = [], [], {}, {}
    for g, name in entries:
        if name not in decls:
            if not name.startswith('ZelObsoleteEntry') and name not in LOCAL:
                faults.append('%s: no declaration' % name)
            continue
        ret, params = decls[name]
        row = rows.get(name)
        handles = set() if row is not None else cell_handles(cells, numbers.get(name), len(params))
        fields = row_fields(row, cells) if row is not None else {}
        types, given = [], []
        for i, p in enumerate(params):
            t, n = param_type_name(p)
            t = re.sub(r'^(const )?uint32_t\b', 'ZelHandle', t)
            if i in handles:
                t = re.sub(r'^int32_t\b', 'ZelHandle', t)
            if row is not None and i < len(row.args) and p != '...':
                try:
                    typed = row_type(row.args[i], t, named, field_record(fields.get(i + 1), rtypes), typing)
                except Untyped as u:
                    typed = None
                    untyped.append((name, i + 1, u.kind))
                if typed is not None:
                    t = typed
            elif 'void*' in t or 'void**' in t:
                untyped.append((name, i + 1, 'hand'))
            if abi_class(p) != abi_class(t):
                faults.append('%s parameter %d: %r would be passed as %r' % (name, i + 1, p, t))
            n = None if n is None or re.fullmatch(r'p\d+', n) else n
            types.append(t)
            given.append(n)
        # each handle of a kind the names tell takes that kind's type
        travel = []
        for t in types:
            m = re.fullmatch(r'(ZelHandle|int32_t|int)(\*?) @', t)
            arr = re.fullmatch(r'(const )?ZelHandle(\*\*?) @', t)
            if m:
                travel.append(('handle' if m.group(1) == 'ZelHandle' else 'int', 'out' if m.group(2) else 'in'))
            elif arr and (arr.group(1) or arr.group(2) == '**'):
                # an array of handles: the caller's (const), or the address of one the reply gives
                travel.append(('handle array', 'in' if arr.group(1) else 'out'))
            else:
                travel.append((None, None))
        for pos, kind in handlekinds.assign(kinds, name, travel).items():
            if travel[pos - 1][0] not in (kind.travels, kind.travels + ' array'):
                faults.append('%s parameter %d: handles.idl gives it the kind %s, which travels as %s'
                              % (name, pos, kind.name, kind.travels))
                continue
            types[pos - 1] = re.sub(r'^(const )?(ZelHandle|int32_t|int)\b', lambda m: (m.group(1) or '') + kind.ctype,
                                    types[pos - 1])
            typed_kinds[(name, pos)] = kind
        types = [public_type(t) for t in types]
        names = role_names(name, types, given, kinds)
        protos[name] = (ret, [t.replace('@', n) if t != '...' else t for t, n in zip(types, names)])
    for name, pos, kind in untyped:
        if kind not in allowed:
            faults.append('%s parameter %d: untyped (%s), not listed in untyped.idl' % (name, pos, kind))
    if faults:
        sys.stderr.write('\n'.join('pubheader.py: ' + f for f in faults) + '\n')
        return 1
    inc = os.path.join(out_dir, 'include', 'zelapi')
    os.makedirs(inc, exist_ok=True)
    # the records the declarations name
    wanted = set(named) | set(FULL_RECORDS)
    for _, params in protos.values():
        for p in params:
            wanted.update(re.findall(r'\b(Zel[A-Z]\w*|zel_\w+|Zel_\w+)\b', p))
    kind_types = {k.ctype for k in kinds.kinds.values()}
    wanted -= {'ZelWchar', 'ZelHandle', 'ZelCallback'} | kind_types
    for k in sorted(kind_types):
        if k in records.bodies or k in FULL_RECORDS:
            sys.stderr.write('pubheader.py: the handle kind %s is also a record of the client\n' % k)
            return 1
    for name in sorted(wanted):
        if records.define(name) is None:
            records.declared.add(name)
    rec = ['/* Generated by api/tools/pubheader.py from api/idl: do not edit. */',
           '/* The records the API\'s entries take and give, with the layout the',
           '   library has: a record that holds a pointer takes the natural 64-bit',
           '   layout, so its offsets are not those of a 32-bit build. A record',
           '   declared only is one the API hands out and takes back. */',
           '#ifndef ZELAPI_ZEL_RECORDS_H', '#define ZELAPI_ZEL_RECORDS_H', '',
           '#include <stdint.h>', '', '#ifdef __cplusplus', 'typedef char16_t ZelWchar;', '#else',
           '/* UTF-16 code units, as <uchar.h> defines char16_t */',
           'typedef uint_least16_t ZelWchar;', '#endif', '',
           '/* An object of the running session: a handle, one 32-bit word, with a',
           '   type of its own for each kind of object, so that a handle of one kind',
           '   does not go where another kind belongs. It is passed as the word it',
           '   holds. The word is its value; zelapi_<kind>(word) makes one of a word',
           '   (a record\'s handle member, or a handle of a related kind:',
           '   zelapi_solid(model.value)). ZelHandle is a handle whose kind the',
           '   interface tables do not tell. */',
           'typedef struct ZelHandle { uint32_t value; } ZelHandle;',
           'static inline ZelHandle zelapi_handle(uint32_t value) { ZelHandle h; h.value = value; return h; }']
    for k in sorted(kinds.kinds.values(), key=lambda k: k.name):
        word = 'uint32_t' if k.travels == 'handle' else 'int32_t'
        rec += ['/* %s */' % k.what,
                'typedef struct %s { %s value; } %s;' % (k.ctype, word, k.ctype),
                'static inline %s %s(%s value) { %s h; h.value = value; return h; }'
                % (k.ctype, k.maker, word, k.ctype)]
    rec += ['',
           '/* A function the session calls back; cast to the form its entry names. */',
           'typedef void (*ZelCallback)(void);', '']
    for name in sorted(records.declared - set(records.order)):
        rec.append('typedef struct %s %s;' % (name, name))
    rec.append('')
    for name in records.order:
        rec += ['typedef struct %s {' % name] + records.done[name] + ['} %s;' % name, '']
    # every handle type is the word it holds, in size and alignment
    handle_sizes = [(t, 4) for t in ['ZelHandle'] + sorted(kind_types)]
    handle_sizes += [('_Alignof(%s)' % t, 4) for t, _ in list(handle_sizes)]
    write_layout_checks(out_dir, records, sorted(set(typing.sizes)) + handle_sizes)
    rec += ['', '#endif']
    write(os.path.join(inc, 'zel_records.h'), rec)

    h = ['/* Generated by api/tools/pubheader.py from api/idl: do not edit. */',
         '/* The API of a running CAD session, for an application: one C function per',
         '   API function, bearing its name; each returns an API status (0, a negative',
         '   ZEL_TK_ code, or the session\'s own code). Wide text is UTF-16.',
         '   Records that hold a pointer take the natural 64-bit layout: their',
         '   offsets are not those of a 32-bit build. */',
         '#ifndef ZELAPI_ZELAPI_H', '#define ZELAPI_ZELAPI_H', '', '#include <stdint.h>', '',
         '#include "zelapi/zel_records.h"', '',
         '/* The version this header belongs to (%s), as zelapi_version() gives it. */' % version,
         'enum { ZELAPI_HEADER_VERSION = %d };' % number, '', '/* API status codes */']
    status = open(os.path.join(api_dir, 'include', 'zelapi', 'zel_status.h'), encoding='utf-8').read()
    h += ['#define %s (%s)' % (n, v) for v, n in re.findall(r'X\((-?\d+), (\w+)\)', status)]
    h += ['', '/* The connection to a running session. */',
          'typedef struct peer_handle {', '  int32_t array_index;', '  int32_t auth_key;', '} peer_handle;',
          '', '#ifdef __cplusplus', 'extern "C" {', '#endif', '']
    launcher = open(os.path.join(api_dir, 'include', 'zelapi', 'zel_launcher_api.h'), encoding='utf-8').read()
    own_notes = doc_comments(launcher)
    # the reference of every entry: a comment here, a manual page beside
    status_names = {int(v): n for v, n in re.findall(r'X\((-?\d+), (\w+)\)', status)}
    all_rows = {}
    for r in stubtable.read_rows(idl_dir)[0]:
        all_rows.setdefault(r.name, r)
    kinds_info = {'table': kinds, 'typed': typed_kinds}
    docs = []

    def plain_entry(name, proto_text, ret, params):
        e = apiref.Entry(name, None, 0, ret, params)
        apiref.plain(e, OWN_SUMMARIES[name], own_notes.get(name))
        docs.append((e, proto_text))
        return apiref.comment(e, proto_text)

    for proto in re.findall(r'^((?:int|char16_t\*) (?:%s)\([^;]*\));' % '|'.join(CONNECTION), launcher, re.M):
        text = public_type(' '.join(proto.split()))
        m = re.match(r'(\S+) (\w+)\((.*)\)$', text)
        h += plain_entry(m.group(2), text, m.group(1), split_params(m.group(3)))
        h.append(text + ';')
    h.append('')
    group = None
    for g, name in entries:
        if name not in protos:
            continue
        if g != group:
            h.append('/* group %d */' % g)
            group = g
        ret, params = protos[name]
        text = '%s %s(%s)' % (ret, name, ', '.join(params) or 'void')
        e = apiref.Entry(name, numbers.get(name), g, ret, params)
        row = all_rows.get(name)
        apiref.describe(e, row if row is not None and len(row.args) == len(params) else None, kinds_info, cells,
                        status_names, SECOND_FAMILY, set(LOCAL))
        e.notes = own_notes.get(name)
        docs.append((e, text))
        h += apiref.comment(e, text)
        h.append(text + ';')
    h += ['', '/* answered in the client */']
    for n in LOCAL:
        if n not in protos:
            h += plain_entry(n, 'int %s(void)' % n, 'int', [])
            h.append('int %s(void);' % n)
    h += ['', '/* The version this header belongs to, ZELAPI_HEADER_VERSION, is %d for %s.' % (number, version)]
    h[-1] += ' */'
    h += plain_entry(VERSION_QUERY, 'int %s(void)' % VERSION_QUERY, 'int', [])
    h.append('int %s(void);' % VERSION_QUERY)
    h += ['', '#ifdef __cplusplus', '}', '#endif', '', '#endif']
    write(os.path.join(inc, 'zelapi.h'), h)
    write_reference(out_dir, docs, kinds.kinds, untyped, allowed, version)

    first = [n for g, n in entries if g not in SECOND_FAMILY]
    second = [n for g, n in entries if g in SECOND_FAMILY]
    write(os.path.join(out_dir, 'zelapi.ld'),
          ['/* Generated: the first library takes every entry from the archives. */'] +
          ['EXTERN(%s)' % n for n in first + second + MARKERS_FIRST + [MARKER_SECOND] + LOCAL + CONNECTION])
    write(os.path.join(out_dir, 'zelapi.map'),
          ['ZELAPI_%d {' % SONAME_VERSION, '  global:'] +
          ['    %s;' % n for n in first + MARKERS_FIRST + LOCAL + CONNECTION + [VERSION_QUERY]] +
          ['  local: *;', '};',
          'ZELAPI_PRIVATE_%d {' % SONAME_VERSION, '  global: %s;' % DOOR, '} ZELAPI_%d;' % SONAME_VERSION])
    write(os.path.join(out_dir, 'zelapi_ui.map'),
          ['ZELAPI_UI_%d {' % SONAME_VERSION, '  global:'] +
          ['    %s;' % n for n in second + [MARKER_SECOND]] + ['  local: *;', '};'])
    # the module's entries: each calls its entry of the first library through the table
    c = ['/* Generated by api/tools/pubheader.py from api/idl: do not edit. */',
         '/* The second family of entries: each hands its arguments unchanged to the',
         '   first library\'s body of the same entry and returns its status. */',
         '#include "zelapi/zelapi.h"', '', 'typedef void (*zelapi_any_fn)(void);',
         'extern const zelapi_any_fn* %s(void);' % DOOR, '']
    for k, name in enumerate(second):
        ret, params = protos[name]
        if '...' in params:
            # a variable list cannot be handed on through the table
            sys.stderr.write('pubheader.py: %s of the second family takes a variable list\n' % name)
            return 1
        args = [re.search(r'(\w+)(\)\[\d+\])*$', p.split('(*')[-1].split(')')[0] if '(*' in p else p).group(1)
                for p in params]
        ptype = ', '.join(re.sub(r'\b%s\b' % re.escape(a), '', p, count=1).strip() for p, a in zip(params, args))
        c.append('%s %s(%s) {' % (ret, name, ', '.join(params) or 'void'))
        c.append('  return ((%s (*)(%s))%s()[%d])(%s);' % (ret, ptype or 'void', DOOR, k, ', '.join(args)))
        c.append('}')
    c += ['', 'void %s(void) {}' % MARKER_SECOND]
    write(os.path.join(out_dir, 'zelapi_ui.c'), c)
    t = ['// Generated by api/tools/pubheader.py from api/idl: do not edit.',
         '// The second family\'s bodies, in the order of its module\'s entries.',
         '#include "zelapi/zel_api.h"', '', 'using zelapi_any_fn = void (*)();', '',
         'namespace {', 'const zelapi_any_fn kEntries[] = {']
    t += ['    reinterpret_cast<zelapi_any_fn>(&%s),' % n for n in second]
    t += ['};', '}  // namespace', '',
          'extern "C" __attribute__((visibility("default"))) const zelapi_any_fn* %s() { return kEntries; }' % DOOR,
          '', 'extern "C" __attribute__((visibility("default"))) int %s() { return %d; }' % (VERSION_QUERY, number)]
    write(os.path.join(out_dir, 'zelapi_ui_table.cpp'), t)
    write(os.path.join(out_dir, 'untyped.txt'),
          ['# Every parameter the public header leaves as void*, with its kind and why.',
           '# entry<TAB>parameter<TAB>kind<TAB>reason'] +
          ['%s\t%d\t%s\t%s' % (n, p, k, allowed[k]) for n, p, k in untyped])
    by_kind = {}
    for _, _, kind in untyped:
        by_kind[kind] = by_kind.get(kind, 0) + 1
    handles = sum(1 for _, ps in protos.values() for p in ps
                  if re.match(r'(const )?(ZelHandle|%s)\b' % '|'.join(kind_types), p))
    print('pubheader.py: %d handle kinds; %d handle parameters, %d of them of a kind' % (
        len(kinds.kinds), handles, len(typed_kinds)))
    print('pubheader.py: %d entries, %d parameters, %d left untyped (%s)' % (
        len(protos), sum(len(p) for _, p in protos.values()), len(untyped),
        ', '.join('%s %d' % kv for kv in sorted(by_kind.items(), key=lambda kv: -kv[1]))))
    return 0


# What the summaries of the entries that no stub row describes say.
OWN_SUMMARIES = {
    'qsvConnectSession': 'Connects to a running CAD session found through the name server.',
    'ZelvoConnectWS': 'Connects to a running CAD session found through the name server by its workspace too.',
    'qsvDisconnectSession': 'Ends the connection to the session.',
    'ZelCharstringToWidestring': 'Converts native text into wide text.',
    'zel_async_session_check': 'Tells whether the connection runs asynchronously with a session that answers.',
    VERSION_QUERY: 'Tells the version of the library loaded at run time: major * 10000 + minor * 100 + patch,'
                   ' as ZELAPI_HEADER_VERSION gives the header\'s; a library of the header\'s major version'
                   ' runs what it declares.',
}


def doc_comments(text):
    """{function: its /// comment, joined} of a header of the client."""
    out = {}
    for m in re.finditer(r'((?:^///[^\n]*\n)+)(?:int|char16_t\*) (\w+)\(', text, re.M):
        out[m.group(2)] = ' '.join(ln[3:].strip() for ln in m.group(1).splitlines())
    return out


def write_reference(out_dir, docs, kinds, untyped, allowed, version):
    """One manual page per entry and the index page, zelapi(3), in OUT_DIR/man/man3;
    pages of entries no longer there go."""
    man = os.path.join(out_dir, 'man', 'man3')
    os.makedirs(man, exist_ok=True)
    wanted = {'zelapi.3'}
    for e, proto in docs:
        write(os.path.join(man, e.name + '.3'), apiref.man_page(e, proto, version, '""'))
        wanted.add(e.name + '.3')
    write(os.path.join(man, 'zelapi.3'), apiref.index_page([e for e, _ in docs], kinds, untyped, allowed,
                                                           version, '""'))
    for f in os.listdir(man):
        if f not in wanted:
            os.remove(os.path.join(man, f))


def write(path, lines):
    text = '\n'.join(lines) + '\n'
    if not os.path.exists(path) or open(path, encoding='utf-8').read() != text:
        with open(path, 'w', encoding='utf-8') as fh:
            fh.write(text)


if __name__ == '__main__':
    sys.exit(main(sys.argv))

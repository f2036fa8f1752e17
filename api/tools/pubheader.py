#!/usr/bin/env python3
"""Writes what an application builds against, from the build's entry
declarations (zelapi/zel_api.h in the generated tree) and the interface
tables:

    pubheader.py IDL_DIR API_DIR ENTRY_HEADER OUT_DIR

OUT_DIR receives
  include/zelapi/zelapi.h      every public entry, C99 and C++ alike
  include/zelapi/zel_records.h the records a caller fills or receives
  zelapi_ui.c                  the second family's module: its entries
  zelapi_ui_table.cpp          the table the first library hands that module
  layout_public.c, layout_library_<k>.cpp, layout_parts.h
                               each record's size and offsets, both ways
  zelapi.ld, zelapi.map        the first library's entries and its exports
  zelapi_ui.map                the module's exports
  untyped.txt                  every untyped pointer parameter and its kind

A parameter takes the type the stub row gives it (handles, records,
arrays of records, wide and narrow texts, callbacks); a pointer left
untyped must have its kind listed with a reason in api/idl/untyped.idl,
or the tool fails (exit status 1) naming it.
"""

import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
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


def referred_type(e, named):
    """The type one reference points to: a block of a known shape as a
    parameter of that block alone would take it."""
    if e['k'] == 'blk' and block_shape(e.get('alias')):
        return block_shape(e.get('alias'))
    return element_type(e, named)


def pointer_to(base, dims, const, depth=1):
    """A parameter type pointing to elements of base[dims] (depth 2: the
    address of the caller's pointer)."""
    c = 'const ' if const else ''
    if dims:
        stars = '*' * depth
        return '%s%s (%s@)%s' % (c, base, stars, dims)
    return '%s%s%s @' % (c, base, '*' * depth)


def row_type(a, internal, named):
    """The public type of one stub-row argument whose internal type is
    untyped or a plain word; None keeps the internal type."""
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
            raise Untyped('ref')
        base, dims = referred_type(a['e'], named)
        return pointer_to(base, dims, not out, 2 if out else 1)
    if k == 'opt':
        base, dims = referred_type(a['e'], named)
        return pointer_to(base, dims, True)
    if k in ('arr', 'arr2', 'ptrs', 'dynptrs'):
        e = a['e']
        if e['k'] == 'arr':
            raise Untyped('array of arrays')
        base, dims = element_type(e, named)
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


def role_names(name, types, kinds):
    """A name for each parameter: the one the declarations give, else one
    after its role."""
    names, used = [], set()
    ui = name.startswith('ZelUI')
    for i, (t, given) in enumerate(zip(types, kinds)):
        if given:
            n = given
        elif ui and t == 'const char* @' and (i == 0 or (i == 1 and not name.startswith('ZelUIDialog'))):
            # a dialog's component: the dialog's name, then the component's
            n = ['dialog', 'component'][i]
        else:
            base = 'value'
            if 'ZelHandle' in t:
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


SCALAR_MEMBERS = {'int32_t': 'int32_t', 'uint32_t': 'uint32_t', 'int16_t': 'int16_t', 'uint16_t': 'uint16_t',
                  'double': 'double', 'float': 'float', 'char16_t': 'ZelWchar', 'int': 'int',
                  'char': 'char', 'unsigned char': 'unsigned char'}


class Records:
    """C definitions of the client's records, converted from its headers
    where every member is a word, a double, a fixed buffer, a union of
    those, a record converted the same way or a pointer to a record."""

    def __init__(self, api_dir):
        texts = []
        self.files = []  # (offset in text, include name)
        at = 0
        for root, dirs, files in os.walk(api_dir):
            dirs[:] = sorted(d for d in dirs if d not in ('tests', 'bench', 'fuzz', 'tools', 'idl', 'package'))
            for f in sorted(files):
                if f.endswith('.h') and os.sep + 'include' + os.sep in os.path.join(root, f):
                    path = os.path.join(root, f)
                    with open(path, encoding='utf-8') as fh:
                        texts.append(re.sub(r'//[^\n]*', '', fh.read()))
                    self.files.append((at, path.split(os.sep + 'include' + os.sep, 1)[1]))
                    at += len(texts[-1]) + 1
        self.text = '\n'.join(texts)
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
        m = re.fullmatch(r'((?:unsigned )?\w+)(\*?) (\w+)((?:\[\w+\])*);', line)
        if not m:
            return None
        base, star, name, dims = m.groups()
        dims = self.dims(dims)
        if dims is None:
            return None
        if base in SCALAR_MEMBERS and not star:
            return '%s%s %s%s;' % ('  ' * depth, SCALAR_MEMBERS[base], name, dims)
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
        parts = re.split(r'(union \{[^{}]*\} \w+;)', text)
        for part in parts:
            u = re.fullmatch(r'union \{([^{}]*)\} (\w+);', part)
            if u:
                inner = self.body(u.group(1), depth + 1)
                if inner is None:
                    return None
                out += ['%sunion {' % ('  ' * depth)] + inner + ['%s} %s;' % ('  ' * depth, u.group(2))]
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

    def define(self, name):
        """The members of a record, or None when it does not convert."""
        if name in self.done:
            return self.done[name]
        self.done[name] = None  # a record that holds itself does not convert
        pattern = r'\bstruct %s \{((?:[^{}]|\{[^{}]*\})*)\};' % re.escape(name)
        if len(set(re.findall(pattern, self.text))) > 1:
            return None  # two headers tell it differently: which one a caller meets is not sure
        m = re.search(pattern, self.text)
        members = self.body(m.group(1), 1) if m else None
        self.done[name] = members
        if m:
            self.where[name] = [inc for at, inc in self.files if at <= m.start()][-1]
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
LAYOUT_UNITS = 8


def write_layout_checks(out_dir, records):
    """The size and member offsets of each public record, once as the public
    header lays it out (C) and once as the library's own headers do (C++),
    for a test to compare."""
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
    write(os.path.join(out_dir, 'layout_public.c'), c)
    h = [head, '#ifndef ZELAPI_LAYOUT_PARTS_H', '#define ZELAPI_LAYOUT_PARTS_H', '', '#include <stddef.h>', '',
         '#ifdef __cplusplus', 'extern "C" {', '#endif', '',
         '/* One header\'s records: sizes and offsets both ways, and their names. */',
         'struct zelapi_layout_part {', '  const size_t* public_side;', '  const size_t* library_side;',
         '  const char* const* names;', '  size_t count;', '};']
    h += ['extern const size_t zelapi_library_layout_%d[];' % k for k in range(len(groups))]
    h += ['extern const struct zelapi_layout_part zelapi_layout_parts[];',
          'extern const size_t zelapi_layout_part_count;', '', '#ifdef __cplusplus', '}', '#endif', '', '#endif']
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
    named = set()
    untyped, faults, protos = [], [], {}
    for g, name in entries:
        if name not in decls:
            if not name.startswith('ZelObsoleteEntry') and name not in LOCAL:
                faults.append('%s: no declaration' % name)
            continue
        ret, params = decls[name]
        row = rows.get(name)
        handles = set() if row is not None else cell_handles(cells, numbers.get(name), len(params))
        types, given = [], []
        for i, p in enumerate(params):
            t, n = param_type_name(p)
            t = re.sub(r'^(const )?uint32_t\b', 'ZelHandle', t)
            if i in handles:
                t = re.sub(r'^int32_t\b', 'ZelHandle', t)
            if row is not None and i < len(row.args) and p != '...':
                try:
                    typed = row_type(row.args[i], t, named)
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
            # a model is a handle of its own kind
            if re.match(r'ZelHandle\b', t) and (n == 'model' or (i == 0 and re.match(r'ZelMdl[A-Z]', name))):
                t = 'ZelMdl' + t[len('ZelHandle'):]
                n = n or ('model' if '*' not in t else 'p_model')
            types.append(public_type(t))
            given.append(n)
        names = role_names(name, types, given)
        protos[name] = (ret, [t.replace('@', n) if t != '...' else t for t, n in zip(types, names)])
    for name, pos, kind in untyped:
        if kind not in allowed:
            faults.append('%s parameter %d: untyped (%s), not listed in untyped.idl' % (name, pos, kind))
    if faults:
        sys.stderr.write('\n'.join('pubheader.py: ' + f for f in faults) + '\n')
        return 1
    inc = os.path.join(out_dir, 'include', 'zelapi')
    os.makedirs(inc, exist_ok=True)
    records = Records(api_dir)
    # the records the declarations name
    wanted = set(named) | set(FULL_RECORDS)
    for _, params in protos.values():
        for p in params:
            wanted.update(re.findall(r'\b(Zel[A-Z]\w*|zel_\w+|Zel_\w+)\b', p))
    wanted -= {'ZelWchar', 'ZelHandle', 'ZelCallback', 'ZelMdl'}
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
           '/* An object of the running session: one 32-bit word for every kind. */',
           'typedef uint32_t ZelHandle;', '/* a model */', 'typedef ZelHandle ZelMdl;', '',
           '/* A function the session calls back; cast to the form its entry names. */',
           'typedef void (*ZelCallback)(void);', '']
    for name in sorted(records.declared - set(records.order)):
        rec.append('typedef struct %s %s;' % (name, name))
    rec.append('')
    for name in records.order:
        rec += ['typedef struct %s {' % name] + records.done[name] + ['} %s;' % name, '']
    write_layout_checks(out_dir, records)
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
    for proto in re.findall(r'^((?:int|char16_t\*) (?:%s)\([^;]*\));' % '|'.join(CONNECTION), launcher, re.M):
        h.append(public_type(' '.join(proto.split())) + ';')
    h.append('')
    group = None
    for g, name in entries:
        if name not in protos:
            continue
        if g != group:
            h.append('/* group %d */' % g)
            group = g
        ret, params = protos[name]
        h.append('%s %s(%s);' % (ret, name, ', '.join(params) or 'void'))
    h += ['', '/* answered in the client */'] + ['int %s(void);' % n for n in LOCAL if n not in protos]
    h += ['', '/* The version of the library loaded at run time, %s being %d (major * 10000 +' % (version, number),
          '   minor * 100 + patch); a library of the major version this header names runs',
          '   what it declares. */', 'int %s(void);' % VERSION_QUERY]
    h += ['', '#ifdef __cplusplus', '}', '#endif', '', '#endif']
    write(os.path.join(inc, 'zelapi.h'), h)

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
          ['%s\t%d\t%s' % u for u in untyped])
    kinds = {}
    for _, _, kind in untyped:
        kinds[kind] = kinds.get(kind, 0) + 1
    print('pubheader.py: %d entries, %d parameters, %d left untyped (%s)' % (
        len(protos), sum(len(p) for _, p in protos.values()), len(untyped),
        ', '.join('%s %d' % kv for kv in sorted(kinds.items(), key=lambda kv: -kv[1]))))
    return 0


def write(path, lines):
    text = '\n'.join(lines) + '\n'
    if not os.path.exists(path) or open(path, encoding='utf-8').read() != text:
        with open(path, 'w', encoding='utf-8') as fh:
            fh.write(text)


if __name__ == '__main__':
    sys.exit(main(sys.argv))

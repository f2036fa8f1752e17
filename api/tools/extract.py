#!/usr/bin/env python3
"""Rebuilds draft interface-table files from the record and entry documents.

    extract.py DOCDIR [--write DIR] [--quiet]

Reads the record tables and entry lists, builds one draft file per record
table (written to DIR with --write) and prints the difference to the
committed files under api/idl.  Exit status 1 when they differ.

A record table's file is named by its family and the lowest and highest
function numbers it holds (older-0004-0199.idl); the documents' own section
numbers stay inside this tool.
"""

import difflib
import glob
import os
import re
import sys

import idl

HERE = os.path.dirname(os.path.abspath(__file__))
IDL_DIR = os.path.normpath(os.path.join(HERE, '..', 'idl'))

OLDER = ['13.122', '13.123', '13.124', '13.125']
GEN1 = ['16.102', '16.103', '16.104', '16.105', '16.106', '16.110', '16.111', '16.112',
        '16.113', '16.120', '16.121', '16.122', '16.130', '16.131', '16.132', '16.140',
        '16.141', '16.142', '16.143']
GEN2 = ['26.%d' % n for n in range(102, 137)]


FAMILY_PREFIX = {'13': 'older', '16': 'gen1', '26': 'gen2'}


def family(sec):
    return {'13': 'R1', '16': 'R2', '26': 'R3'}.get(sec.split('.')[0])


# The services section that stands for "a generated record"; the row then
# names the generated table that holds the function.
GENERATED = '0.16'
# section -> the name of its table file (without .idl), filled by build()
TABLES = {}


def table_names(secs):
    """Names every record table by its family and its range of function numbers."""
    out = {}
    for sec in OLDER + GEN1 + GEN2:
        numbers = [n for n, _, _, _ in table_rows(secs.get(sec, []))]
        if numbers:
            out[sec] = '%s-%04d-%04d' % (FAMILY_PREFIX[sec.split('.')[0]], min(numbers),
                                         max(numbers))
    if len(set(out.values())) != len(out):
        raise ValueError('two record tables share a name: %s' % sorted(out.values()))
    return out


def table_of(sec):
    """The table file a reference to a section names."""
    if sec not in TABLES:
        raise idl.NotationError('section %s is no record table' % sec)
    return TABLES[sec]


def read_sections(docdir):
    """Section number -> list of its lines."""
    secs = {}
    cur = None
    for path in sorted(glob.glob(os.path.join(docdir, '*.md'))):
        with open(path, encoding='utf-8') as fh:
            for ln in fh:
                m = re.match(r'# \w+ (\d+\.\d+):', ln)
                if m:
                    cur = m.group(1)
                    secs.setdefault(cur, [])
                    continue
                if ln.startswith('# '):
                    cur = None
                if cur:
                    secs[cur].append(ln.rstrip('\n'))
    return secs


def split_row(ln):
    cells = ln.strip().strip('|').replace('\\|', '\x00').split('|')
    return [c.strip().replace('\x00', '|') for c in cells]


def table_rows(lines):
    """(number, name, args, results) of every numbered row of a record table."""
    out = []
    for ln in lines:
        if not re.match(r'\| \d+ \| `', ln):
            continue
        c = split_row(ln)
        if len(c) < 4:
            continue
        out.append((int(c[0]), c[1].strip('`'), c[2], c[3]))
    return out


def notes(lines):
    """Numbered paragraphs under a table: number -> text."""
    out = {}
    for ln in lines:
        m = re.match(r'(\d+)\. (.*)', ln)
        if m:
            out.setdefault(int(m.group(1)), m.group(2))
    return out


# ---------------------------------------------------------------- R3 words

R3_SHARED = {'Parameter', 'Paramvalue', 'FeatureErrors', 'Faminstance', 'OrdinateRef',
             'Color', 'Unit', 'AnnotationReference', 'UIPlacement', 'UIRect', 'UIPoint',
             'UISize', 'UIArc', 'FunctionRef', 'ParamRange', 'QuickprintView',
             'QuickprintSize', 'Idpath', 'UvProjection', 'Geomitemdata', 'Curvedata',
             'Surfacedata', 'ValueData'}
R3_SECTIONS = {'Channelsectdata', 'Circlesectdata', 'Diamondsectdata', 'Ellipsesectdata',
               'Hollowcirclesectdata', 'Hollowellipsesectdata', 'Hollowrectsectdata',
               'Ibeamsectdata', 'Lsectionsectdata', 'Rectanglesectdata', 'Squaresectdata'}
# Records whose counted run takes its count from the int after the run.
COUNT_AFTER = {('ZelUIDrawingareaShadowRectsDraw', 'A'), ('ZelUITreeNodesDeselect', 'A'),
               ('ZelUITreeNodesSelect', 'A'), ('ZelUITreeNodesOfTypeGet', 'B')}


def r3_word(w):
    w = w.strip()
    m = re.match(r'(\w+)<(.*)>$', w)
    if m:
        form, inner = m.groups()
        if form == 'array2':
            m2 = re.match(r'(\w+)\[(\d+)\]$', inner)
            return 'array2(%s, %s)' % (r3_word(m2.group(1)), m2.group(2))
        conv = {'array': 'array', 'counted': 'counted', 'opt': 'pointer',
                'optref': 'optref', 'tagged': 'tagged'}[form]
        return '%s(%s)' % (conv, r3_word(inner))
    if w == 'wstr[N]':
        return 'wtext'  # width left open; the wire form does not depend on it
    m = re.match(r'wstr\[(\d+)\]$', w)
    if m:
        return 'wtext[%s]' % m.group(1)
    if w == 'wstr*':
        return 'wstr'
    if re.match(r'charbuf\[\d+\]$', w):
        return w
    m = re.match(r'(\w+)\[(\d+)\]$', w)
    if m:
        return 'vector(%s, %s)' % (r3_word(m.group(1)), m.group(2))
    if w == 'Modelitem':
        return 'item'
    if w == 'Asmcomppath':
        return 'compath'
    if w in R3_SHARED:
        return 'xdr_Zel' + w
    if w in R3_SECTIONS:
        return 'xdr_ZelStrn' + w
    if w in ('status', 'enum', 'int', 'uint', 'handle', 'double', 'cstr'):
        return w
    raise idl.NotationError('unknown word %r' % w)


def top_split(s, sep=','):
    """Splits at separators outside brackets; < and > bracket only around a type."""
    out, stack, buf = [], [], ''
    for i, ch in enumerate(s):
        if ch in '([{' or (ch == '<' and i and (s[i - 1].isalnum() or s[i - 1] == '_')):
            stack.append(ch)
        elif ch in ')]}' and stack:
            stack.pop()
        elif ch == '>' and stack and stack[-1] == '<':
            stack.pop()
        if ch == sep and not stack:
            out.append(buf.strip())
            buf = ''
        else:
            buf += ch
    out.append(buf.strip())
    return out


def r3_cell(cell, name, direction):
    """Canonical text of one cell of the newest tables."""
    cell = cell.strip()
    if cell == 'none':
        return 'none'
    m = re.match(r'record of `(xdr_\w+)` \(\w+ (\d+\.\d+)\)$', cell)
    if m:
        if m.group(2) == GENERATED:
            return 'see generated'
        return 'hand:%s (%s)' % (m.group(1), table_of(m.group(2)))
    mark = None
    m = re.match(r'(.*?)\s*\[(free|x_op|cond|release)\]$', cell)
    if m:
        cell, mark = m.group(1), m.group(2)
    words = [r3_word(w) for w in top_split(cell)]
    # counted runs: the count is the int just before the run (or after it)
    i = 0
    while i < len(words):
        if words[i].startswith('counted('):
            j = i
            while j < len(words) and words[j].startswith('counted('):
                j += 1
            if (name, direction) in COUNT_AFTER:
                k = j
            else:
                k = i - 1
            if k < 0 or k >= len(words) or words[k] != 'int':
                raise idl.NotationError('counted run without its int in %r' % cell)
            for r in range(i, j):
                words[r] = words[r][:-1] + ', n=%d)' % (k + 1)
            i = j
        else:
            i += 1
    text = ', '.join(words)
    if mark == 'free':
        text += '; free after encoding'
    elif mark == 'x_op':
        text += '; x_op'
    elif mark == 'cond':
        # handle, enum, double[3]: the vector only when the enum is 0;
        # the record declares handle, vector, enum.
        if len(words) != 3:
            raise idl.NotationError('unexpected [cond] record %r' % cell)
        text = '%s, %s, [if 2=0: %s] [1, 3, 2]' % tuple(words)
    elif mark == 'release':
        if words != ['int'] * 5 + ['handle']:
            raise idl.NotationError('unexpected [release] record %r' % cell)
        text = 'int, int, int, [>272005090: int, int], handle'
    return text


# ---------------------------------------------------------------- R2 tokens

def r2_cell(cell, name, direction, sec, paras):
    cell = cell.strip()
    routine = 'xdr_%s_%s' % (name, 'in' if direction == 'A' else 'out')
    m = re.match(r'\w+ (\d+\.\d+)$', cell)
    if m:
        return 'see %s' % table_of(m.group(1))
    m = re.match(r'(.+); see below \((\d+)\)$', cell)
    if m and 'see below' not in m.group(1):
        # fields as written; what else the routine does is in the paragraph
        fields = r2_cell(m.group(1), name, direction, sec, paras)
        same = re.search(r'travel positions (\d+) and (\d+) are the same field',
                         (paras or {}).get(int(m.group(2)), ''))
        if same:
            parts = top_split(fields)
            k1, k2 = int(same.group(1)), int(same.group(2))
            parts[k2 - 1] = re.sub(r'^\w+', 'again(%d)' % k1, parts[k2 - 1])
            fields = ', '.join(parts)
        return '%s; hand %s/%s' % (fields, table_of(sec), m.group(2))
    m = re.search(r'see below \((\d+)\)', cell)
    if m:
        return 'hand:%s (%s/%s)' % (routine, table_of(sec), m.group(1))
    c = cell.replace('`', '')
    c = re.sub(r'(\w+) \(position (\d+) again\)', r'again(\2)', c)
    c = re.sub(r'xdr_opaque of (\d+) bytes', r'opaque[\1]', c)
    c = re.sub(r'\((\w+) x (\d+)\)', r'(vector(\1, \2))', c)
    c = re.sub(r'(xdr_\w+) \(type from position (\d+), size from position (\d+)\)',
               r'\1(type=\2, size=\3)', c)
    c = re.sub(r'(xdr_\w+) \(type: position (\d+), size: position (\d+)\)',
               r'\1(type=\2, size=\3)', c)
    c = re.sub(r'\bopt\(', 'optref(', c)
    return c


def section_marks(text):
    """A cell as the table keeps it: references to other sections as "§N.N"."""
    return re.sub(r'\bPart (\d+\.\d+)', r'§\1', text)


def check(text):
    """Canonical form of a converted cell (raises NotationError)."""
    if text.startswith('see '):
        return text
    return idl.canonical(text)


# ---------------------------------------------------------------- R1 fields

R1_NAMED = {
    'ZelSelection', 'Zel_parameter_info', 'Zel_object_info', 'ZelMassProperty',
    'ZelLineStyleDef', 'zelmenu_dbms_file', 'ZelTextAttributes', 'ZelDimension',
    'ZelUdfElement', 'ZelGtol', 'ZelNodeDirEntry', 'ZelFeatureInfo', 'ZelGroupDef',
    'ZelObjectDescriptor', 'ZelFemConstraint', 'ZelModelGeometry', 'ZelSurfaceData',
    'ZelExportArgs', 'ZelAnnotationReference', 'ZelCmdString', 'Zeldtl_overlay',
    'Vrq_curve', 'Zel_fem_bar_element', 'ZelCurveList', 'ZelCurveRef', 'Zel_draw_view',
    'menupoint_union', 'menupoint_id_union', 'var_arg', 'var_arg_list',
    'appd_read_data_out', 'appd_create_data_out', 'Zel_surf_fin_val', 'ZelSelRefs',
}
R1_STYLE = {'extensible array, step 1': 'xar1', 'extensible array, step 5': 'xar5',
            'extensible array, step 10': 'xar10', 'block': 'block', 'blocks': 'block',
            'string list': 'strlist'}
R1_OPS = {'>': '>', '≥': '>=', '<': '<', '≤': '<=', '=': '=', '≠': '!='}


def r1_type(w):
    w = w.strip()
    m = re.match(r'(\w+)<(.*)>(?:≤(\d+))?$', w)
    if m:
        form, inner, mx = m.groups()
        el = r1_type(inner)
        if form == 'array':
            return 'xarray(%s%s)' % (el, ', max=%s' % mx if mx else '')
        conv = {'opt': 'pointer', 'ref': 'xref', 'flag': 'flag', 'dyn': 'array',
                'vcount': 'counted', 'ptrs': 'ptrs', 'tagged': 'tagged'}.get(form)
        if conv is None or mx:
            raise idl.NotationError('unknown older form %r' % w)
        return '%s(%s)' % (conv, el)
    if w.startswith('{') and w.endswith('}'):
        inner_marks = []
        inner = r1_list(w[1:-1], inner_marks)
        if inner_marks:
            raise idl.NotationError('marks inside a nested record %r' % w)
        return '{' + inner + '}'
    m = re.match(r'string≤(\d+)$', w)
    if m:
        return 'string(max=%s)' % m.group(1)
    m = re.match(r'(\w+)\[(\d+)\]\[(\d+)\]$', w)
    if m:
        t, a, b = m.groups()
        if (t, a, b) == ('double', '4', '4'):
            return 'matrix'
        return 'vector(vector(%s, %s), %s)' % (r1_type(t), b, a)
    m = re.match(r'(\w+)\[(\d+)\]$', w)
    if m:
        t, n = m.groups()
        if t in ('wchar', 'text', 'opaque'):
            return w
        if (t, n) == ('double', '3'):
            return 'pnt3'
        return 'vector(%s, %s)' % (r1_type(t), n)
    simple = {'int': 'int', 'u_int': 'uint', 'enum': 'enum', 'bool': 'bool',
              'short': 'short', 'float': 'float', 'double': 'double', 'handle': 'handle',
              'wstring': 'wstr', 'wtext': 'wtext', 'string': 'string', 'bytes': 'bytes',
              'ZelModelitem': 'item'}
    if w in simple:
        return simple[w]
    if w in R1_NAMED:
        return 'xdr_' + w
    raise idl.NotationError('unknown older word %r' % w)


def r1_field(w, names=None, pos=None):
    """One field; names maps local field names to positions for conditions."""
    w = w.strip()
    m = re.match(r'(.*?) `([^`]*)`$', w)
    if m:
        if names is not None:
            names[m.group(2)] = pos
        return "%s '%s'" % (r1_type(m.group(1)), m.group(2))
    m = re.match(r'(int|handle|u_int|enum) (count|h|type|kind|n|m|r|size|length|present)$', w)
    if m:
        if names is not None:
            names[m.group(2)] = pos
        return r1_type(m.group(1))
    return r1_type(w)


def r1_cell(cell, name, direction, sec):
    cell = cell.strip()
    if cell == '—':
        return 'none'
    m = re.match(r'(?:generated result record|generated argument record) \(\w+ (\d+\.\d+)\)$', cell)
    if m and m.group(1) == GENERATED:
        return 'see generated'
    # notes that say what the routine does beyond its fields
    marks = []
    m = re.search(r' \((arrays |lists |array )?freed after encoding\)', cell)
    arrays_only = bool(m and m.group(1) in ('arrays ', 'array '))
    if m:
        cell = cell[:m.start()] + cell[m.end():]
        if not arrays_only:
            marks.append('free after encoding')
    cell = cell.replace(' (allocated on decode)', '').replace(' (u_int length, data, padding)', '')
    cell = re.sub(r'(\w+(?:\[\d+\])?) ×(\d+)',
                  lambda m: ', '.join([m.group(1)] * int(m.group(2))), cell)
    text = r1_list(cell, marks)
    if arrays_only:
        # only the arrays are released after encoding, by travel position
        flat, stack = [], list(reversed(idl.parse_record(text)['fields']))
        while stack:
            f = stack.pop()
            if f['k'] in ('cond', 'gate'):
                stack += list(reversed(f['a']))
            else:
                flat.append(f)
        pos = [str(i + 1) for i, f in enumerate(flat)
               if f['k'] == 'form' and f['f'] in ('xarray', 'array', 'counted', 'run')]
        marks.insert(0, 'frees %s after encoding' % ' and '.join(pos))
    for mk in marks:
        text += '; ' + mk
    return text


def with_count(text, k):
    """Arrays of the older family use the count field their condition tests."""
    fields = idl.parse_record(text)['fields']
    for f in fields:
        if f['k'] == 'form' and f['f'] in ('array', 'counted', 'tagged', 'ptrs') and 'n' not in f:
            f['n'] = k
    return ', '.join(idl.fmt_field(f) for f in fields)


def r1_list(cell, marks, names=None, start=1):
    """Canonical text of a field list; conditions name earlier fields of the same list.

    A list inside a condition or a gate continues the positions of its record."""
    names = {} if names is None else names
    sentinel = {}
    out = []
    pos = start

    def add(text):
        nonlocal pos
        out.append(text)
        pos += idl.positions(idl.parse_record(text)['fields'])

    def runs(body, note):
        """count×T items of a body, each a run over its named count."""
        res = []
        mm = re.match(r'(.*) \((.*)\)$', body)
        if mm and note is None:
            body, note = mm.groups()
        if note not in R1_STYLE:
            raise idl.NotationError('run without its storage %r' % body)
        for x in top_split(body):
            mm = re.match(r'(\w+)×(.*)$', x)
            if not (mm and mm.group(1) in names):
                raise idl.NotationError('not a run %r' % x)
            style = sentinel.get(mm.group(1)) or R1_STYLE[note]
            res.append('run(%s, n=%d, style=%s)' % (r1_type(mm.group(2)), names[mm.group(1)], style))
        return res

    for item in top_split(cell):
        m = re.match(r'\[(\w+|`\w+`) ([>≥<≤=≠]) (-?\d+): (.*)\]( \((.*)\))?$', item)
        if m and m.group(1).strip('`') in names:
            note = m.group(6)
            if '×' in m.group(4):
                body = runs(m.group(4), note)
                note = None
            else:
                body = [with_count(r1_list(m.group(4), marks, names, pos),
                                   names[m.group(1).strip('`')])]
            if note == 'frees earlier contents on decode':
                marks.append(note)
            elif note == 'last array kept and freed on the next decode':
                marks.append('keeps last decode')
            elif note in R1_STYLE and len(body) == 1 and body[0].startswith('xarray('):
                body[0] = body[0][:-1] + ', style=%s)' % R1_STYLE[note]
            elif note:
                raise idl.NotationError('note %r' % note)
            add('[if %d%s%s: %s]' % (names[m.group(1).strip('`')], R1_OPS[m.group(2)],
                                     m.group(3), ', '.join(body)))
            continue
        m = re.match(r'\[if ([>≥<≤=≠]) (-?\d+): (.*)\]$', item)
        if m and pos > 1:
            add('[if %d%s%s: %s]' % (pos - 1, R1_OPS[m.group(1)], m.group(2),
                                     ', '.join(r1_field(x) for x in top_split(m.group(3)))))
            continue
        m = re.match(r'\[≥(\d+): (.*); older: taken as (-?\d+)(?: and (-?\d+))?\]$', item)
        if m:
            a = [r1_field(x) for x in top_split(m.group(2))]
            b = ['default(%s)' % v for v in m.group(3, 4) if v is not None]
            if len(a) != len(b):
                raise idl.NotationError('defaults do not match %r' % item)
            add('[>=%s: %s | %s]' % (m.group(1), ', '.join(a), ', '.join(b)))
            continue
        m = re.match(r'\[[≥>](\d+): (.*)\]$', item)
        if m and ';' not in item:
            op = '>=' if item[1] == '≥' else '>'
            add('[%s%s: %s]' % (op, m.group(1), r1_list(m.group(2), marks, names, pos)))
            continue
        m = re.match(r'\[([<>])(\d+): (.*); else (.*)\]$', item)
        if m:
            add('[%s%s: %s | %s]' % (m.group(1), m.group(2),
                                     ', '.join(r1_field(x) for x in top_split(m.group(3))),
                                     ', '.join(r1_field(x) for x in top_split(m.group(4)))))
            continue
        m = re.match(r'int (\w+) \(sentinel: (entries|strings) up to (.*), plus one\)$', item)
        if m:
            names[m.group(1)] = pos
            sentinel[m.group(1)] = {'the one whose first word is −1': 'sentinel_m1',
                                    'the first empty one': 'sentinel_empty',
                                    'the first null or empty one': 'sentinel_empty'}[m.group(3)]
            add('int')
            continue
        m = re.match(r'(\w+)×(.*) \((.*)\)$', item)
        if m and m.group(1) in names and m.group(3) in R1_STYLE:
            for r in runs(m.group(1) + '×' + m.group(2), m.group(3)):
                add(r)
            continue
        m = re.match(r'(.*) over (\w+)$', item)
        if m and m.group(2) in names:
            t = r1_type(m.group(1))
            if not re.match(r'(array|counted)\(', t):
                raise idl.NotationError('count over a field for %r' % item)
            add(t[:-1] + ', n=%d)' % names[m.group(2)])
            continue
        m = re.match(r'(\w+)\[(\w+)\]$', item)
        if m and m.group(2) in names:
            add('vector(%s, n=%d)' % (r1_type(m.group(1)), names[m.group(2)]))
            continue
        add(r1_field(item, names, pos))
    return ', '.join(out)


# ---------------------------------------------------------------- entries

ENTRY_RE = re.compile(r'(\d+) `([^`]+)`')
OBSOLETE = '(obsolete)'


def entries(secs):
    """(group, number or None, name) in link order."""
    out = []
    for sec, grp in (('14.110', 1), ('14.111', 1)):
        for ln in secs.get(sec, []):
            if ln.startswith('- '):
                out += [(grp, int(n), nm) for n, nm in ENTRY_RE.findall(ln)]
    for ln in secs.get('14.109', []):
        m = re.match(r'\| `(Zel\w+)` \| `\w+_clnt` \|', ln)
        if m:
            out.append((1, None, m.group(1)))
    grp = None
    for ln in secs.get('14.107', []):
        m = re.match(r'Group (\d) \(', ln)
        if m:
            grp = int(m.group(1))
            continue
        if ln.startswith('Session entries (group 5'):
            out += [(5, int(n), nm) for nm, n in re.findall(r'`(\w+)` \((\d+)\)', ln)]
            continue
        if grp:
            out += [(grp, int(n), nm) for n, nm in ENTRY_RE.findall(ln)]
    # entries that return the obsolete status, placed by their neighbours
    for after, k in (('ZelSectionConstraintDelete', 3), ('ZelDefaultEnvelopeSimprepRetrieve', 1)):
        i = next((j for j, e in enumerate(out) if e[0] == 5 and e[2] == after), None)
        if i is not None:
            out[i + 1:i + 1] = [(5, None, OBSOLETE)] * k
    for sec, grp in (('14.112', 6), ('14.113', 7), ('14.114', 8), ('14.115', 8)):
        seen = set()
        for n, nm in grammar_entries(secs.get(sec, [])):
            if n not in seen:
                seen.add(n)
                out.append((grp, n, nm))
    return out


def ranges(text):
    out = []
    for chunk in text.split(','):
        m = re.match(r'\s*(\d+)(?: to (\d+))?\s*$', chunk)
        if not m:
            break
        a = int(m.group(1))
        out += list(range(a, int(m.group(2) or a) + 1))
    return out


def single_handle(secs):
    """Numbers whose argument or result row is one handle."""
    lines = ['# Rows that are one handle (xdr_opaque_handle): table<TAB>number\n']
    for ln in secs.get('13.120', []):
        if ln.startswith('Single-handle rows.'):
            for tab, word in (('A', 'Argument rows: '), ('B', 'Result rows: ')):
                i = ln.find(word)
                if i >= 0:
                    seg = ln[i + len(word):].split('.')[0].split(';')[0]
                    lines += ['%s\t%d\n' % (tab, n) for n in ranges(seg)]
    return ''.join(lines)


def shared_table(secs):
    """Routines shared by several rows: name, fields, table, rows, first numbers."""
    lines = ['# Shared routines: routine<TAB>fields<TAB>table<TAB>rows<TAB>first numbers<TAB>source fields\n']
    for ln in secs.get('16.101', []):
        m = re.match(r'\| `(xdr_\w+)` \| (.*) \| ([AB]) \| (\d+) \| ([\d, ]+) \|$', ln)
        if m:
            name, fields, tab, rows, first = m.groups()
            raw = fields.replace('\\|', '|')
            text = check(r2_cell(raw, name, tab, '16.101', None))
            lines.append('%s\t%s\t%s\t%s\t%s\t%s\n' % (name, text, tab, rows, first, raw))
    return ''.join(lines)


def stub_names(secs):
    """Number -> name from the client-stub tables."""
    out = {}
    for sec in sorted(secs):
        if sec.split('.')[0] in ('15', '23', '24', '25'):
            for n, name, _, _ in table_rows(secs[sec]):
                out.setdefault(n, name.rstrip())
    return out


def name_table_texts(secs):
    """Names the table holds with a trailing blank, and slots holding other text."""
    blanks, special = {}, {}
    for sec in GEN1:
        for ln in secs.get(sec, []):
            m = re.search(r'holds the names of functions (\d+), (\d+) and (\d+) with a trailing'
                          r' blank \(("[^"]*"), ("[^"]*"), ("[^"]*")\)', ln)
            if m:
                for k in range(3):
                    blanks[int(m.group(1 + k))] = m.group(4 + k)[1:-1]
            for n, text in re.findall(r'function number (\d+), whose slot in the name table '
                                      r'holds the text "([^"]*)"', ln):
                special[int(n)] = text
    return blanks, special


def grammar_entries(lines):
    """Numbers (and names where the line gives them) of the UI entry-point tables.

    The tables build names from a grammar (component + operation); the numbers
    are what they fix, and the name table supplies the spelling."""
    take = False
    header = None
    for ln in lines:
        if ln.startswith('**Interfaces**') or ln.startswith('**Data model**'):
            take = True
        if ln.startswith('**Failure') or ln.startswith('**Edge'):
            take = False
        if not take or ln.startswith('|---'):
            continue
        if ln.startswith('|'):
            cells = split_row(ln)
            if not any(re.search(r'\d{4}', c) for c in cells):
                header = cells
                continue
            if header and header[0] == 'Order':
                continue
            for col, c in enumerate(cells):
                if header and col < len(header) and header[col] == 'Numbers':
                    for a, b in re.findall(r'(\d{4})-(\d{4})', c):
                        for n in range(int(a), int(b) + 1):
                            yield n, None
                    continue
                for n in re.findall(r'(?<![\d.-])(\d{4})(?![\d.-])', c):
                    yield int(n), None
        elif re.match(r'(- )?\d{4} `', ln):
            for n, nm in ENTRY_RE.findall(ln):
                yield int(n), nm
        elif ln.startswith('- ') and ':' in ln:
            for n in re.findall(r'[A-Za-z]+ (\d{4})\b', ln.split(':', 1)[1]):
                yield int(n), None


# ---------------------------------------------------------------- files

HEADER = ('# Interface table, %d records among functions %d to %d (%s notation of the source).\n'
          '# number<TAB>name<TAB>arguments<TAB>results<TAB>source arguments<TAB>source results\n')


def convert(fam, cell, name, direction, sec, gen2_numbers, number):
    if fam == 'R3':
        text = r3_cell(cell, name, direction)
        if text == 'see generated':
            return generated_row(number)
    elif fam == 'R2':
        routine = 'xdr_%s_%s' % (name, 'in' if direction == 'A' else 'out')
        if cell.strip('`') == routine and number in gen2_numbers:
            return 'see %s' % table_of(gen2_numbers[number])
        older = OLDER_ROWS.get(number)
        if older and cell.strip('`') == 'xdr_%s_%s' % (older[0], routine.rsplit('_', 1)[1]):
            return 'see %s' % table_of(older[1])
        text = r2_cell(cell, name, direction, sec, PARAS.get(sec))
    else:
        text = r1_cell(cell, name, direction, sec)
        if text == 'see generated':
            return generated_row(number)
        # wide strings that decode into a buffer of the record, not into new memory
        if direction == 'B' and number in INPLACE_RESULTS:
            text = re.sub(r'\bwstr\b', 'inplace(wstr, %d)' % INPLACE_RESULTS[number], text, 1)
        if number in INPLACE_NAMES:
            text = re.sub(r'\bwstr\b', 'inplace(wstr, 32)', text)
        if (number, direction) in WIDE_TEXT_FIELDS:
            text = text.replace(WIDE_TEXT_FIELDS[number, direction], 'wstr')
    return check(text)


def generated_row(number):
    if number not in GEN1_ROWS:
        raise idl.NotationError('function %d is in no generated table' % number)
    return 'see %s' % table_of(GEN1_ROWS[number])


INPLACE_RESULTS = {7: 81, 43: 80, 48: 80, 49: 80, 70: 80, 130: 80}
INPLACE_NAMES = {136, 137, 138, 139, 140, 141, 163}
# Fields the source names by another routine that travel as wide strings: the
# session's files (357) are four wide texts, fields 3 and 4 (the executable's
# path and the text root) read like fields 1 and 2 by every caller.
WIDE_TEXT_FIELDS = {(357, 'B'): 'xdr_ZelAnnotationReference'}


# number -> (name, table) of the older records, for routines named across tables
OLDER_ROWS = {}
# table -> its numbered paragraphs
PARAS = {}
# number -> the first generated table (lower numbers) that holds it
GEN1_ROWS = {}


def build(docdir):
    secs = read_sections(docdir)
    TABLES.clear()
    TABLES.update(table_names(secs))
    files = {}
    hand = {}
    gen2_numbers = {}
    for sec in GEN2:
        for n, _, _, _ in table_rows(secs.get(sec, [])):
            gen2_numbers[n] = sec
    # the stub documents' spelling names the function; others are listed
    GEN1_ROWS.clear()
    for sec in GEN1:
        for n, _, _, _ in table_rows(secs.get(sec, [])):
            GEN1_ROWS.setdefault(n, sec)
    PARAS.clear()
    for sec in GEN1:
        PARAS[sec] = notes(secs.get(sec, []))
    OLDER_ROWS.clear()
    for sec in OLDER:
        for n, name, _, _ in table_rows(secs.get(sec, [])):
            OLDER_ROWS[n] = (name, sec)
    names = stub_names(secs)
    spell = []
    for sec in OLDER + GEN1 + GEN2:
        fam = family(sec)
        rows = table_rows(secs.get(sec, []))
        numbers = [r[0] for r in rows] or [0]
        lines = [HEADER % (len(rows), min(numbers), max(numbers), fam)]
        for n, name, a, b in rows:
            name = name.rstrip()
            if n in names and names[n] != name:
                spell.append('%d\t%s\t%s\t%s\n' % (n, names[n], name, TABLES[sec]))
                name = names[n]
            cells = []
            for d, c in (('A', a), ('B', b)):
                try:
                    t = convert(fam, c, name, d, sec, gen2_numbers, n)
                except idl.NotationError:
                    t = 'hand:xdr_%s_%s (%s)' % (name, 'in' if d == 'A' else 'out', TABLES[sec])
                if t.startswith('hand:'):
                    hand[TABLES[sec]] = hand.get(TABLES[sec], 0) + 1
                cells.append(t)
            names.setdefault(n, name)
            lines.append('%d\t%s\t%s\t%s\t%s\t%s\n' % (n, name, cells[0], cells[1], section_marks(a),
                                                      section_marks(b)))
        files['%s.idl' % TABLES[sec]] = ''.join(lines)
    files['shared.idl'] = shared_table(secs)
    files['single-handle.idl'] = single_handle(secs)
    ents = entries(secs)
    lines = ['# Public entry points in link order.\n# group<TAB>number (- without one)<TAB>name\n'
             ]
    for g, n, nm in ents:
        if n is not None and nm:
            if n in names and names[n] != nm:
                spell.append('%d\t%s\t%s\tentries\n' % (n, names[n], nm))
            names.setdefault(n, nm)
    for g, n, nm in ents:
        nm = names.get(n, '-') if n is not None else nm
        lines.append('%d\t%s\t%s\n' % (g, '-' if n is None else n, nm))
    files['entries.idl'] = ''.join(lines)
    blanks, special = name_table_texts(secs)
    lines = ['# API name table: number<TAB>name (- for an empty slot); a name may end in a blank\n']
    for n in range(0, 7618):
        nm = special.get(n, names.get(n, '-'))
        if n in blanks and nm == blanks[n].rstrip():
            nm = blanks[n]
        lines.append('%d\t%s\n' % (n, nm))
    files['spellings.idl'] = ('# Functions spelled differently: number<TAB>name (stub spelling)'
                              '<TAB>other spelling<TAB>where\n' + ''.join(spell))
    files['names.idl'] = ''.join(lines)
    return files, hand


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    docdir = argv[1]
    out = None
    if '--write' in argv:
        out = argv[argv.index('--write') + 1]
    files, hand = build(docdir)
    return compare(files, hand, out, argv)


def compare(files, hand, target, argv):
    if target:
        os.makedirs(target, exist_ok=True)
        for fn, text in files.items():
            with open(os.path.join(target, fn), 'w', encoding='utf-8', newline='\n') as fh:
                fh.write(text)
    differ = 0
    for fn in sorted(files):
        committed = os.path.join(IDL_DIR, fn)
        old = open(committed, encoding='utf-8').read().splitlines(True) \
            if os.path.exists(committed) else []
        new = files[fn].splitlines(True)
        if old != new:
            differ += 1
            if '--quiet' not in argv:
                sys.stdout.writelines(difflib.unified_diff(old, new, 'idl/' + fn, 'draft/' + fn))
    for sec in sorted(hand):
        print('hand-written records in %s: %d' % (sec, hand[sec]))
    print('%d draft file(s) differ from api/idl' % differ)
    return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

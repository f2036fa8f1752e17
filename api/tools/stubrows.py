"""The client stub rows (api/idl/stubs-first-last.idl): one line per stub,

    number  name  arguments  checks  outputs  notes

parsed into kinds, checks and notes that the lint maps and the stub tables use.
A row overrides the stub that generate.py would guess from the records.
"""

import re

ROW_RE = re.compile(r'stubs-\d{4}-\d{4}\.idl$')

# Direction prefixes of an argument: (prefix, output, may be null). A pre
# output travels in its result field: the caller's current value goes there
# before the call, the field comes back after it.
PREFIXES = {'out': ('out', False), 'out?': ('out', True), 'io': ('io', False),
            'io?': ('io', True), 'ext': ('ext', False), 'add': ('add', False),
            'clr': ('clr', False), 'pre': ('pre', False)}
# Block aliases and their sizes in bytes: points and boxes, the external
# selection's three registry indexes and zero handle, a solid surface's shell
# (four ints) and void (an int and a handle), a layer item, a unit (its owner
# and 32-character name), an object block of 128 bytes, a colour, a curve
# (the client's curve union, as this build lays it out), a cross section
# (its 32-character name and owner), an assembly item (item,
# 32-character name, component path), an explode move (its paths, then
# its data at offset 8), a surface's texture properties, a snapshot
# constraint (its list of handles held by a pointer, as this build lays it
# out), a pattern (its type and two handles), an import source (its type,
# then interface data or a file name), a command value (type and value), a
# family instance (32-character name, item), a family table item (type,
# 40-character name, owner), a substitution path (count, 25 identifiers, an
# int) and a simplified representation's data (name, two words, its items'
# array, as this build lays it out).
BLOCKS = {'pt2': 16, 'pt3': 24, 'box': 48, 'mat4': 128, 'selcb': 16, 'shell': 16, 'voidrec': 8,
          'layeritem': 120, 'unit': 68, 'bytes128': 128, 'color': 32, 'curve': 1120, 'xsec': 68,
          'asmitem': 184, 'expldmove': 72, 'texprops': 928, 'snapcon': 32, 'pattern': 12, 'importsrc': 24,
          'cmdvalue': 24, 'faminst': 76, 'famitem': 88, 'idpath': 108, 'simprep': 80}
# Arguments that the stub keeps to itself: never a field of the argument record.
UNSENT = {'data', 'keep'}
NOTE_WORDS = {'block', 'rel', 'if-ok', 'proc', 'null:0', 'keptres', 'carried', 'see below'}
NOTE_VALUES = {'fail', 'status', 'free', 'zero', 'order', 'msgfile', 'clear', 'plot'}


class RowError(ValueError):
    pass


def element(text):
    """An element kind of an array or reference: int, handle, double, item,
    w<n>, c<n>, wdyn, cdyn, rec<n>, blk<n> and the block aliases, arr:<e>."""
    if text in ('int', 'handle', 'double', 'item', 'wdyn', 'cdyn'):
        return {'k': text}
    if text in BLOCKS:
        return {'k': 'blk', 'n': BLOCKS[text], 'alias': text}
    if text.startswith('arr:'):
        return {'k': 'arr', 'e': element(text[4:])}
    if re.fullmatch(r'rec:[A-Z]\w*', text):
        # a shared record of the API, sent through its own routine
        return {'k': 'named', 'r': 'xdr_Zel' + text[4:]}
    m = re.fullmatch(r'(dbl|ints)(\d+)', text)
    if m:
        return {'k': 'blk', 'n': (8 if m.group(1) == 'dbl' else 4) * int(m.group(2)), 'alias': text}
    m = re.fullmatch(r'(w|c|rec|blk)(\d+)', text)
    if m:
        return {'k': m.group(1), 'n': int(m.group(2))}
    raise RowError('unknown element kind %r' % text)


def argument(text):
    """One argument: {'dir': in/out/io/ext/add/clr, 'null': may be null, 'k': kind, ...}."""
    a = {'dir': 'in', 'null': False, 'text': text}
    head, _, rest = text.partition(' ')
    if head in PREFIXES and rest:
        a['dir'], a['null'] = PREFIXES[head]
        text = rest
    if text == 'rec (see below)':
        a['k'] = 'hand'
        return a
    m = re.fullmatch(r'then ten value (?:addresses|words) \(parameters (\d+) to (\d+)\)', text)
    if m:
        first, last = int(m.group(1)), int(m.group(2))
        if last - first != 9:
            raise RowError('ten value addresses over %d to %d' % (first, last))
        a.update(k='values', first=first, last=last)
        return a
    if text in ('int', 'handle', 'double', 'item', 'wdyn', 'cdyn', 'fn', 'fn*', 'keep',
                'data', 'data0', 'dataw', 'rec1', 'ref'):
        a['k'] = text
    elif text == 'value':
        # a pointer-sized word stored unchanged: what it is, another field says
        if a['dir'] != 'in':
            raise RowError('a value word is an input: %r' % a['text'])
        a.update(k='value', single=True)
    elif text in ('w*', 'c*'):
        if a['dir'] != 'out':
            raise RowError('%s is an output kind' % text)
        a.update(k=text[0], n=None, form='*')
    elif text in BLOCKS:
        a.update(k='blk', n=BLOCKS[text], alias=text)
    elif re.fullmatch(r'(dbl|ints)\d+', text):
        a.update(element(text))
    elif text.startswith('ref:'):
        a.update(k='ref', e=element(text[4:]))
    elif text.startswith('opt:'):
        # a block that may be null: an absence flag travels before it
        a.update(k='opt', e=element(text[4:]))
        if a['e']['k'] not in ('blk', 'rec') or a['dir'] != 'in':
            raise RowError('an optional block is an input block: %r' % a['text'])
    elif re.fullmatch(r'rec:[A-Z]\w*', text):
        # a shared record copied whole into the caller's
        a.update(element(text))
        if a['dir'] not in ('out',):
            raise RowError('a shared record alone is an output: %r' % a['text'])
    elif re.fullmatch(r'extdata:\d+/\d+', text):
        # a pointer-sized word pointing to a value sent by the type and the
        # byte length two other parameters give
        t, n = text[8:].split('/')
        a.update(k='extdata', type=int(t), size=int(n))
        if a['dir'] != 'in':
            raise RowError('external data is an input: %r' % a['text'])
    elif text.startswith('val:'):
        # a record passed by value: all its words go into its field
        a.update(k='val', e=element(text[4:]))
        if a['dir'] != 'in' or a['e']['k'] not in ('item', 'named'):
            raise RowError('a record by value is an input record: %r' % a['text'])
    elif re.fullmatch(r'arr2:\w+/\d+', text):
        # an extensible array of rows of r elements
        e, _, r = text[5:].partition('/')
        a.update(k='arr2', e=element(e), rows=int(r))
    elif text.startswith('ptrs:'):
        # an extensible array of pointers to the elements, each slot sent
        # behind its presence flag
        a.update(k='ptrs', e=element(text[5:]))
    elif text.startswith('dynptrs:'):
        # the same slots as a dynamic array: -1 for none, the count sent
        # again before the slots
        a.update(k='dynptrs', e=element(text[8:]))
    elif text.startswith('arr:'):
        e, _, count = text[4:].partition('/')
        a.update(k='arr', e=element(e), count=int(count) if count else None)
    elif text.startswith('cnt:'):
        # an output array counted by a word of the result record just before
        # it: only the array reaches the caller
        a.update(k='arr', e=element(text[4:]), count=None, own=True)
        if a['dir'] != 'out':
            raise RowError('an array counted by its record is an output: %r' % a['text'])
    elif text.startswith('tag:'):
        # an API array sent as a tagged array: a null one travels as count 0
        a.update(k='arr', e=element(text[4:]), count=None, tagged=True)
    else:
        m = re.fullmatch(r'(w|c)(\d+)([?*^]?)', text) or re.fullmatch(r'(rec|blk)(\d+)()', text)
        if not m:
            raise RowError('unknown kind %r' % text)
        a.update(k=m.group(1), n=int(m.group(2)), form=m.group(3))
    if a.get('form') == '^' and (a['dir'] != 'in' or a['k'] != 'w'):
        raise RowError('a text held by a pointer field is a wide input: %r' % a['text'])
    if a['dir'] in ('ext', 'add', 'pre') and a['k'] != 'arr':
        raise RowError('%s takes an array: %r' % (a['dir'], a['text']))
    if a['dir'] == 'clr' and a['k'] not in ('handle', 'int'):
        raise RowError('clr takes a word: %r' % a['text'])
    return a


def arguments(cell):
    if cell in ('-', 'none', '(none)'):
        return []
    out = []
    for t in cell.split(', '):
        a = argument(t.strip())
        out.append(a)
        if a['k'] == 'values':
            if a['first'] != len(out):
                raise RowError('value addresses start at %d, after %d parameters'
                               % (a['first'], len(out) - 1))
            # the ten addresses are parameters of their own
            out.pop()
            out += [dict(a, k='value', text='value') for _ in range(10)]
    return out


def checks(cell):
    """The early returns in order: (position, test, code). A late check
    runs after the earlier parameters are copied and registered."""
    if cell == '-':
        return []
    if cell == 'see below':
        return [('below', None, None)]
    out = []
    toks = cell.split(' ')
    i = 0
    while i < len(toks):
        t = toks[i]
        m = re.fullmatch(r'(late)?!(\d+)(?::(-?\d+))?', t)
        both = re.fullmatch(r'!(\d+)((?:&\d+)+)(?::(-?\d+))?', t)
        if m:
            out.append((int(m.group(2)), 'late' if m.group(1) else 'null', int(m.group(3) or -2)))
        elif both:
            # refused only when all the parameters named are null
            out.append((int(both.group(1)), both.group(2), int(both.group(3) or -2)))
        elif i + 1 < len(toks) and t.isdigit() and re.fullmatch(r'(empty|tail):-?\d+', toks[i + 1]):
            test, _, code = toks[i + 1].partition(':')
            out.append((int(t), test, int(code)))
            i += 1
        else:
            m = re.fullmatch(r'(\d+)([<>])(-?\d+):(-?\d+)', t)
            if not m:
                raise RowError('unknown check %r' % t)
            out.append((int(m.group(1)), m.group(2) + m.group(3), int(m.group(4))))
        i += 1
    return out


def outputs(cell):
    if cell == '-':
        return []
    try:
        return [int(x) for x in cell.split(',')]
    except ValueError:
        raise RowError('outputs %r' % cell) from None


def notes(cell):
    """{word: value}: value True for the plain words, the text after ':' for the others."""
    out = {}
    if cell == '-':
        return out
    for part in re.split(r';\s*|,\s+(?=[a-z])', cell):
        for word in (['see below'] if part.strip() == 'see below' else part.split()):
            if word in ('see', 'below'):
                word = 'see below'
            if word in NOTE_WORDS:
                out[word] = True
                continue
            key, sep, value = word.partition(':')
            if not sep or key not in NOTE_VALUES:
                raise RowError('unknown note %r' % word)
            out[key] = value
    if 'order' in out:
        try:
            out['order'] = [int(x) for x in out['order'].split(',')]
        except ValueError:
            raise RowError('order:%s' % out['order']) from None
    for key in ('fail', 'status', 'zero', 'msgfile', 'clear', 'plot'):
        if key in out and not re.fullmatch(r'-?\d+', out[key]):
            raise RowError('%s:%s is not a number' % (key, out[key]))
        if key in out:
            out[key] = int(out[key])
    return out


class StubRow:
    def __init__(self, table, line, cols):
        if len(cols) != 6 or not cols[0].isdigit():
            raise RowError('expected number, name, arguments, checks, outputs, notes')
        self.table, self.line = table, line
        self.number, self.name = int(cols[0]), cols[1]
        self.args = arguments(cols[2])
        self.checks = checks(cols[3])
        self.outputs = outputs(cols[4])
        self.notes = notes(cols[5])
        self.problems = list(self.consistency())

    def consistency(self):
        """Positions that the checks, outputs and notes name exist and fit their kinds."""
        n = len(self.args)
        hand = any(a['k'] == 'hand' for a in self.args) or 'see below' in self.notes
        for pos, test, _ in self.checks:
            if pos == 'below':
                continue
            if not 1 <= pos <= n:
                yield 'check of parameter %d of %d' % (pos, n)
            for other in test[1:].split('&') if test.startswith('&') else ():
                if not 1 <= int(other) <= n:
                    yield 'joint check of parameter %s of %d' % (other, n)
        for pos in self.outputs:
            if not 1 <= pos <= n:
                yield 'output %d of %d parameters' % (pos, n)
                continue
            if self.args[pos - 1]['dir'] == 'in' and not hand:
                yield 'output %d is an input (%s)' % (pos, self.args[pos - 1]['text'])
        for i, a in enumerate(self.args, 1):
            if a['dir'] in ('out', 'io', 'ext', 'pre') and i not in self.outputs and not hand:
                yield 'parameter %d (%s) is not among the outputs' % (i, a['text'])
        order = self.notes.get('order')
        if order is not None:
            sent = [i for i, a in enumerate(self.args, 1)
                    if a['dir'] in ('in', 'io', 'clr') and a['k'] not in UNSENT]
            if sorted(order) != sorted(set(order)) or not set(order) <= set(sent):
                yield 'order %s does not name sent parameters %s' % (order, sent)
        if 'plot' in self.notes:
            p = self.notes['plot']
            if not 1 <= p <= n or self.args[p - 1]['k'] != 'handle' or self.args[p - 1]['dir'] != 'in':
                yield 'plot:%d names no handle parameter' % p
        if 'msgfile' in self.notes:
            p = self.notes['msgfile']
            if not 1 <= p <= n or self.args[p - 1]['k'] not in ('w', 'c', 'wdyn'):
                yield 'msgfile:%d names no string parameter' % p
        for i, a in enumerate(self.args, 1):
            if a['k'] == 'arr' and a.get('count') is not None:
                c = a['count']
                if not 1 <= c <= n or self.args[c - 1]['k'] not in ('int', 'value') and \
                        self.args[c - 1]['dir'] == 'in':
                    yield 'array %d counted by parameter %d' % (i, c)
        if 'keep' in (a['k'] for a in self.args) and \
                not any(a['k'] == 'fn*' for a in self.args):
            yield 'keep without a fn* argument'


# Tables parsed, by name and text: the lint reads each table three times
# and its tests whole trees of the same tables again; a row is never changed
# once parsed.
_parsed = {}


def parse_table(path, table):
    """(rows, errors) of one stub table file."""
    with open(path, encoding='utf-8') as fh:
        text = fh.read()
    key = (table, text)
    if key not in _parsed:
        rows, errors = [], []
        for i, ln in enumerate(text.split('\n'), 1):
            if not ln or ln.startswith('#'):
                continue
            try:
                rows.append(StubRow(table, i, ln.split('\t')))
            except RowError as e:
                errors.append('%s:%d: %s' % (table, i, e))
        _parsed[key] = (rows, errors)
    rows, errors = _parsed[key]
    return list(rows), list(errors)


# ------------------------------------------------------------ derived records
# Functions above the record tables' last (the newest ones) take their
# argument and result records from their stub rows: each kind fixes what
# the record holds and the field routine that sends it.
LAST_RECORDED = 6111
WORDS = {'int': 'int', 'handle': 'handle', 'double': 'double', 'item': 'item',
         'cdyn': 'cstr', 'wdyn': 'wstr',
         # a registry index per function, the zero data field, the data as a word,
         # the word a pointer points to
         'fn': 'int', 'fn*': 'int', 'data0': 'handle', 'dataw': 'handle', 'rec1': 'int'}
BLOCK_WORDS = {'pt2': 'uv', 'pt3': 'pnt3', 'mat4': 'matrix', 108: 'compath',
               'selcb': '{int, int, int, handle}', 'shell': '{int, int, int, int}',
               'voidrec': '{int, handle}', 'layeritem': 'xdr_ZelLayerItem', 'unit': 'xdr_ZelUnit',
               'bytes128': 'vector(uchar, 128)', 'color': 'xdr_ZelColor', 'curve': 'xdr_ZelCurvedata',
               'xsec': 'xdr_ZelXsec', 'asmitem': 'xdr_ZelAsmitem', 'expldmove': 'xdr_ZelExpldMove',
               'texprops': 'xdr_ZelTextureProperties', 'snapcon': 'xdr_ZelSnapshotConstraint',
               'pattern': 'xdr_ZelPattern', 'importsrc': 'xdr_ZelImportSource', 'cmdvalue': 'xdr_ZelMenuItemId',
               'faminst': 'xdr_ZelFaminstance', 'famitem': 'xdr_ZelFamtableItem', 'idpath': 'xdr_ZelIdpath',
               'simprep': 'xdr_ZelSimprepdata'}
# Records whose fields travel by the client's release: the marshalling core
# writes their routines by hand (zelmarshal/zel_xdr_gen2_rows.h); these cells
# say what travels in place of the ones the rows give (None: the row's own).
PANE_RESOURCES = '[>=292010481 and <=299999999 or >302011130: bool, wtext[260]]'
RELEASE_RECORDS = {
    6239: (None, 'status, [>=292012201 and <=299999999 or >=302012071 and <=309999999 or '
                 '>=312012231 and <=319999999 or >=322012291 and <=329999999 or >=332012281: '
                 'array(handle) | pointer(handle)], int; free after encoding'),
    6320: ('item, wtext[260], int, [>=292008361: int]', None),
    6324: ('charbuf[32], cstr, wstr, ' + PANE_RESOURCES, None),
    6327: ('charbuf[32], cstr, cstr, ' + PANE_RESOURCES, None),
    6507: (None, 'status, [<292010021 or >300000000 and <=302010070: array(xdr_ZelLayerItem) | '
                 'counted(xdr_ZelLayerItem, n=3)], int; free after encoding'),
}
# Records whose value words travel by the type another field gives: the
# marshalling core writes their routines by hand (the oracle holds their wire).
HAND_RECORDS = {
    7150: ('hand:xdr_ZelOutputFileMdlnameWrite_in (stubs-7110-7169/1)', None),
}
# Fields whose pointers the record owns once decoded.
OWNING = ('cstr', 'wstr', 'array(', 'array2(', 'counted(', 'tagged(', 'pointer(', 'dynptrs(')


def element_cell(e):
    if e['k'] in WORDS:
        return WORDS[e['k']]
    if e['k'] == 'named':
        return e['r']
    if e.get('alias', '').startswith('dbl'):
        return 'vector(double, %d)' % (e['n'] // 8)
    if e.get('alias', '').startswith('ints'):
        return 'vector(int, %d)' % (e['n'] // 4)
    if e['k'] == 'w' and e.get('n'):
        return 'wtext[%d]' % e['n']
    if e['k'] == 'c' and e.get('n'):
        return 'charbuf[%d]' % e['n']
    if e['k'] in ('blk', 'rec'):
        size = e['n'] if e['k'] == 'blk' else 4 * e['n']
        word = BLOCK_WORDS.get(e.get('alias')) or BLOCK_WORDS.get(size)
        if word is None:
            # a record's bytes travel through its type's routine, which the row does not name
            raise RowError('a block of %d bytes names no record type' % size)
        return word
    raise RowError('no field for %s' % e['k'])


def field_cell(a, travel, at):
    """The canonical field of one sent or written parameter at position at
    of its record; travel maps a parameter number to its position."""
    k = a['k']
    if k == 'ref':
        return 'pointer(%s)' % element_cell(a['e']) if 'e' in a else 'handle'
    if k == 'arr':
        e = element_cell(a['e'])
        if a.get('tagged'):
            return 'tagged(%s)' % e
        if a.get('own'):
            return 'counted(%s)' % e
        if a.get('count') is None:
            return 'array(%s)' % e
        # the counted form sends its own count first: the count field may follow it
        if travel.get(a['count'], at) == at:
            raise RowError('the count of parameter %s does not travel' % a['text'])
        return 'counted(%s, n=%d)' % (e, travel[a['count']])
    if k in ('ptrs', 'dynptrs'):
        return '%s(%s)' % (k, element_cell(a['e']))
    if k == 'arr2':
        return 'array2(%s, %d)' % (element_cell(a['e']), a['rows'])
    if k == 'val':
        return element_cell(a['e'])
    if k == 'value':
        if a.get('single'):
            # its wire is chosen by another field: a routine written by hand
            raise RowError('a value word travels by another field: %r' % a['text'])
        return 'xdr_VarArgList'
    if k == 'extdata':
        if travel.get(a['type'], at) >= at or travel.get(a['size'], at) >= at:
            raise RowError('the type and length of %s do not travel before it' % a['text'])
        return 'xdr_ZelExtdataOpaque(type=%d, size=%d)' % (travel[a['type']], travel[a['size']])
    if k == 'named':
        return a['r']
    if k == 'opt':
        # the flag travels before the block it stands for, declared after it
        raise RowError('an optional block with its absence flag needs a record table')
    if a.get('form') in ('^', '*') or (k in ('w', 'c') and a.get('n') is None):
        raise RowError('no field for %s' % a['text'])
    return element_cell(a)


def record_cells(row):
    """(argument cell, result cell) of a row's function in the canonical notation."""
    hand_a, hand_b = HAND_RECORDS.get(row.number, (None, None))
    sent = [i for i, a in enumerate(row.args, 1)
            if a['dir'] in ('in', 'io', 'clr') and a['k'] not in UNSENT]
    # the ten values of a message travel as one argument list
    sent = [p for i, p in enumerate(sent)
            if row.args[p - 1]['k'] != 'value' or row.args[p - 1].get('single') or i == 0 or
            row.args[sent[i - 1] - 1]['k'] != 'value']
    order = row.notes.get('order') or sent
    travel = {p: k for k, p in enumerate(order, 1)}
    # the record lays its members out in travel order: the engine fills
    # them by offset in the order the note gives
    fields = [] if hand_a else [field_cell(row.args[p - 1], travel, k) for k, p in enumerate(order, 1)]
    acell = hand_a or ', '.join(fields) or 'none'
    outs = [] if 'proc' in row.notes else ['status']
    travel = {p: k for k, p in enumerate(row.outputs, len(outs) + 1)}
    outs += [field_cell(row.args[p - 1], travel, travel[p]) for p in row.outputs]
    bcell = ', '.join(outs) or 'none'
    if any(f.startswith(OWNING) for f in outs):
        bcell += '; free after encoding'
    a, b = RELEASE_RECORDS.get(row.number, (None, None))
    return a or acell, b or hand_b or bcell


def derived_rows(idl_dir, described):
    """(table, number, name, argument cell, result cell) of every stub row of
    a function above the record tables' last that no record table describes,
    and the errors of those whose kinds give no record."""
    import glob
    import os
    out, errors = [], []
    for path in sorted(glob.glob(os.path.join(idl_dir, 'stubs-*.idl'))):
        table = os.path.basename(path)[:-4]
        rows, _ = parse_table(path, table)
        for r in rows:
            if r.number <= LAST_RECORDED or r.number in described:
                continue
            try:
                out.append((table, r.number, r.name) + record_cells(r))
            except RowError as e:
                errors.append('%s:%d: %d %s' % (table, r.line, r.number, e))
    return out, errors

#!/usr/bin/env python3
"""Checks the interface table under api/idl.

    lint.py [IDL_DIR]

Prints every finding and a summary; exit status 1 when there are errors.
Figures checked are the API's own: its records per family, its entries per
group, the rows that name each shared routine.
"""

import collections
import glob
import os
import re
import sys

import idl
import oracle
import stubrows
import stubtable

HERE = os.path.dirname(os.path.abspath(__file__))
IDL_DIR = os.path.normpath(os.path.join(HERE, '..', 'idl'))

# Rows of each family and entries of each group: the API's own counts.
# A record table's file is named family-first-last.idl by its function numbers.
FAMILY_ROWS = {'older': 578, 'gen1': 3159, 'gen2': 2379}
TABLE_RE = re.compile(r'(%s)-\d{4}-\d{4}\.idl$' % '|'.join(FAMILY_ROWS))
GROUP_ENTRIES = {1: 1438, 2: 64, 3: 13, 4: 221, 5: 197, 6: 293, 7: 940, 8: 1254}
# Entries without a function number: those the client answers (group 1) and
# the obsolete ones of group 5, each after the entry named here in link order.
UNNUMBERED = {'ZelSurfacedataFree': 1, 'ZelCurvedataFree': 1, 'ZelClientExecpathGet': 1,
              'ZelClientTextrootGet': 1}
OBSOLETE_AFTER = {'ZelObsoleteEntry1': 'ZelSectionConstraintDelete',
                  'ZelObsoleteEntry2': 'ZelObsoleteEntry1',
                  'ZelObsoleteEntry3': 'ZelObsoleteEntry2',
                  'ZelObsoleteEntry4': 'ZelDefaultEnvelopeSimprepRetrieve'}
# Callbacks: numbers 1 to 304; those without a service routine, the session
# start and end (served by hand), and how many the others are.
CALLBACKS = 304
NO_SERVICE = {1, 88, 303, 304}
SESSION_CALLBACKS = {2, 3}
CALLBACK_SERVICES = 298
# The service of a callback: its table (P persistent, C counted, with what a
# missing function gives), the values the function receives, and where its
# result goes (rN, rN=0 a constant, none: no result record).
CALLBACK_VALUE = r'(?:&?[ar]\d+|data[1-5]?|plot|0)'
CALLBACK_SERVICE_RE = re.compile(
    r'^[PC](?:\(missing=(?:0|skip|keep)\))?: (?:%s(?:, %s)* )?-> (?:r\d+(?:=0)?|none)$'
    % (CALLBACK_VALUE, CALLBACK_VALUE))
# Single-field argument rows that name a shared record directly (whole API).
WHOLE_ARGUMENT = {'item': 410, 'name': 4, 'xdr_ZelParameter': 16, 'compath': 20,
                  'xdr_ZelFaminstance': 10, 'xdr_ZelLayer': 4}
SINGLE_HANDLE = {'A': 1169, 'B': 17}
X_OP = {'ZelUdfextsymbolZelarrayFree', 'ZelUdfrequiredrefZelarrayFree',
        'ZelUdfvardimZelarrayFree', 'ZelUdfvarparamZelarrayFree', 'ZelVariantrefZelarrayFree',
        'ZelParamtableentryZelarrayFree', 'ZelParamtablesetZelarrayFree',
        'ZelWsimpexmessageArrayFree', 'ZelWsimportpreviewobjArrayFree',
        'ZelElemdiagnosticZelarrayFree', 'ZelAnnotationreferencesetZelarrayFree'}
# The only rows of the newer generated family with a condition on an earlier
# field and with a release gate.
GEN2_COND = {5218}
GEN2_GATE = {5533}
# Counted runs whose count is the int after the run.
COUNT_AFTER = {('ZelUIDrawingareaShadowRectsDraw', 'A'), ('ZelUITreeNodesDeselect', 'A'),
               ('ZelUITreeNodesSelect', 'A'), ('ZelUITreeNodesOfTypeGet', 'B')}


def has_kind(fields, kind):
    """Whether a field of the kind ('cond', 'gate') stands anywhere in fields."""
    for f in fields:
        if f['k'] == kind:
            return True
        for key in ('a', 'b', 'fields'):
            inner = f.get(key)
            if isinstance(inner, list) and has_kind(inner, kind):
                return True
        if isinstance(f.get('el'), dict) and has_kind([f['el']], kind):
            return True
    return False


def is_record_table(fn):
    return TABLE_RE.match(fn) is not None


class Row:
    def __init__(self, sec, line_no, cols):
        self.sec = sec  # the table's file name without .idl
        self.line = line_no
        self.number = int(cols[0])
        self.name = cols[1]
        self.cells = {'A': cols[2], 'B': cols[3]}
        self.raw = {'A': cols[4], 'B': cols[5]}


class Lint:
    def __init__(self, root):
        self.root = root
        self.errors = []
        self.notes = []

    def err(self, where, msg):
        self.errors.append('%s: %s' % (where, msg))

    def lines(self, fn):
        with open(os.path.join(self.root, fn), encoding='utf-8') as fh:
            for i, ln in enumerate(fh, 1):
                if ln.endswith('\r\n'):
                    self.err('%s:%d' % (fn, i), 'CR LF line end')
                ln = ln.rstrip('\n')
                if ln and not ln.startswith('#'):
                    yield i, ln.split('\t')

    # ------------------------------------------------------------ records
    def load_rows(self):
        rows = []
        for path in sorted(glob.glob(os.path.join(self.root, '*.idl'))):
            fn = os.path.basename(path)
            if not is_record_table(fn):
                continue
            sec = fn[:-4]
            last = 0
            for i, cols in self.lines(fn):
                where = '%s:%d' % (fn, i)
                if len(cols) != 6 or not cols[0].isdigit():
                    self.err(where, 'expected six columns starting with a number')
                    continue
                r = Row(sec, i, cols)
                if r.number <= last:
                    self.err(where, 'numbers out of order')
                last = r.number
                rows.append(r)
        return rows

    def check_cell(self, r, d):
        where = '%s.idl:%d %s %s' % (r.sec, r.line, r.number, d)
        cell = r.cells[d]
        if cell.startswith('see '):
            return None
        try:
            rec = idl.parse_record(cell)
        except idl.NotationError as e:
            self.err(where, str(e))
            return None
        if idl.fmt_record(rec) != cell:
            self.err(where, 'not in canonical form: %r' % idl.fmt_record(rec))
        if rec['k'] != 'rec':
            return rec
        n = idl.positions(rec['fields'])
        # a field that travels again keeps no declared place of its own
        own = [i + 1 for i, f in enumerate(flat(rec['fields']))
               if not (f['k'] == 'form' and f['f'] == 'again')]
        if rec.get('order') and sorted(rec['order']) != own:
            self.err(where, 'declared order %s is not a permutation of %s' % (rec['order'], own))
        for mk in rec['marks']:
            m = re.match(r'frees ([\d and]+) after encoding', mk)
            if m:
                for k in re.findall(r'\d+', m.group(1)):
                    if not 1 <= int(k) <= n:
                        self.err(where, 'frees position %s of %d' % (k, n))
            if mk.startswith('free') and d == 'A':
                self.err(where, 'an argument record freed after encoding')
        self.check_refs(where, rec['fields'], 1, n, (r.name, d) in COUNT_AFTER)
        return rec

    def check_refs(self, where, fields, pos, total, after_ok):
        for f in fields:
            if f['k'] == 'cond':
                for a, _, _ in f['c']:
                    if not 1 <= a < pos:
                        self.err(where, 'condition on position %d at position %d' % (a, pos))
                pos = self.check_refs(where, f['a'], pos, total, after_ok)
            elif f['k'] == 'gate':
                end = self.check_refs(where, f['a'], pos, total, after_ok)
                if f['b']:
                    end = max(end, self.check_refs(where, f['b'], pos, total, after_ok))
                pos = end
            else:
                for key in ('n',):
                    k = f.get(key) if f['k'] == 'form' else None
                    if k is not None:
                        ok = 1 <= k < pos or (after_ok and pos < k <= total)
                        if not ok and f['f'] == 'counted' and pos < k <= total:
                            # the form sends its own count first; the count field follows
                            self.notes.append('%s: counted at %d takes its count from %d after it'
                                              % (where, pos, k))
                            ok = True
                        if not ok:
                            self.err(where, 'count from position %d at position %d' % (k, pos))
                if f['k'] == 'form' and f['f'] == 'again' and not 1 <= f['v'] < pos:
                    self.err(where, 'again(%d) at position %d' % (f['v'], pos))
                pos += 1
        return pos

    def run(self):
        rows = self.load_rows()
        by_fam = collections.defaultdict(set)
        defs = collections.defaultdict(list)
        hand = collections.Counter()
        older_hand = []
        whole = collections.Counter()
        single = {'A': set(), 'B': set()}
        xop = set()
        marked = {'cond': set(), 'gate': set()}
        numbers = {}
        sections = {r.sec for r in rows}
        self.older = {d: {r.number for r in rows if r.sec.startswith('older-')} for d in 'AB'}
        for r in rows:
            fam = r.sec.split('-')[0]
            by_fam[fam].add(r.number)
            numbers.setdefault(r.number, set()).add(r.name)
            for d in 'AB':
                cell = r.cells[d]
                if cell.startswith('see '):
                    target = cell[4:]
                    if target not in sections:
                        self.err('%s.idl:%d' % (r.sec, r.line), 'see %s: no such table'
                                 % target)
                    elif not any(x.number == r.number for x in rows if x.sec == target):
                        self.err('%s.idl:%d' % (r.sec, r.line), 'see %s: no row %d there'
                                 % (target, r.number))
                    continue
                rec = self.check_cell(r, d)
                if rec is None:
                    continue
                if rec['k'] == 'hand':
                    hand[r.sec] += 1
                    if r.sec.startswith('older-'):
                        older_hand.append((r, rec['r']))
                    continue
                if any(mk.startswith('hand ') for mk in rec.get('marks', [])):
                    hand[r.sec] += 1
                defs[(r.number, d)].append((r, rec))
                if rec['k'] == 'rec' and len(rec['fields']) == 1 and not rec['marks']:
                    f = rec['fields'][0]
                    key = f['t'] if f['k'] == 'prim' else f.get('r')
                    if d == 'A' and key in WHOLE_ARGUMENT:
                        whole[key] += 1
                    if key == 'handle':
                        single[d].add(r.number)
                if rec['k'] == 'rec' and 'x_op' in rec['marks']:
                    xop.add(r.name)
                if rec['k'] == 'rec' and fam == 'gen2':
                    for kind in marked:
                        if has_kind(rec['fields'], kind):
                            marked[kind].add(r.number)
        # row figures
        for fam, want in FAMILY_ROWS.items():
            got = len(by_fam.get(fam, ()))
            if got != want:
                self.err('rows', '%s tables hold %d numbers, the API has %d'
                         % (fam, got, want))
        # one definition per family and direction; a second description must pack alike
        for (n, d), lst in sorted(defs.items()):
            fams = [r.sec.split('-')[0] for r, _ in lst]
            if len(set(fams)) != len(fams):
                self.err('number %d %s' % (n, d), 'defined twice in %s'
                         % ', '.join(r.sec for r, _ in lst))
            elif len(lst) > 1:
                self.compare(n, d, lst)
        if xop != X_OP:
            self.err('x_op', 'marked on %s; expected %s' % (sorted(xop ^ X_OP), 'the eleven'))
        for kind, want, what in (('cond', GEN2_COND, 'a condition'),
                                 ('gate', GEN2_GATE, 'a gate')):
            if marked[kind] != want:
                self.err(kind, 'gen2 rows %s with %s; expected %s'
                         % (sorted(marked[kind]), what, sorted(want)))
        self.notes.append('gen2 rows: %d with a condition, %d with a release gate, %d x_op'
                          % (len(marked['cond']), len(marked['gate']), len(xop)))
        for key, want in WHOLE_ARGUMENT.items():
            if whole[key] > want:
                self.err('whole records', '%s is the whole argument of %d rows, at most %d'
                         % (key, whole[key], want))
            self.notes.append('%s whole argument record of %d of %d functions'
                              % (key, whole[key], want))
        self.check_named(defs)
        self.check_single(single)
        self.check_shared(defs)
        self.check_entries(numbers)
        self.check_local()
        self.check_later_rows()
        self.check_stub_rows(rows)
        self.check_older_rows(rows, older_hand)
        for sec in sorted(hand):
            self.notes.append('hand-written records in %s: %d' % (sec, hand[sec]))
        self.notes.append('hand-written records in all: %d' % sum(hand.values()))
        return rows

    def check_older_rows(self, rows, older_hand):
        """Every function of the older tables has both rows, and each hand:
        cell names a routine the marshalling core declares and the oracle
        can pack."""
        for r in rows:
            if r.sec.startswith('older-') and any(not r.cells[d] for d in 'AB'):
                self.err('%s.idl:%d' % (r.sec, r.line), 'function %d lacks a row' % r.number)
        declared = set()
        # the core's headers are the api folder's, wherever the tables are read from
        api_dir = os.path.dirname(os.path.abspath(IDL_DIR))
        for path in glob.glob(os.path.join(api_dir, '*', 'include', '*', 'zel_xdr*.h')):
            with open(path, encoding='utf-8') as fh:
                declared.update(re.findall(r'^int (xdr_\w+)\(XDR\* ', fh.read(), re.M))
        for r, routine in older_hand:
            where = '%s.idl:%d' % (r.sec, r.line)
            if routine not in declared:
                self.err(where, 'hand:%s is not declared by the marshalling core' % routine)
            if routine not in oracle.OLDER_HAND:
                self.err(where, 'hand:%s: the oracle does not know its wire' % routine)
        self.notes.append('older rows written by hand: %d' % len(older_hand))

    def compare(self, n, d, lst):
        """Packs both descriptions with the same sample values."""
        outs = []
        for r, rec in lst:
            try:
                vals = sample(rec)
                outs.append((r.sec, oracle.encode(rec, vals)))
            except (oracle.Unsupported, oracle.WireError) as e:
                self.notes.append('number %d %s in %s: not packed (%s)' % (n, d, r.sec, e))
                return
        if len({b for _, b in outs}) > 1:
            self.err('number %d %s' % (n, d), 'descriptions pack differently: %s'
                     % '; '.join('%s %s' % (s, b.hex()) for s, b in outs))
        self.notes.append('number %d %s described in %s: same bytes'
                          % (n, d, ', '.join(s for s, _ in outs)))

    def check_named(self, defs):
        """Routines the record tables name that the oracle cannot pack yet."""
        named = set()
        for lst in defs.values():
            for _, rec in lst:
                if rec['k'] == 'rec':
                    named |= routines(rec['fields'])
        # and the records the newest functions take from their stub rows
        for row in stubrows.derived_rows(self.root, {n for n, _ in defs})[0]:
            for rec in map(idl.parse_record, row[3:]):
                if rec['k'] == 'rec':
                    named |= routines(rec['fields'])
        for spelling, core in sorted(oracle.TABLE_SPELLINGS.items()):
            if not oracle.known(core):
                self.err('spellings', '%s is spelled for %s, which the oracle does not hold'
                         % (spelling, core))
            if spelling not in named and not any(
                    spelling in routines(r['fields']) for r in oracle.SHARED.values()
                    if r['k'] == 'rec'):
                self.err('spellings', '%s is named by no record table nor record' % spelling)
        missing = sorted(n for n in named if not oracle.holds(n))
        self.notes.append('routines the record tables name: %d, %d not held by the oracle%s'
                          % (len(named), len(missing),
                             (': ' + ', '.join(missing)) if missing else ''))

    def check_single(self, single):
        listed = {'A': set(), 'B': set()}
        for i, cols in self.lines('single-handle.idl'):
            listed[cols[0]].add(int(cols[1]))
        for d, want in SINGLE_HANDLE.items():
            if len(listed[d]) != want:
                self.err('single-handle.idl', '%d %s rows listed, the API has %d'
                         % (len(listed[d]), d, want))
        for d in 'AB':
            for n in sorted(listed[d] & self.older[d] - single[d]):
                self.err('single-handle.idl', '%s row %d is listed as one handle but its '
                         'older record says otherwise' % (d, n))

    def check_shared(self, defs):
        uses = collections.Counter()
        for (n, d), lst in defs.items():
            for r, rec in lst:
                if rec['k'] == 'rec' and len(rec['fields']) == 1 and \
                        rec['fields'][0]['k'] == 'named':
                    uses[(rec['fields'][0]['r'], d)] += 1
        cells = {}
        for (n, d), lst in defs.items():
            cells[(n, d)] = {idl.fmt_record(rec) for _, rec in lst}
        for i, cols in self.lines('shared.idl'):
            name, fields, tab, rows = cols[0], cols[1], cols[2], int(cols[3])
            for first in re.findall(r'\d+', cols[4]):
                have = cells.get((int(first), tab), set())
                if have and not have & {name, fields}:
                    self.err('shared.idl:%d' % i, '%s names %s %s, whose row reads %s'
                             % (name, tab, first, ' / '.join(sorted(have))))
            if name in oracle.SHARED:
                mine = idl.fmt_record(oracle.SHARED[name])
                if mine != fields:
                    self.err('shared.idl:%d' % i, '%s: oracle holds %r' % (name, mine))
            else:
                self.notes.append('shared routine %s not held by the oracle' % name)
            if uses[(name, tab)] > rows:
                self.err('shared.idl:%d' % i, '%s named by %d rows, the API has %d'
                         % (name, uses[(name, tab)], rows))
            elif uses[(name, tab)] < rows:
                self.notes.append('%s named by %d of its %d rows (the others write its fields)'
                                  % (name, uses[(name, tab)], rows))

    def check_later_rows(self):
        """Stub and callback rows, where their tables exist."""
        names = {}
        for _, cols in self.lines('names.idl'):
            names[int(cols[0])] = cols[1].rstrip()
        if os.path.exists(os.path.join(self.root, 'stubs.idl')):
            seen = set()
            for i, cols in self.lines('stubs.idl'):
                where = 'stubs.idl:%d' % i
                if len(cols) != 4 or not cols[0].isdigit():
                    self.err(where, 'expected number, name, kind, parameters')
                    continue
                n = int(cols[0])
                if n in seen:
                    self.err(where, 'stub %d twice' % n)
                seen.add(n)
                if names.get(n) != cols[1]:
                    self.err(where, 'stub %s, name table %r' % (cols[1], names.get(n)))
        if os.path.exists(os.path.join(self.root, 'callbacks.idl')):
            self.check_callbacks()

    def check_callbacks(self):
        """One row per callback number 1 to 304: name, records, service."""
        seen = set()
        services = records = hand = 0
        for i, cols in self.lines('callbacks.idl'):
            where = 'callbacks.idl:%d' % i
            if len(cols) != 5 or not cols[0].isdigit() or not 1 <= int(cols[0]) <= CALLBACKS:
                self.err(where, 'expected a callback number 1 to %d, name, two records and the '
                         'service' % CALLBACKS)
                continue
            n = int(cols[0])
            if n in seen:
                self.err(where, 'callback %d twice' % n)
            seen.add(n)
            for cell in cols[2:4]:
                try:
                    if idl.canonical(cell) != cell:
                        self.err(where, 'not in canonical form: %r' % cell)
                except idl.NotationError as e:
                    self.err(where, str(e))
                hand += cell.startswith('hand:')
            records += any(c != 'none' for c in cols[2:4])
            service = cols[4]
            if service not in ('none', 'hand') and not CALLBACK_SERVICE_RE.match(service):
                self.err(where, 'service not understood: %r' % service)
            if service != 'none' and n not in SESSION_CALLBACKS:
                services += 1
            if service == 'none' and n not in NO_SERVICE:
                self.err(where, 'callback %d has a service routine' % n)
        if len(seen) != CALLBACKS:
            self.err('callbacks.idl', '%d callbacks, the session has %d' % (len(seen), CALLBACKS))
        if services != CALLBACK_SERVICES:
            self.err('callbacks.idl', '%d service rows, the session calls %d'
                     % (services, CALLBACK_SERVICES))
        self.notes.append('callbacks: %d service rows besides the session start and end, '
                          '%d with records, %d records written by hand' % (services, records, hand))

    # ------------------------------------------------------------ stub rows
    # Rows of each stub table (stubs-first-last.idl): the API's own counts.
    STUB_ROWS = {'stubs-0698-1809.idl': 47, 'stubs-0699-2153.idl': 48, 'stubs-0760-1834.idl': 67,
                 'stubs-0954-1706.idl': 53, 'stubs-1009-1510.idl': 55, 'stubs-1063-1855.idl': 101,
                 'stubs-1077-1825.idl': 56, 'stubs-1096-2138.idl': 63, 'stubs-1126-2103.idl': 55,
                 'stubs-1185-1608.idl': 41, 'stubs-1410-1810.idl': 65, 'stubs-1574-2152.idl': 45,
                 'stubs-1905-2077.idl': 146, 'stubs-1927-2164.idl': 29,
                 'stubs-2155-2501.idl': 212, 'stubs-2347-2474.idl': 114,
                 'stubs-2519-2807.idl': 165, 'stubs-2502-2863.idl': 158,
                 'stubs-3882-6103.idl': 638, 'stubs-3953-6102.idl': 239,
                 'stubs-6145-6661.idl': 82, 'stubs-3875-5979.idl': 435,
                 'stubs-3886-5710.idl': 425, 'stubs-3877-5981.idl': 109,
                 'stubs-2864-3041.idl': 162, 'stubs-3043-3235.idl': 161, 'stubs-3236-3480.idl': 26,
                 'stubs-3248-3565.idl': 303, 'stubs-3566-3850.idl': 170,
                 'stubs-3008-3874.idl': 151,
                 # the resource path the session start stores
                 'stubs-7019-7019.idl': 1,
                 # the newest functions' tables: the rows built so far of the API's
                 # 64, 48, 60, 43, 72, 55 (7019 in a table of its own), 73, 60, 24, 46, 26, 26,
                 # 25, 10 and 23
                 'stubs-2800-6751.idl': 64, 'stubs-6752-6800.idl': 48, 'stubs-6801-6860.idl': 60,
                 'stubs-6861-6903.idl': 43, 'stubs-6904-6975.idl': 72, 'stubs-6976-7030.idl': 54,
                 'stubs-7031-7105.idl': 73, 'stubs-7110-7169.idl': 60, 'stubs-7172-7566.idl': 24,
                 'stubs-7174-7611.idl': 46, 'stubs-7106-7340.idl': 26, 'stubs-7192-7531.idl': 26,
                 'stubs-7209-7596.idl': 25, 'stubs-7268-7281.idl': 10, 'stubs-7187-7554.idl': 23,
                 'stubs-5992-6073.idl': 38,
                 'stubs-4503-6148.idl': 28, 'stubs-5356-6647.idl': 23,
                 'stubs-6239-6507.idl': 5, 'stubs-5766-5958.idl': 33,
                 'stubs-5853-6532.idl': 23, 'stubs-5798-6653.idl': 13,
                 'stubs-5537-6418.idl': 18, 'stubs-5532-6454.idl': 6,
                 'stubs-5729-6520.idl': 10, 'stubs-6564-6604.idl': 24,
                 'stubs-5857-6581.idl': 36, 'stubs-5341-6368.idl': 34,
                 'stubs-5189-6401.idl': 49, 'stubs-5748-6624.idl': 4,
                 'stubs-5919-6558.idl': 32, 'stubs-6227-6382.idl': 29,
                 'stubs-5697-6559.idl': 23, 'stubs-5722-5899.idl': 17,
                 'stubs-5728-6652.idl': 12, 'stubs-5717-6591.idl': 29,
                 'stubs-5623-6690.idl': 6, 'stubs-6336-6437.idl': 17, 'stubs-5983-6540.idl': 12,
                 'stubs-6662-6689.idl': 10, 'stubs-5974-6680.idl': 15, 'stubs-5100-6632.idl': 22,
                 'stubs-5751-6445.idl': 18,
                 'stubs-5360-6685.idl': 18, 'stubs-5749-6378.idl': 19,
                 'stubs-5535-6614.idl': 22, 'stubs-5731-6646.idl': 20,
                 'stubs-5708-6699.idl': 25, 'stubs-6345-6349.idl': 4,
                 'stubs-6115-6465.idl': 19,
                 'stubs-5968-6563.idl': 24,
                 'stubs-5900-6697.idl': 8, 'stubs-5718-6335.idl': 16, 'stubs-6215-6649.idl': 8,
                 'stubs-5613-6168.idl': 14, 'stubs-6325-6439.idl': 7, 'stubs-6219-6633.idl': 6,
                 'stubs-5443-6623.idl': 20, 'stubs-6616-6620.idl': 5,
                 # the object areas' table: the rows reviewed so far of the API's 497
                 'stubs-0200-5721.idl': 497}
    # Tables whose rows may still wait on the generator's guessed stubs.
    GUESSED_LEFT = set()
    # The API's own lists of some tables: the rows that register callbacks,
    # bracket their call as blocking, free an array after it, have optional
    # outputs, and refuse only when both of two parameters are null.
    STUB_LISTS = {
        'stubs-2155-2501.idl': ([2343, 2344, 2345, 2346, 2470, 2491, 2497, 2498, 2499], [2213], [],
                                [2155, 2157, 2216, 2238, 2262, 2273, 2471], []),
        'stubs-2347-2474.idl': ([], [], [], [2355], []),
        'stubs-2519-2807.idl': ([2522, 2523, 2524, 2525, 2526, 2527, 2528, 2748], [2533, 2615, 2616, 2617],
                                [2562], [2530, 2615, 2735, 2738, 2740, 2748, 2751, 2771], []),
        'stubs-2502-2863.idl': ([2502, 2503, 2504, 2505, 2506, 2507, 2508, 2509, 2510, 2511, 2512, 2513, 2514,
                                 2515, 2516, 2517, 2808, 2809, 2810, 2811, 2818, 2819, 2820, 2822, 2823, 2824,
                                 2825, 2826, 2829, 2860], [2534], [], [], []),
        'stubs-2864-3041.idl': ([2864, 2865, 2889, 2898, 2899, 2902, 2997, 2998], [2981], [],
                                [2904, 2906, 2911, 2989, 2995, 3004, 3006, 3007], [2904, 2906]),
        'stubs-3043-3235.idl': ([3113, 3170, 3171, 3207, 3208, 3210, 3211, 3212, 3213], [],
                                [3080, 3096, 3188, 3197],
                                [3107, 3110, 3114, 3115, 3118, 3121, 3123, 3125, 3126, 3172], []),
        'stubs-3236-3480.idl': ([], [], [], [3237, 3469, 3476, 3477], []),
        'stubs-3248-3565.idl': ([], [], [3279, 3311, 3347, 3365, 3444, 3450], [], []),
        'stubs-3566-3850.idl': ([3745, 3749, 3765, 3776, 3781, 3784, 3785, 3798, 3801, 3803, 3804, 3805, 3816,
                                 3818, 3823], [], [3598, 3615, 3629], [], []),
        'stubs-3008-3874.idl': ([3713, 3716, 3851],
                                list(range(3128, 3135)) + list(range(3136, 3141)) + list(range(3142, 3145))
                                + list(range(3146, 3150)) + list(range(3676, 3699)) + [3717, 3718, 3840],
                                [3644, 3648, 3649, 3670, 3698],
                                [3136, 3137, 3138, 3139, 3140, 3142, 3669, 3679, 3740, 3742, 3842], []),
        # the exact-frame tables: the dialog operations' event actions, the
        # tree's actions and visits, the variant visits, the array frees of
        # features, parameter tables and simulation references, and the one
        # block sent behind a presence flag
        'stubs-3882-6103.idl': ([], [], [], [], [], []),
        'stubs-3953-6102.idl': ([], [], [], [], [], []),
        'stubs-3886-5710.idl': ([4103, 4104] + list(range(4139, 4143)) + list(range(4151, 4156))
                                + list(range(4176, 4180)) + [5524, 5525, 5526, 5628, 5629, 5630],
                                [], [], [], [], []),
        'stubs-3875-5979.idl': ([], [], [], [], [], [5218]),
        'stubs-3877-5981.idl': ([4855, 4867, 4885, 4886, 4887, 4911, 4956, 4978, 5003, 5004, 5005, 5009,
                                 5460, 5462], [], [5118, 5123, 5128, 5133, 5471, 5480, 5487], [], [], []),
        'stubs-6145-6661.idl': ([], [], [6179, 6200], [], [], []),
        'stubs-5992-6073.idl': ([6009, 6018, 6019, 6035, 6065, 6066, 6073], [], [], [], [], []),
        'stubs-4503-6148.idl': ([], [], [], [], [], []),
        'stubs-5356-6647.idl': ([5695], [], [], [6205, 6207, 6497], [], []),
        'stubs-5766-5958.idl': ([5768, 5794], [], [], [], [], []),
        'stubs-5853-6532.idl': ([], [5957, 5975, 6128, 6532], [6371, 6373], [5853, 5975, 6164, 6532], [], []),
        'stubs-5798-6653.idl': ([], [], [], [5798, 5922, 6450], [], []),
        'stubs-5537-6418.idl': ([], [], [5737, 5739], [5738, 5740, 6416, 6417], [], []),
        'stubs-5532-6454.idl': ([5533, 6216, 6217, 6454], [], [], [], [], []),
        'stubs-5729-6520.idl': ([], [], [], [], [], []),
        'stubs-6564-6604.idl': ([], [], [], [], [], []),
        'stubs-5857-6581.idl': ([], [], [], [], [], []),
        'stubs-5341-6368.idl': ([], [], [], [], [], []),
        'stubs-5189-6401.idl': ([], [], [], [], [], []),
        'stubs-5748-6624.idl': ([], [], [], [], [], []),
        'stubs-5919-6558.idl': ([], [], [], [], [], []),
        'stubs-6227-6382.idl': ([], [], [], [6237], [], []),
        'stubs-5697-6559.idl': ([], [], [], [5697, 5698, 5699, 6395], [], []),
        'stubs-5722-5899.idl': ([5726], [], [], [], [], []),
        'stubs-5728-6652.idl': ([], [], [], [6142], [], []),
        'stubs-5717-6591.idl': ([], [], [], [5717, 6308], [6308], []),
        'stubs-5623-6690.idl': ([], [], [], [6494, 6683], [], []),
        'stubs-6336-6437.idl': ([], [], [], [], [], []),
        'stubs-5983-6540.idl': ([], [], [], [6505], [], []),
        'stubs-6662-6689.idl': ([], [], [], [6681, 6689], [], []),
        'stubs-5974-6680.idl': ([], [], [], [6670, 6675], [], []),
        'stubs-5100-6632.idl': ([], [], [], [5534], [], []),
        'stubs-5751-6445.idl': ([], [], [], [5753, 5754, 5755, 5756, 5874], [], []),
        'stubs-5360-6685.idl': ([], [], [5928], [5797, 6615], [], []),
        'stubs-5749-6378.idl': ([], [], [], [5749, 5757, 6378], [6378], []),
        'stubs-5535-6614.idl': ([], [], [], [6141], [], []),
        'stubs-5731-6646.idl': ([], [], [], [], [], []),
        'stubs-5708-6699.idl': ([], [], [], [5708], [], []),
        'stubs-6345-6349.idl': ([], [], [], [], [], []),
        'stubs-6115-6465.idl': ([], [], [6120, 6131, 6135], [6134], [], []),
        'stubs-5968-6563.idl': ([6222], [], [], [5973, 6406], [6406], []),
        'stubs-5900-6697.idl': ([5902, 5914], [], [], [], [], []),
        'stubs-5718-6335.idl': ([], [], [], [6224, 6225, 6226, 6333, 6334, 6335], [], []),
        'stubs-6215-6649.idl': ([], [], [], [], [], []),
        'stubs-5613-6168.idl': ([], [], [5760], [], [], []),
        'stubs-6325-6439.idl': ([], [], [], [6330], [], []),
        'stubs-6219-6633.idl': ([6219, 6592], [], [], [6218, 6219, 6592], [], []),
        'stubs-5443-6623.idl': ([], [5712, 5713, 5714, 5715], [], [5443, 5711, 5716, 5966], [], []),
        'stubs-6616-6620.idl': ([], [], [], [], [], []),
    }
    STUB_LIST_NAMES = ('callbacks', 'blocking calls', 'array frees', 'optional outputs', 'joint checks',
                       'presence flags')

    # The newest functions' tables: the API's inventory of their variants over
    # all of them.
    NEWEST_TABLES = ('stubs-2800-6751.idl', 'stubs-6752-6800.idl', 'stubs-6801-6860.idl',
                     'stubs-6861-6903.idl', 'stubs-6904-6975.idl', 'stubs-6976-7030.idl',
                     'stubs-7031-7105.idl', 'stubs-7110-7169.idl', 'stubs-7172-7566.idl',
                     'stubs-7174-7611.idl', 'stubs-7106-7340.idl', 'stubs-7192-7531.idl',
                     'stubs-7209-7596.idl', 'stubs-7268-7281.idl', 'stubs-7187-7554.idl',
                     'stubs-7019-7019.idl')
    NEWEST_FUNCTIONS = 655
    NEWEST_VARIANTS = {
        'no argument record': [6626, 6727, 6768, 6995, 6996] + list(range(6999, 7006)) +
                              [7008, 7009, 7027, 7086, 7248, 7274, 7278, 7283, 7329],
        'no parameters': [6768],
        'functions without data': [6752, 6753, 6757, 6758, 6759, 6760],
        'functions with data': [6801, 6802, 7016, 7029, 7137, 7220, 7250],
        'two functions sharing data': [7163, 7262, 7349],
        'blocking calls': [7131, 7133, 7202, 7203],
        'plot-driver context': [6754],
        'array frees, -1 when the free fails': [6707, 6708, 6709],
        'array frees, the status whatever the free': [6743],
        'records by value': [6820, 6835, 6837, 6839, 6841, 6844, 6848, 6850, 6851, 6853, 6855, 6857,
                             6957, 6994, 7266, 7306],
        'input buffers copied whole': [2801],
        'message lookups': [7282],
        'value words': [7068, 7150, 7282],
        'optional outputs': [2803, 6714, 6717, 6729, 6733, 6761, 6765, 6767, 6786, 6788, 6791, 6793,
                             6806, 6831, 6911, 6959, 6961, 6972, 6974, 6978, 6979, 6981, 6983, 6989,
                             7016, 7018, 7051, 7057, 7058, 7059, 7060, 7088, 7132, 7169, 7172, 7184,
                             7187, 7189, 7194, 7209, 7226, 7240, 7249, 7253, 7261, 7264, 7267, 7287,
                             7299, 7300, 7301, 7306, 7314, 7356],
    }

    @staticmethod
    def newest_variants(s):
        """The variants of the newest functions' inventory that one row has."""
        sent = [a for a in s.args if a['dir'] in ('in', 'io', 'clr') and a['k'] not in stubrows.UNSENT]
        fns = sum(1 for a in s.args if a['k'] == 'fn')
        data = any(a['k'] == 'data0' for a in s.args)
        checked = {pos for pos, _, _ in s.checks}
        got = {'no argument record': not sent, 'no parameters': not s.args,
               'functions without data': fns > 0 and not data, 'functions with data': fns == 1 and data,
               'two functions sharing data': fns == 2 and data, 'blocking calls': 'block' in s.notes,
               'plot-driver context': 'plot' in s.notes,
               'array frees, -1 when the free fails': s.notes.get('free') == '-1',
               'array frees, the status whatever the free': s.notes.get('free') == 'status',
               'records by value': any(a['k'] == 'val' for a in s.args),
               'input buffers copied whole': any(a['dir'] == 'in' and a['k'] == 'w' and i in checked
                                                 for i, a in enumerate(s.args, 1)),
               'optional outputs': any(a['dir'] == 'out' and a['null'] for a in s.args),
               'message lookups': any(a['k'] == 'value' and not a.get('single') for a in s.args) and s.args[0]['dir'] == 'out',
               'value words': any(a['k'] in ('value', 'extdata') for a in s.args)}
        return {k for k, v in got.items() if v}

    def check_newest_inventory(self, newest):
        """The newest functions' rows are the API's functions, and their
        variants its inventory."""
        numbers = {s.number for s in newest}
        if len(numbers) != self.NEWEST_FUNCTIONS:
            self.err('stubs-newest', '%d rows, the API has %d functions' % (len(numbers), self.NEWEST_FUNCTIONS))
        for what, want in self.NEWEST_VARIANTS.items():
            got = sorted(s.number for s in newest if what in self.newest_variants(s))
            if got != sorted(want):
                self.err('stubs-newest', '%s in rows %s, the API has %s' % (what, got, sorted(want)))
        self.notes.append('newest functions: %d rows' % len(numbers))

    # The exact-frame stubs of 3875 to 6699: the rows of those numbers in the
    # tables named from 3875 on (an earlier table's rows of them are other
    # families' stubs), and the API's inventory of their variants.
    EXACT_FIRST, EXACT_LAST = 3875, 6699
    EXACT_FUNCTIONS = 2749
    EXACT_VARIANTS = {'no argument record': 120, 'no parameters': 11, 'status-only result': 1618,
                      'optional outputs': 60, 'one of several outputs': 3, 'presence field': 1,
                      'callbacks': 56, 'blocking call': 8, 'array released': 18,
                      'text file loaded first': 2, 'message file registered first': 1,
                      'local answer': 1, 'callback block': 1}
    # Where the inventory's figure is one more than the functions' own tables
    # give: every row of these variants agrees with its function's table line
    # and record, and no function of the tables is left without a row.
    EXACT_TABLES_GIVE = {'status-only result': 1617, 'optional outputs': 59}
    # stubs by the pointers they test for null, and the functions they register
    EXACT_TESTED = {0: 1296, 1: 1150, 2: 261, 3: 30, 4: 6, 5: 6}
    EXACT_REGISTERED = 74
    # What a stub written by hand (its row says "see below") adds that no row
    # kind says; the callback block registers three functions.
    EXACT_HAND = {5977: {'local answer'}, 6324: {'text file loaded first'},
                  6327: {'text file loaded first'}, 6544: {'callback block', 'callbacks'}}
    BLOCK_FUNCTIONS = 3

    @classmethod
    def exact_variants(cls, s):
        """(variants, pointers tested for null, functions registered) of one
        exact-frame row."""
        sent = [a for a in s.args if a['dir'] in ('in', 'io', 'clr') and a['k'] not in stubrows.UNSENT]
        hand = cls.EXACT_HAND.get(s.number, set()) if 'see below' in s.notes else set()
        fns = sum(1 for a in s.args if a['k'] in ('fn', 'fn*'))
        fns += cls.BLOCK_FUNCTIONS if 'callback block' in hand else 0
        joint = [t for _, t, _ in s.checks if str(t).startswith('&')]
        tested = sum(1 for _, t, _ in s.checks if t in ('null', 'late')) + \
            sum(1 + t.count('&') for t in joint)
        got = {'no argument record': not sent, 'no parameters': not s.args,
               'status-only result': not any(a['dir'] in ('out', 'io', 'ext', 'add', 'pre') for a in s.args),
               'optional outputs': any(a['dir'] == 'out' and a['null'] for a in s.args),
               'one of several outputs': bool(joint), 'presence field': any(a['k'] == 'opt' for a in s.args),
               'callbacks': fns > 0, 'blocking call': 'block' in s.notes, 'array released': 'free' in s.notes,
               'message file registered first': 'msgfile' in s.notes}
        return {k for k, v in got.items() if v} | hand, tested, fns

    def check_exact_inventory(self, exact, derived):
        """The exact-frame rows are the API's functions of their numbers, and
        their variants, null tests and registrations its inventory; those
        above the record tables' last take records derived from their rows."""
        newer = sorted(s.number for s in exact if s.number > stubrows.LAST_RECORDED)
        for number in sorted(set(newer) - derived):
            self.err('stubs-exact', '%d has no records derived from its row' % number)
        if len(exact) != self.EXACT_FUNCTIONS:
            self.err('stubs-exact', '%d rows of %d to %d, the API has %d stubs'
                     % (len(exact), self.EXACT_FIRST, self.EXACT_LAST, self.EXACT_FUNCTIONS))
        for number in sorted(set(self.EXACT_HAND) - {s.number for s in exact if 'see below' in s.notes}):
            self.err('stubs-exact', '%d is written by hand, yet no row says "see below"' % number)
        found = collections.defaultdict(list)
        tested, registered = collections.Counter(), 0
        for s in exact:
            variants, n, fns = self.exact_variants(s)
            for v in variants:
                found[v].append(s.number)
            tested[n] += 1
            registered += fns
        for what, want in self.EXACT_VARIANTS.items():
            got = sorted(found[what])
            if len(got) == self.EXACT_TABLES_GIVE.get(what):
                self.notes.append('exact-frame stubs: %s in %d rows as the tables give, the inventory says %d'
                                  % (what, len(got), want))
            elif len(got) != want:
                self.err('stubs-exact', '%s: %d rows%s, the API has %d' % (
                    what, len(got), ' %s' % got if len(got) <= 60 else '', want))
        if dict(tested) != self.EXACT_TESTED:
            self.err('stubs-exact', 'stubs by pointers tested %s, the API has %s'
                     % (dict(sorted(tested.items())), self.EXACT_TESTED))
        if registered != self.EXACT_REGISTERED:
            self.err('stubs-exact', '%d functions registered, the API has %d' % (registered, self.EXACT_REGISTERED))
        self.notes.append('exact-frame stubs: %d rows, %d functions registered, %d with derived records'
                          % (len(exact), registered, len(newer)))

    @staticmethod
    def stub_lists(srows):
        return ([s.number for s in srows if any(a['k'] in ('fn', 'fn*') for a in s.args)],
                [s.number for s in srows if 'block' in s.notes],
                [s.number for s in srows if 'free' in s.notes],
                [s.number for s in srows if any(a['dir'] == 'out' and a['null'] for a in s.args)],
                [s.number for s in srows if any(str(t).startswith('&') for _, t, _ in s.checks)],
                [s.number for s in srows if any(a['k'] == 'opt' for a in s.args)])

    def check_stub_rows(self, rows):
        """Every stub row parses into known kinds, checks and notes, names its
        function as the name table does, once over all tables, and stands on
        the function's records: an empty argument record exactly when nothing
        is sent, an empty result record only for a proc row or one told in
        full."""
        names = {}
        for _, cols in self.lines('names.idl'):
            names[int(cols[0])] = cols[1].rstrip()
        cells = {}
        for r in rows:
            for d in 'AB':
                if not r.cells[d].startswith('see '):
                    cells.setdefault((r.number, d), r.cells[d])
        # the functions no record table describes: records derived from their rows
        derived, errors = stubrows.derived_rows(self.root, {n for n, _ in cells})
        for e in errors:
            self.err(e.split(': ', 1)[0], 'no record derived: ' + e.split(': ', 1)[1])
        for _, number, _, a, b in derived:
            cells[(number, 'A')], cells[(number, 'B')] = a, b
        self.notes.append('records derived from stub rows: %d' % len(derived))
        tables = sorted(fn for fn in os.listdir(self.root) if stubrows.ROW_RE.match(fn))
        for fn in sorted(set(self.STUB_ROWS) - set(tables)):
            self.err(fn, 'stub table missing')
        seen = {}
        kinds, words = collections.Counter(), collections.Counter()
        # a row the engine does not run has its stub written by hand
        hand = stubtable.hand_clnt(os.path.normpath(os.path.join(HERE, '..')))
        newest, exact = [], []
        for fn in tables:
            srows, errors = stubrows.parse_table(os.path.join(self.root, fn), fn)
            if fn in self.NEWEST_TABLES:
                newest += srows
            if int(fn[6:10]) >= self.EXACT_FIRST:
                exact += [s for s in srows if self.EXACT_FIRST <= s.number <= self.EXACT_LAST]
            for e in errors:
                self.err(e.split(': ', 1)[0], e.split(': ', 1)[1])
            want = self.STUB_ROWS.get(fn)
            if want is None:
                self.err(fn, 'a stub table the API does not have')
            elif len(srows) + len(errors) != want:
                self.err(fn, '%d rows, the API has %d' % (len(srows) + len(errors), want))
            lists = self.STUB_LISTS.get(fn)
            for what, got, want in zip(self.STUB_LIST_NAMES, self.stub_lists(srows), lists or ()):
                if got != want:
                    self.err(fn, '%s in rows %s, the API has %s' % (what, got, want))
            for s in srows:
                where = '%s:%d %d' % (fn, s.line, s.number)
                for p in s.problems:
                    self.err(where, p)
                if s.number in seen:
                    self.err(where, 'stub also in %s' % seen[s.number])
                seen[s.number] = fn
                if names.get(s.number) != s.name:
                    self.err(where, 'stub %s, name table %r' % (s.name, names.get(s.number)))
                a, b = cells.get((s.number, 'A')), cells.get((s.number, 'B'))
                if a is None or b is None:
                    self.err(where, 'no record of function %d' % s.number)
                    continue
                sent = [x for x in s.args
                        if x['dir'] in ('in', 'io', 'clr') and x['k'] not in stubrows.UNSENT]
                if (a == 'none') != (not sent):
                    self.err(where, 'argument record %r for %d sent parameters'
                             % (a[:40], len(sent)))
                if b == 'none' and not ('proc' in s.notes or 'see below' in s.notes):
                    self.err(where, 'no result record, yet not a proc row')
                if 'see below' not in s.notes:
                    self.check_stub_outputs(where, s, b)
                    if s.number not in self.TWO_WORD_ITEMS:
                        self.check_stub_arguments(where, s, a)
                    if s.number not in self.TWO_WORD_ITEMS:
                        self.check_stub_members(where, s, a, b)
                self.check_stub_checks(where, s)
                if (fn not in self.GUESSED_LEFT and s.number not in stubtable.HANDOFF
                        and s.name not in hand and 'ZEL_STUB_HAND' in stubtable.row_line(s)):
                    self.err(where, 'no stub: the engine does not run the row and no header '
                             'declares %s_clnt' % s.name)
                for x in s.args:
                    kinds[('%s ' % x['dir'] if x['dir'] != 'in' else '') + x['k']] += 1
                words.update(list(s.notes))
        self.check_newest_inventory(newest)
        self.check_exact_inventory(exact, {number for _, number, _, _, _ in derived})
        self.notes.append('stub rows: %d in %d tables' % (len(seen), len(tables)))
        self.notes.append('stub kinds: ' + ', '.join('%s %d' % kv for kv in sorted(kinds.items())))
        self.notes.append('stub notes: ' + ', '.join('%s %d' % kv for kv in sorted(words.items())))

    # Rows that set two words of a model item's record (its third is no parameter).
    TWO_WORD_ITEMS = {3168, 3169}

    @staticmethod
    def record_classes(cell):
        """The coarse class of each top-level field of a record cell (None: one
        the rows may give as any block or record)."""
        cell = cell.split(';')[0].strip()
        if cell == 'none':
            return []
        # a permutation after the fields gives their order in the record
        m = re.search(r'\s*\[(\d+(?:, \d+)*)\]$', cell)
        order = [int(k) for k in m.group(1).split(', ')] if m else None
        if m:
            cell = cell[:m.start()]
        out = []
        for t in re.split(r',\s*(?![^()\[\]{}]*[)\]}])', cell):
            t = re.sub(r"'.*'", '', t).strip()
            m = re.fullmatch(r'\[[<>]=?[^:]*:\s*(.*?)(?:\|.*)?\]', t)
            if m:
                # a version gate: the members of its first arm
                out += Lint.record_classes(m.group(1))
                continue
            if t in ('int', 'enum', 'uint', 'long', 'ulong', 'bool', 'short', 'char', 'status', 'handle'):
                out.append('word')
            elif t in ('double', 'item', 'cstr', 'wstr'):
                out.append(t)
            elif t.startswith(('wtext', 'path', 'name', 'wchar')):
                out.append('wide')
            elif t.startswith(('xdr_char_str_transcode', 'charbuf', 'text[')):
                out.append('narrow')
            elif t.startswith(('array', 'counted', 'tagged', 'xarray', 'ptrs', 'dynptrs')):
                out.append('array')
            elif t == 'ref(item)':
                out.append('item')
            elif t.startswith(('pointer', 'optref', 'ref(')):
                out.append('pointer')
            else:
                out.append(None)
        if order and sorted(order) == list(range(1, len(out) + 1)):
            out = [out[k - 1] for k in order]
        return out

    @staticmethod
    def row_class(a):
        k = a['k']
        if k in ('int', 'handle', 'fn', 'fn*', 'data0', 'dataw', 'rec1'):
            return 'word'
        if k in ('double', 'item'):
            return k
        if k in ('wdyn', 'cdyn'):
            return {'wdyn': 'wstr', 'cdyn': 'cstr'}[k]
        if k == 'w':
            return 'wstr' if a.get('form') == '^' else 'wide'
        if k == 'c':
            return 'narrow'
        if k in ('arr', 'arr2', 'ptrs', 'dynptrs'):
            return 'array'
        if k in ('ref', 'extdata'):
            return 'pointer'
        return None  # blocks and records: any named record, vector or block

    def check_stub_members(self, where, s, a_cell, b_cell):
        """Every sent parameter stands on its argument record's member and
        every output on its result record's member, in order, by kind."""
        if a_cell.startswith('hand:') or any(x['k'] == 'hand' for x in s.args):
            return
        sent = []
        positions = [i for i, x in enumerate(s.args, 1)
                     if x['dir'] in ('in', 'io', 'clr') and x['k'] not in stubrows.UNSENT]
        for i in s.notes.get('order', positions):
            x = s.args[i - 1] if 0 < i <= len(s.args) else {'k': None, 'text': '?'}
            # an optional block travels behind its own absence flag
            sent += [{'k': 'int', 'text': x['text'] + ' (flag)'}, x] if x['k'] == 'opt' else [x]
        outs = [s.args[p - 1] for p in s.outputs if 0 < p <= len(s.args)]
        for what, row, cell in (('argument', sent, a_cell),
                                ('result', outs, None if b_cell.startswith('hand:') else b_cell)):
            if cell is None:
                continue
            fields = self.record_classes(cell)
            if what == 'result' and 'proc' not in s.notes:
                if 'status' in s.notes:
                    # the status word stands after some outputs: the one word
                    # member whose leaving out lines the rest up with the row
                    fits = [fields[:i] + fields[i + 1:] for i, f in enumerate(fields)
                            if f in ('word', None) and self.classes_fit(row, fields[:i] + fields[i + 1:])]
                    fields = fits[0] if fits else fields[1:]
                else:
                    fields = fields[1:]
            if len(fields) != len(row):
                # a block may span members of a result record (check_stub_outputs),
                # a named record hold several parameters
                if what == 'argument' and None not in fields:
                    self.err(where, '%d sent parameters for %d argument members' % (len(row), len(fields)))
                continue
            for i, (x, f) in enumerate(zip(row, fields), 1):
                if not self.classes_fit([x], [f]):
                    self.err(where, '%s member %d is %s, the row gives %s' % (what, i, f, x['text']))

    @classmethod
    def classes_fit(cls, row, fields):
        """The row's parameters stand on these members, in order, by class
        (an item sent by reference stands on an item or a pointer member)."""
        if len(row) != len(fields):
            return False
        for x, f in zip(row, fields):
            c = cls.row_class(x)
            if c is None or f is None or c == f or (f == 'item' and c == 'pointer'):
                continue
            return False
        return True

    @staticmethod
    def result_members(fields):
        """Members of a result record: a conditional group's own, no repeats."""
        n = 0
        for f in fields:
            if f.get('k') == 'form' and f.get('f') == 'again':
                continue
            n += Lint.result_members(f['a']) if f.get('k') == 'cond' else 1
        return n

    def check_stub_outputs(self, where, s, cell):
        """The outputs and the status word are the result record's members (a
        block output may span several), and each output finds a member of its
        kind: a word, a double, an allocated pointer."""
        try:
            fields = oracle.record_fields(cell)
        except (oracle.Unsupported, idl.NotationError):
            return
        members = self.result_members(fields)
        want = len(s.outputs) + (0 if 'proc' in s.notes else 1)
        spans = any(s.args[p - 1]['k'] in ('blk', 'rec') for p in s.outputs if 0 < p <= len(s.args))
        if members != want and not (spans and members > want):
            self.err(where, 'result record of %d members for %d outputs%s'
                     % (members, len(s.outputs), '' if 'proc' in s.notes else ' and the status'))
        have = collections.Counter(member_class(f) for f in flat_members(fields))
        need = collections.Counter(output_class(s.args[p - 1]) for p in s.outputs if 0 < p <= len(s.args))
        # a named record may hold what the reply allocated, or a value of one field
        spare = have['named']
        for c in ('word', 'double', 'pointer'):
            short = max(0, need[c] - have[c])
            if short > spare:
                self.err(where, '%d %s outputs, the result record has %d' % (need[c], c, have[c] + spare))
            spare -= min(short, spare)

    def check_stub_arguments(self, where, s, cell):
        """The parameters sent are the argument record's members: one each, a
        block spanning several, a record of several parameters, or an array
        and its count as one counted member."""
        try:
            fields = oracle.record_fields(cell)
        except (oracle.Unsupported, idl.NotationError):
            return
        sent = [i for i, x in enumerate(s.args, 1)
                if x['dir'] in ('in', 'io', 'clr') and x['k'] not in stubrows.UNSENT]
        sent = s.notes.get('order', sent)
        args = [s.args[i - 1] for i in sent if 0 < i <= len(s.args)]
        folded = sum(1 for x in args if x['k'] == 'arr' and x.get('count') in sent)
        # an optional block travels behind its absence flag: two members
        flags = sum(1 for x in args if x['k'] == 'opt')
        spans = any(x['k'] in ('blk', 'rec') for x in args)
        plain, whole = len(flat_members(fields)), len(flat_members(fields, True))
        if (len(sent) + flags not in (plain, whole) and len(sent) - folded not in (plain, whole)
                and not (spans and max(plain, whole) > len(sent))):
            self.err(where, 'argument record of %d members for %d sent parameters' % (plain, len(sent)))

    def check_stub_checks(self, where, s):
        """A check names a parameter that travels or an output."""
        for pos, test, _ in s.checks:
            if pos == 'below' or not 1 <= pos <= len(s.args):
                continue
            x = s.args[pos - 1]
            if x['dir'] == 'in' and x['k'] in stubrows.UNSENT | {'data0'}:
                self.err(where, 'check of parameter %d (%s), which does not travel' % (pos, x['text']))

    def check_entries(self, numbers):
        groups = collections.Counter()
        seen = {}
        pending = set()
        with open(os.path.join(self.root, 'entries.idl'), encoding='utf-8') as fh:
            for ln in fh:
                m = re.match(r'# pending groups: ([\d ]+)$', ln)
                if m:
                    pending = {int(x) for x in m.group(1).split()}
        before = None
        for i, cols in self.lines('entries.idl'):
            g = int(cols[0])
            groups[g] += 1
            if cols[2] in seen:
                self.err('entries.idl:%d' % i, 'entry %s twice' % cols[2])
            seen[cols[2]] = i
            self.check_unnumbered(i, g, cols, before)
            before = cols[2]
        for name in OBSOLETE_AFTER:
            if name not in seen:
                self.err('entries', 'no obsolete entry %s' % name)
        for g, want in GROUP_ENTRIES.items():
            if groups[g] != want and g in pending:
                self.notes.append('group %d pending: %d of %d entries' % (g, groups[g], want))
            elif groups[g] != want:
                self.err('entries', 'group %d holds %d entries, the API has %d'
                         % (g, groups[g], want))
        names = {}
        for i, cols in self.lines('names.idl'):
            names[int(cols[0])] = cols[1]
        if sorted(names) != list(range(0, 7618)):
            self.err('names.idl', 'numbers 0 to 7617 expected, one line each')
        for n, spell in sorted(numbers.items()):
            if len(spell) > 1:
                self.err('number %d' % n, 'named %s' % ' / '.join(sorted(spell)))
            elif names.get(n, '-').rstrip() not in spell:
                self.err('number %d' % n, 'row name %s, name table %r' % (spell, names.get(n)))
        for i, cols in self.lines('entries.idl'):
            if cols[1] != '-' and names.get(int(cols[1]), '-').rstrip() != cols[2]:
                self.err('entries.idl:%d' % i, 'entry %s, name table %r'
                         % (cols[2], names.get(int(cols[1]))))
        for i, cols in self.lines('spellings.idl'):
            self.notes.append('number %s: %s, also spelled %s in %s' % tuple(cols))
            if names.get(int(cols[0]), '').rstrip() != cols[1]:
                self.err('spellings.idl:%d' % i, 'the name table does not hold %s' % cols[1])

    def check_unnumbered(self, i, g, cols, before):
        """An entry without a number is answered in the client or obsolete;
        an obsolete one stands in group 5 after the entry it follows."""
        name = cols[2]
        where = 'entries.idl:%d' % i
        if cols[1] == '-':
            if name in OBSOLETE_AFTER:
                if g != 5 or before != OBSOLETE_AFTER[name]:
                    self.err(where, '%s stands after %s in group %d, expected after %s in group 5'
                             % (name, before, g, OBSOLETE_AFTER[name]))
            elif UNNUMBERED.get(name) != g:
                self.err(where, 'entry %s has no function number' % name)
        elif name in OBSOLETE_AFTER or name in UNNUMBERED:
            self.err(where, 'entry %s has a function number' % name)

    def check_local(self):
        """Every locally answered function is declared by a public header,
        except those marked pending, which none may declare yet."""
        path = os.path.join(self.root, 'local.idl')
        if not os.path.exists(path):
            return
        api = os.path.join(self.root, '..')
        text = ''
        for fn in sorted(glob.glob(os.path.join(api, 'include', '*', '*.h')) +
                         glob.glob(os.path.join(api, '*', 'include', '*', '*.h'))):
            with open(fn, encoding='utf-8') as fh:
                text += fh.read()
        declared = set(re.findall(r'\b([A-Za-z_][A-Za-z0-9_]*)\s*\(', text))
        seen = set()
        pending = 0
        for i, cols in self.lines('local.idl'):
            name, state = cols[0], (cols[1] if len(cols) > 1 else '')
            where = 'local.idl:%d' % i
            if name in seen:
                self.err(where, '%s twice' % name)
            seen.add(name)
            if state not in ('', 'pending'):
                self.err(where, 'state %r, expected nothing or pending' % state)
            elif state == 'pending':
                pending += 1
                if name in declared:
                    self.err(where, '%s is declared: drop its pending mark' % name)
            elif name not in declared:
                self.err(where, '%s is declared by no public header' % name)
        self.notes.append('local functions: %d, %d pending' % (len(seen), pending))


WORD_TYPES = {'int', 'uint', 'enum', 'bool', 'handle', 'status', 'long', 'ulong', 'short',
              'ushort', 'float'}
POINTER_FORMS = {'array', 'array2', 'counted', 'tagged', 'tagged+', 'pointer', 'optref', 'ref',
                 'xref', 'xarray', 'ptrs', 'dynptrs', 'growable', 'string'}


def flat_members(fields, whole=False):
    """A record's members: a condition's or a version gate's own, no
    repeats; whole: the members of shared records it names too."""
    out = []
    for f in fields:
        if f.get('k') == 'form' and f.get('f') == 'again':
            continue
        if f.get('k') in ('cond', 'gate'):
            out += flat_members(f['a'], whole)
            continue
        inner = oracle.SHARED.get(oracle.spelled(f['r'])) if f.get('k') == 'named' and whole else None
        if inner is not None and inner['k'] == 'rec':
            out += flat_members(inner['fields'], whole)
            continue
        out.append(f)
    return out


def member_class(f):
    if f.get('k') == 'prim':
        if f['t'] in WORD_TYPES:
            return 'word'
        if f['t'] == 'double':
            return 'double'
        return 'pointer' if f['t'] in ('wstr', 'cstr', 'string') else 'block'
    if f.get('k') == 'form':
        return 'pointer' if f['f'] in POINTER_FORMS else 'block'
    return 'named' if f.get('k') == 'named' else 'block'


def output_class(x):
    if x['k'] in ('int', 'handle', 'rec1'):
        return 'word'
    if x['k'] == 'double':
        return 'double'
    return 'pointer' if x['k'] in ('arr', 'arr2', 'ptrs', 'dynptrs', 'ref', 'wdyn', 'cdyn') else 'block'


def routines(fields):
    """Names of the routines a field list calls, at any depth."""
    out = set()
    for f in fields:
        if f['k'] == 'named':
            out.add(f['r'])
        elif f['k'] in ('cond', 'rec'):
            out |= routines(f.get('a') or f.get('fields') or [])
        elif f['k'] == 'gate':
            out |= routines(f['a']) | routines(f['b'] or [])
        elif f['k'] == 'form' and f.get('el'):
            out |= routines([f['el']])
    return out


def sample(rec, release=oracle.NEWEST):
    """Deterministic values for every position of a record at a release."""
    vals = []
    if rec['k'] != 'rec':
        return vals
    for i, f in enumerate(flat(oracle.record_fields(rec), release)):
        vals.append(sample_field(f, i + 1))
    return vals


def flat(fields, release=None):
    """Fields by travel position; a gate gives the arm of the release (or the longer)."""
    out = []
    for f in fields:
        if f['k'] == 'cond':
            out += flat(f['a'], release)
        elif f['k'] == 'gate':
            a, b = flat(f['a'], release), flat(f['b'] or [], release)
            if release is not None and len(b) <= len(a):
                chosen = a if oracle.Codec(release, True).gate_open(f['g']) else b
                out += chosen + a[len(chosen):]
            else:
                out += a if len(a) >= len(b) else b
        else:
            out.append(f)
    return out


def sample_field(f, seed):
    k = f['k']
    if k == 'prim':
        t = f['t']
        if t in ('double',):
            return seed + 0.5
        if t == 'item':
            return [seed, seed + 1, seed + 2]
        if t == 'compath':
            return [seed, 2, list(range(25))]
        if t in ('pnt3',):
            return [seed + 0.25] * 3
        if t == 'uv':
            return [seed + 0.25] * 2
        if t == 'matrix':
            return [[seed + 0.125] * 4] * 4
        if t in ('name', 'path', 'wtext', 'wstr', 'cstr', 'string'):
            return 'v%d' % seed
        if t == 'bytes':
            return [seed, 2]
        return 0  # counts and statuses of 0 keep conditional parts out
    if k == 'sized':
        return [0] * f['n'] if f['t'] == 'opaque' else 'v%d' % seed
    if k == 'rec':
        return [sample_field(x, seed + i) for i, x in enumerate(flat(f['fields']))]
    if k == 'form':
        if f['f'] in ('inplace', 'xref'):
            return sample_field(f['el'], seed)
        if f['f'] == 'vector':
            return [sample_field(f['el'], seed)] * f.get('size', 0)
        return None
    r = oracle.spelled(f['r']) if k == 'named' else None
    if r in oracle.SHARED:
        inner = oracle.SHARED[r]
        return sample(inner) if inner['k'] == 'rec' else None
    if r == 'xdr_ZelSurfaceData':
        # a plane: its type travels first and chooses the shape
        vals = [sample_field(x, seed + i) for i, x in enumerate(flat(oracle.surface_fields(34)))]
        vals[0] = 34
        return vals
    if r in oracle.UNIONS:
        # the first arm; an arm that starts with the type again gets it
        arms, _, head = oracle.UNIONS[r]
        t = sorted(arms)[0]
        arm = [sample_field(x, seed + i) for i, x in enumerate(flat(arms[t]))]
        if r in oracle.TYPE_AGAIN and arm and arm[0] is not None:
            inner = arm
            while isinstance(inner[0], list):
                inner = inner[0]
            inner[0] = t
        return [sample_field(x, seed + i) for i, x in enumerate(flat(head))] + [t] + arm
    raise oracle.Unsupported('no sample for %s' % idl.fmt_field(f))


def main(argv):
    root = argv[1] if len(argv) > 1 else IDL_DIR
    lint = Lint(root)
    lint.run()
    for n in lint.notes:
        print('note: ' + n)
    for e in lint.errors:
        print('error: ' + e)
    print('%d error(s)' % len(lint.errors))
    return 1 if lint.errors else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

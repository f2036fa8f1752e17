#!/usr/bin/env python3
"""The API's reference, from what the interface tables say of each entry:
its function number, its parameters in the stub row's kinds with their
directions, checks and outputs, the handle kind and the record each takes,
the status codes the client returns of its own, and the records that travel.
pubheader.py writes it twice: a comment before each declaration of the
public header, and one manual page (section 3) per entry with an index page,
zelapi(3).

The one-line summary is made of the entry's name (Zel, then the object,
the property and the verb), the objects' words read through the kinds of
handles.idl where they name one.
"""

import re

import handlekinds

# The verbs of the names, as a summary says them.
VERBS = {
    'Get': 'Gets', 'Set': 'Sets', 'Init': 'Makes the handle of', 'Alloc': 'Allocates', 'Free': 'Frees',
    'Create': 'Creates', 'Delete': 'Deletes', 'Visit': 'Visits', 'Eval': 'Evaluates', 'Compute': 'Computes',
    'Collect': 'Collects', 'Add': 'Adds', 'Remove': 'Removes', 'Display': 'Displays', 'Show': 'Shows',
    'Hide': 'Hides', 'Enable': 'Enables', 'Disable': 'Disables', 'Retrieve': 'Retrieves', 'Load': 'Loads',
    'Save': 'Saves', 'Erase': 'Erases', 'Rename': 'Renames', 'Copy': 'Copies', 'Find': 'Finds',
    'Activate': 'Activates', 'Regenerate': 'Regenerates', 'Redefine': 'Redefines', 'Read': 'Reads',
    'Write': 'Writes', 'Export': 'Exports', 'Import': 'Imports', 'Register': 'Registers',
    'Unregister': 'Unregisters', 'Draw': 'Draws', 'Fill': 'Fills', 'Clear': 'Clears', 'Select': 'Selects',
    'Update': 'Updates', 'Modify': 'Modifies', 'Replace': 'Replaces', 'Reset': 'Resets', 'Store': 'Stores',
    'Execute': 'Executes', 'Open': 'Opens', 'Close': 'Closes', 'Check': 'Checks', 'Verify': 'Verifies',
    'Apply': 'Applies', 'Insert': 'Inserts', 'Move': 'Moves', 'Lock': 'Locks', 'Unlock': 'Unlocks',
    'Resume': 'Resumes', 'Suppress': 'Suppresses', 'Reorder': 'Reorders', 'Refresh': 'Refreshes',
    'Repaint': 'Repaints', 'Refit': 'Refits', 'Rotate': 'Rotates', 'Push': 'Pushes', 'Print': 'Prints',
    'Start': 'Starts', 'Stop': 'Stops', 'Destroy': 'Destroys', 'Count': 'Counts', 'Compare': 'Compares',
    'Highlight': 'Highlights', 'Unhighlight': 'Unhighlights', 'Exit': 'Exits', 'Attach': 'Attaches',
    'Unset': 'Unsets', 'Position': 'Positions', 'Parse': 'Parses', 'Change': 'Changes', 'Edit': 'Edits',
    'Send': 'Sends', 'Process': 'Processes', 'Solve': 'Solves', 'Assemble': 'Assembles', 'Explode': 'Explodes',
    'Unexplode': 'Unexplodes', 'Tessellate': 'Tessellates', 'Backup': 'Backs up', 'List': 'Lists',
    'Designate': 'Designates', 'Undesignate': 'Undesignates', 'Invoke': 'Invokes', 'Run': 'Runs',
    'Cancel': 'Cancels', 'Exist': 'Tells whether there is', 'Pick': 'Picks',
}
# Verbs whose property is put to or taken from the object.
TO_FROM = {'Add': 'to', 'Insert': 'into', 'Remove': 'from', 'Attach': 'to'}
# Words that begin a question the entry answers.
QUESTIONS = {'Is', 'Has', 'Can'}
# Short names of the objects the kinds' own names abbreviate.
SHORT = {'Mdl': 'model', 'Csys': 'coordinate system', 'Dwg': 'drawing', 'Asm': 'assembly', 'Mfg': 'manufacturing model',
         'Asmcomp': 'assembly component', 'Elemtree': 'element tree', 'Elempath': 'element path',
         'Geomitem': 'geometry item', 'Modelitem': 'model item', 'Ncseq': 'NC sequence', 'Udf': 'user-defined feature',
         'Gtol': 'geometric tolerance', 'Dtlnote': 'detail note', 'Dtlsyminst': 'detail symbol instance',
         'Dtlsymdef': 'detail symbol definition', 'Dtlentity': 'detail entity', 'Dtlgroup': 'detail group',
         'Simprep': 'simplified representation', 'Dimension': 'dimension', 'Xsec': 'cross section',
         'Extobj': 'external object', 'Feat': 'feature', 'Param': 'parameter', 'Srf': 'surface', 'Crv': 'curve'}
# Status codes the client returns of its own, by value, with what they say.
OWN = {-2: 'ZEL_TK_BAD_INPUTS', -11: 'ZEL_TK_COMM_ERROR', -1: 'ZEL_TK_GENERAL_ERROR', -34: 'ZEL_TK_OBSOLETE_FUNC'}


def status_name(code, names):
    return names.get(code, str(code))


def noun(word, table):
    """How a summary names an object word."""
    kind = table.kind_of(word)
    if kind is not None:
        return SHORT.get(kind.name, kind.name.lower())
    if word in SHORT:
        return SHORT[word]
    return word.lower() if not word.isupper() else word


def summary(name, table):
    """One line of what the entry does, from its name."""
    w = handlekinds.words(name)
    # a form kept for an older release (ZelLayerDeleteR19) does what its name without it does
    while len(w) > 1 and re.fullmatch(r'R\d+|REmberlyn\d*', w[-1]):
        w = w[:-1]
    if not w:
        return 'The %s entry.' % name
    ui = w[0] == 'UI'
    if ui and len(w) >= 2:
        obj, rest = ('a dialog' if w[1] == 'Dialog' else "a dialog's %s" % w[1]), w[2:]
    elif w[0] in ('TK',):
        obj, rest = 'the toolkit', w[1:]
    else:
        obj, rest = 'a ' + noun(w[0], table), w[1:]
    if obj.startswith('a ') and obj[2:3] in 'aeiou' and not obj[2:].startswith(('user', 'unit', 'uni')):
        obj = 'an ' + obj[2:]
    if not rest:
        return 'The %s call of %s.' % (w[0], obj)
    if rest[0] in QUESTIONS:
        what = ' '.join(noun(x, table) for x in rest[1:]) or 'so'
        return 'Tells whether %s %s %s.' % (obj, {'Is': 'is', 'Has': 'has', 'Can': 'can'}[rest[0]], what)
    verb = rest[-1]
    middle = [noun(x, table) for x in rest[:-1]]
    said = VERBS.get(verb)
    if said is None:
        # no verb of the list ends the name: its words as they stand
        return 'The %s call of %s.' % (' '.join(noun(x, table) for x in rest), obj)
    if middle and verb in TO_FROM:
        return '%s a %s %s %s.' % (said, ' '.join(middle), TO_FROM[verb], obj)
    if middle:
        return '%s the %s of %s.' % (said, ' '.join(middle), obj)
    return '%s %s.' % (said, obj)


def size_text(n, unit):
    return '%d %s%s' % (n, unit, '' if n == 1 else 's')


def element_text(e):
    k = e['k']
    if k in ('int', 'handle', 'double'):
        return {'int': 'ints', 'handle': 'handles', 'double': 'doubles'}[k]
    if k == 'item':
        return 'model items'
    if k == 'w':
        return 'wide texts of %d characters' % e['n']
    if k == 'c':
        return 'narrow texts of %d characters' % e['n']
    if k == 'wdyn':
        return 'wide strings'
    if k == 'cdyn':
        return 'narrow strings'
    if k in ('blk', 'rec'):
        n = e['n'] if k == 'blk' else 4 * e['n']
        return 'blocks of %d bytes' % n
    if k == 'named':
        return '%s records' % e['r'][4:]
    if k == 'arr':
        return 'arrays of ' + element_text(e['e'])
    return k


def kind_text(a, ctype):
    """What the caller passes for one stub-row argument."""
    k, d = a['k'], a['dir']
    out = d in ('out', 'io', 'ext', 'pre', 'add')
    typed = ctype.replace('const ', '').replace('*', '').split('(')[0].strip()
    record = ' (%s)' % typed if typed.startswith('Zel') and typed not in ('ZelWchar', 'ZelHandle') else ''
    if k == 'int':
        return 'an int' if not out else 'the address of an int the reply fills'
    if k == 'handle':
        return 'a handle' if not out else 'the address of a handle the reply fills'
    if k == 'double':
        return 'a double' if not out else 'the address of a double the reply fills'
    if k == 'item':
        return 'a model item' if not out else 'a model item the reply fills'
    if k in ('w', 'c'):
        what = 'wide' if k == 'w' else 'narrow'
        n = a.get('n')
        form = a.get('form') or ''
        if out:
            if n is None:
                return 'a buffer for %s text, cut to the buffer' % what
            if form == '*':
                return 'a buffer of %d %s characters the reply fills, cut to %d and a terminator' % (n, what, n - 1)
            return 'a buffer of %d %s characters the reply fills' % (n, what)
        if form == '*':
            return 'a buffer of %d %s characters, sent whole' % (n, what)
        if form == '?':
            return '%s text, at most %d characters sent; null sends it empty' % (what, n - 1)
        if form == '^':
            return '%s text, at most %d characters sent' % (what, n - 1)
        return '%s text, at most %d characters sent' % (what, n - 1)
    if k in ('wdyn', 'cdyn'):
        what = 'wide' if k == 'wdyn' else 'narrow'
        if out:
            return 'the address of a pointer that receives %s text the reply allocates (the caller\'s)' % what
        return '%s text of any length' % what
    if k in ('arr', 'arr2', 'ptrs', 'dynptrs'):
        e = element_text(a['e'])
        if a.get('tagged'):
            return 'an API array of %s' % e
        if d == 'in':
            return 'an API array of %s' % e + (', counted by parameter %d' % a['count'] if a.get('count') else '')
        if d == 'ext':
            return 'an API array of %s, to which the reply\'s are added' % e
        return 'the address of an array pointer that receives an API array of %s the reply allocates' % e
    if k == 'ref':
        e = a.get('e')
        what = element_text(e).rstrip('s') if e else 'a block'
        return ('the address of a pointer to %s' % what if out else 'a pointer to %s' % what) + record
    if k == 'opt':
        return 'a block that may be null%s (an absence flag travels first)' % record
    if k in ('blk', 'rec'):
        n = a['n'] if k == 'blk' else 4 * a['n']
        base = 'a record' if record else 'a block'
        return '%s of %d bytes%s%s' % (base, n, record, ' the reply fills' if out else ', sent whole')
    if k in ('fn', 'fn*'):
        return 'a function the session calls back (registered %s)' % ('for the call' if k == 'fn' else 'for good')
    if k in ('data', 'data0', 'dataw', 'keep'):
        return 'the application\'s data, handed back to its callback'
    if k == 'value':
        return 'a pointer-sized word whose meaning another parameter gives'
    if k == 'named':
        return 'a %s record the reply fills' % a['r'][4:]
    if k == 'val':
        return 'a record passed by value'
    if k == 'rec1':
        return 'the address of a word sent and, where the row says, cleared'
    return a.get('text', k)


DIRECTIONS = {'in': 'in', 'out': 'out', 'io': 'in/out', 'ext': 'in/out', 'pre': 'in/out', 'add': 'in/out',
              'clr': 'in'}


class Entry:
    """What the reference says of one entry."""

    def __init__(self, name, number, group, ret, params):
        self.name, self.number, self.group, self.ret, self.params = name, number, group, ret, params
        self.summary = ''
        self.args = []       # (name, type text, direction, what)
        self.returns = []    # lines
        self.records = None  # (arguments, results) as the tables write them
        self.notes = None    # what the client's own header says of it
        self.library = 'libzelapi.so.1'


def param_name(p):
    m = re.search(r'(\w+)\)(?:\[\d+\])*$', p) or re.search(r'(\w+)$', p)
    return m.group(1) if m else p


def describe(entry, row, kinds, cells, statuses, family_second, local):
    """Fills an Entry from the stub row (or the declaration alone)."""
    entry.summary = summary(entry.name, kinds['table'])
    names = statuses
    for i, p in enumerate(entry.params, 1):
        if p == '...':
            entry.args.append(('...', '...', 'in', 'the values the format names'))
            continue
        pname = param_name(p)
        ctype = p[:p.rindex(pname)].strip() if pname in p else p
        kind = kinds['typed'].get((entry.name, i))
        a = row.args[i - 1] if row is not None and i <= len(row.args) else None
        if a is not None:
            direction = DIRECTIONS.get(a['dir'], 'in')
            if a['null'] and a['dir'] in ('out', 'io'):
                direction += ', may be null'
            what = kind_text(a, ctype)
            if kind is not None:
                what = ('where the reply puts %s (%s)' if a['dir'] != 'in' else '%s (%s)') % (kind.what, kind.ctype)
            for pos, test, code in row.checks:
                if pos != i:
                    continue
                if test in ('null', 'late'):
                    what += '; %s when null' % status_name(code, names)
                elif test.startswith('&'):
                    what += '; %s when it and parameter %s are null' % (status_name(code, names), test[1:])
                elif test in ('empty', 'tail'):
                    what += '; %s when %s' % (status_name(code, names), 'empty' if test == 'empty' else 'its tail is damaged')
                else:
                    what += '; %s when %s %s' % (status_name(code, names), '<' if test[0] == '<' else '>', test[1:])
            if i in row.outputs:
                what += '; written after every call that reaches the session, whatever its status'
        else:
            out = '*' in ctype and not ctype.startswith('const') and 'ZelCallback' not in ctype
            direction = 'out' if out else 'in'
            what = kind.what + ' (%s)' % kind.ctype if kind is not None else ctype_text(ctype)
        entry.args.append((pname, ctype, direction, what))
    # the status codes
    if entry.number is None and entry.name in local:
        entry.returns = ['ZEL_TK_NO_ERROR, or a ZEL_TK_ code; answered in the client, no call is made.']
    elif entry.name.startswith('ZelObsoleteEntry'):
        entry.returns = ['ZEL_TK_OBSOLETE_FUNC.']
    else:
        lines = ['ZEL_TK_NO_ERROR or the status the session returns.']
        if row is not None:
            checked = [str(pos) for pos, _, code in row.checks if pos != 'below' and code == -2]
            if checked:
                lines.append('ZEL_TK_BAD_INPUTS when a parameter it checks (%s) is refused; nothing is sent.'
                             % ', '.join(checked))
            fail = row.notes.get('fail', -11)
            lines.append('%s when the call does not reach the session; no output is written.'
                         % status_name(fail, names))
            if 'free' in row.notes:
                lines.append('ZEL_TK_GENERAL_ERROR when releasing the array after the call fails.')
            if 'msgfile' in row.notes:
                lines.append('ZEL_TK_MSG_NOT_FOUND, ZEL_TK_MSG_NO_TRANS or ZEL_TK_MSG_FMT_ERROR from the message'
                             ' file it registers.')
        else:
            lines.append('ZEL_TK_BAD_INPUTS when a pointer it needs is null; nothing is sent.')
            lines.append('ZEL_TK_COMM_ERROR when the call does not reach the session; no output is written.')
        entry.returns = lines
    if entry.number is not None and entry.number in cells:
        entry.records = cells[entry.number]
    entry.library = 'libzelapi_ui.so.1' if entry.group in family_second else 'libzelapi.so.1'


def plain(entry, summary_text, notes=None):
    """An entry of the library that no stub row describes: its summary given,
    its parameters by their types."""
    entry.summary, entry.notes = summary_text, notes
    for p in entry.params:
        pname = param_name(p)
        ctype = p[:p.rindex(pname)].strip() if pname in p else p
        out = '*' in ctype and not ctype.startswith('const') and not ctype.startswith('char*')
        entry.args.append((pname, ctype, 'out' if out else 'in', ctype_text(ctype)))


def ctype_text(ctype):
    t = ctype.replace('const ', '')
    if 'ZelWchar' in t:
        return 'wide text (UTF-16)'
    if 'char' in t:
        return 'narrow text'
    if 'ZelCallback' in t:
        return 'a function the session calls back'
    if 'void' in t:
        return 'a block the entry takes as it is'
    return 'a value of type %s' % t


def comment(entry, proto):
    """The header comment of one entry (C comment lines)."""
    head = '%s: %s' % (entry.name, entry.summary[0].lower() + entry.summary[1:])
    if entry.number is not None:
        head += ' API function %d.' % entry.number
    lines = wrap(head, 76)
    width = max([len(n) for n, _, _, _ in entry.args] + [4])
    for n, _, d, what in entry.args:
        first = '  %-*s  %-6s ' % (width, n, d.split(',')[0])
        text = what + (' (may be null)' if 'may be null' in d else '')
        lines += wrap(text, 76 - len(first), first, ' ' * len(first))
    if entry.returns:
        lines += wrap('Returns ' + ' '.join(entry.returns), 76)
    if entry.notes:
        lines += wrap(entry.notes, 76)
    lines = [ln.replace('*/', '* /').replace('/*', '/ *') for ln in lines]
    out = ['/* ' + lines[0]] + ['   ' + ln for ln in lines[1:]]
    out[-1] += ' */'
    return out


def wrap(text, width, first='', rest=''):
    """Lines of at most width characters; the first begins with first, the others with rest."""
    lines, cur, fresh = [], first, True
    for w in text.split():
        if not fresh and len(cur) + 1 + len(w) > width:
            lines.append(cur.rstrip())
            cur, fresh = rest, True
        cur += w if fresh else ' ' + w
        fresh = False
    lines.append(cur.rstrip())
    return lines


def roff(text):
    """Text as troff reads it: backslashes, hyphens and a leading dot kept."""
    text = text.replace('\\', '\\e').replace('-', '\\-')
    return '\\&' + text if text[:1] in ('.', "'") else text


def man_page(entry, proto, version, date):
    lines = ['.\\" Generated by api/tools/pubheader.py from api/idl: do not edit.',
             '.TH %s 3 %s "zelapi %s" "Zelvo API"' % (entry.name, date, version),
             '.SH NAME', '%s \\- %s' % (entry.name, roff(entry.summary[0].lower() + entry.summary[1:].rstrip('.'))),
             '.SH SYNOPSIS', '.nf', '.B #include <zelapi/zelapi.h>', '.PP', roff(proto + ';'), '.fi',
             '.PP', 'Link with \\fB\\-l%s\\fP (pkg\\-config: \\fBzelapi\\fP).' % entry.library.split('.so')[0][3:],
             '.SH DESCRIPTION', roff(entry.summary)]
    if entry.notes:
        lines += ['.PP', roff(entry.notes)]
    if entry.number is not None:
        lines += ['.PP', 'API function %d, carried to the running session by one call.' % entry.number]
    if entry.args:
        lines += ['.SH PARAMETERS']
        for n, t, d, what in entry.args:
            lines += ['.TP', '\\fI%s\\fP (%s, %s)' % (roff(n), roff(t), roff(d)), roff(what)]
    if entry.returns:
        lines += ['.SH RETURN VALUE'] + sum((['.PP', roff(r)] for r in entry.returns), [])[1:]
    if entry.records is not None:
        a, b = entry.records
        lines += ['.SH RECORDS', 'As they travel, in the record notation of the interface tables:',
                  '.TP', 'arguments', roff(a), '.TP', 'results', roff(b)]
    lines += ['.SH SEE ALSO', '\\fBzelapi\\fP(3)']
    return lines


def index_page(entries, kinds, untyped, allowed, version, date):
    lines = ['.\\" Generated by api/tools/pubheader.py from api/idl: do not edit.',
             '.TH zelapi 3 %s "zelapi %s" "Zelvo API"' % (date, version),
             '.SH NAME', 'zelapi \\- the API of a running CAD session, for an application',
             '.SH SYNOPSIS', '.nf', '.B #include <zelapi/zelapi.h>', '.fi',
             '.PP', 'Link with \\fB\\-lzelapi_ui \\-lzelapi\\fP, or \\fBpkg\\-config \\-\\-cflags \\-\\-libs zelapi\\fP,'
             ' or CMake\'s \\fBfind_package(ZelApi 1)\\fP with \\fBZelApi::zelapi_ui\\fP.',
             '.SH DESCRIPTION',
             'One C function per API function, bearing its name; each returns an API status: 0 '
             '(\\fBZEL_TK_NO_ERROR\\fP), a negative \\fBZEL_TK_\\fP code, or the session\'s own code. '
             'Wide text is UTF\\-16 (\\fBZelWchar\\fP).',
             '.PP', 'An application connects with \\fBqsvConnectSession\\fP, calls the entries and disconnects '
             'with \\fBqsvDisconnectSession\\fP; \\fBzelapi_version\\fP() tells the library\'s version.',
             '.SH HANDLES',
             'A handle is one 32\\-bit word with a type of its own for each kind of object; '
             '\\fBzelapi_\\fP\\fIkind\\fP(\\fIword\\fP) makes one of a word, and \\fB.value\\fP is its word. '
             'A handle whose kind the interface tables do not tell is a \\fBZelHandle\\fP.']
    for k in sorted(kinds.values(), key=lambda k: k.name):
        lines += ['.TP', '\\fB%s\\fP' % k.ctype, roff(k.what)]
    lines += ['.SH UNTYPED PARAMETERS',
              'Each parameter the header leaves as \\fBvoid*\\fP is of one of these kinds:']
    counts = {}
    for _, _, kind in untyped:
        counts[kind] = counts.get(kind, 0) + 1
    for kind in sorted(counts, key=lambda k: -counts[k]):
        lines += ['.TP', '%s (%d)' % (roff(kind), counts[kind]), roff(allowed.get(kind, ''))]
    lines += ['.SH ENTRIES']
    for e in entries:
        lines += ['.TP', '\\fB%s\\fP(3)' % e.name, roff(e.summary)]
    return lines

"""The record notation of the interface table: parsing and printing.

A record is a list of fields in travel order, optionally followed by its
declared order and by marks:

    handle, enum [2, 1]
    enum, [if 1=0: int, array(int, n=2)] [1, 3, 2]; frees 3 after encoding

Every field, every field inside a condition and every field of a version
gate's first arm takes a travel position of its own (the second arm of a
gate shares the first arm's positions).  See api/idl/README.md.
"""

import re

PRIMS = {
    'int', 'uint', 'long', 'ulong', 'short', 'ushort', 'bool', 'enum', 'status',
    'char', 'uchar', 'float', 'double', 'handle', 'item', 'compath', 'pnt3',
    'matrix', 'uv', 'name', 'path', 'wtext', 'wstr', 'cstr', 'string', 'bytes',
}
# Words that take a size in brackets: wchar[40], path[66], text[80] ...
SIZED = {'wchar', 'path', 'wtext', 'text', 'charbuf', 'opaque'}
# Forms that wrap one element routine.
FORMS = {
    'array', 'array2', 'counted', 'tagged', 'tagged+', 'vector', 'pointer',
    'optref', 'ref', 'xref', 'flag', 'xarray', 'ptrs', 'run', 'bytes', 'string',
    'again', 'default', 'growable', 'inplace', 'dynptrs',
}
MARKS_RE = re.compile(r'^(free after encoding|frees \d+(?: and \d+)* after encoding|x_op'
                      r'|frees earlier contents on decode|keeps last decode|nothing on free'
                      r'|hand [a-z0-9]+-\d{4}-\d{4}/\d+)$')

TOKEN_RE = re.compile(r"\s*(?:(?P<num>-?\d+)|(?P<id>[A-Za-z_][A-Za-z0-9_]*\+?)"
                      r"|(?P<op>>=|<=|!=|[()\[\]{},:|=<>;])|(?P<q>'[^']*'))")


class NotationError(ValueError):
    pass


def tokenize(text):
    out = []
    pos = 0
    text = text.strip()
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m or m.end() == pos:
            raise NotationError('cannot read %r at %d' % (text, pos))
        pos = m.end()
        for kind in ('num', 'id', 'op', 'q'):
            if m.group(kind) is not None:
                out.append((kind, m.group(kind)))
                break
    return out


class Field(dict):
    """One field: kind is prim, sized, form, rec, named, gate or cond."""


class Parser:
    def __init__(self, text):
        self.toks = tokenize(text)
        self.i = 0
        self.text = text

    def peek(self, k=0):
        j = self.i + k
        return self.toks[j] if j < len(self.toks) else (None, None)

    def take(self, want=None):
        t = self.peek()
        if t[0] is None or (want is not None and t[1] != want):
            raise NotationError('expected %r in %r, found %r' % (want, self.text, t[1]))
        self.i += 1
        return t

    def number(self):
        t = self.take()
        if t[0] != 'num':
            raise NotationError('expected a number in %r, found %r' % (self.text, t[1]))
        return int(t[1])

    def fields(self, stop):
        out = [self.field()]
        while self.peek()[1] == ',':
            self.take(',')
            out.append(self.field())
        if self.peek()[1] not in stop:
            raise NotationError('unexpected %r in %r' % (self.peek()[1], self.text))
        return out

    def field(self):
        kind, val = self.peek()
        if val == '{':
            self.take('{')
            fs = self.fields({'}'})
            self.take('}')
            f = Field(k='rec', fields=fs)
        elif val == '[':
            f = self.bracket()
        elif kind == 'id':
            self.take()
            if val.startswith('xdr_'):
                f = Field(k='named', r=val)
                if self.peek()[1] == '(':
                    self.take('(')
                    while True:
                        key = self.take()[1]
                        self.take('=')
                        f[key] = self.number()
                        if self.peek()[1] != ',':
                            break
                        self.take(',')
                    self.take(')')
            elif self.peek()[1] == '(' and val in FORMS:
                f = self.form(val)
            elif self.peek()[1] == '[' and val in SIZED and self.peek(1)[0] == 'num':
                self.take('[')
                n = self.number()
                self.take(']')
                f = Field(k='sized', t=val, n=n)
            elif val in PRIMS:
                f = Field(k='prim', t=val)
            else:
                raise NotationError('unknown word %r in %r' % (val, self.text))
        else:
            raise NotationError('unexpected %r in %r' % (val, self.text))
        if self.peek()[0] == 'q':
            f['tr'] = self.take()[1][1:-1]
        return f

    def form(self, name):
        self.take('(')
        f = Field(k='form', f=name)
        if name in ('again', 'default'):
            f['v'] = self.number()
            self.take(')')
            return f
        if name in ('bytes', 'string'):
            f['el'] = None
        else:
            f['el'] = self.field()
        while self.peek()[1] == ',' or (f['el'] is None and self.peek()[1] != ')'):
            if self.peek()[1] == ',':
                self.take(',')
            kind, val = self.peek()
            if kind == 'num':
                f['size'] = self.number()
            elif kind == 'id' and self.peek(1)[1] == '=':
                self.take()
                self.take('=')
                t = self.take()
                f[val] = int(t[1]) if t[0] == 'num' else t[1]
            else:
                raise NotationError('bad argument %r of %s in %r' % (val, name, self.text))
        self.take(')')
        return f

    def bracket(self):
        self.take('[')
        kind, val = self.peek()
        if val == 'if':
            self.take()
            conds = []
            while True:
                a = self.number()
                op = self.take()[1]
                b = self.number()
                if op not in ('>', '>=', '<', '<=', '=', '!='):
                    raise NotationError('bad comparison %r in %r' % (op, self.text))
                conds.append((a, op, b))
                if self.peek()[1] == 'and':
                    self.take()
                    continue
                break
            self.take(':')
            body = self.fields({']'})
            self.take(']')
            return Field(k='cond', c=conds, a=body)
        if val in ('>', '>=', '<', '<='):
            op = self.take()[1]
            gates = [(op, self.number())]
            while self.peek()[1] in ('and', 'or'):
                j = self.take()[1]
                gates.append((j, self.take()[1], self.number()))
            self.take(':')
            a = self.fields({'|', ']'})
            b = None
            if self.peek()[1] == '|':
                self.take('|')
                b = self.fields({']'})
            self.take(']')
            return Field(k='gate', g=gates, a=a, b=b)
        raise NotationError('unexpected %r after [ in %r' % (val, self.text))


class Record(dict):
    pass


def parse_record(text):
    """Reads one canonical cell."""
    text = text.strip()
    if text == 'none':
        return Record(k='none')
    if text.startswith('hand:'):
        m = re.match(r'hand:(\S+)(?: \((.*)\))?$', text)
        if not m:
            raise NotationError('bad hand cell %r' % text)
        return Record(k='hand', r=m.group(1), ref=m.group(2))
    parts = [p.strip() for p in text.split(';')]
    marks = parts[1:]
    for mk in marks:
        if not MARKS_RE.match(mk):
            raise NotationError('unknown mark %r' % mk)
    body = parts[0]
    order = None
    m = re.search(r'\s\[(\d+(?:, \d+)*)\]$', body)
    if m:
        order = [int(x) for x in m.group(1).split(', ')]
        body = body[:m.start()]
    p = Parser(body)
    fs = p.fields({None})
    return Record(k='rec', fields=fs, order=order, marks=marks)


def fmt_field(f):
    k = f['k']
    if k == 'prim':
        s = f['t']
    elif k == 'sized':
        s = '%s[%d]' % (f['t'], f['n'])
    elif k == 'named':
        s = f['r']
        args = ['%s=%d' % (key, f[key]) for key in ('type', 'size') if key in f]
        if args:
            s += '(' + ', '.join(args) + ')'
    elif k == 'rec':
        s = '{' + ', '.join(fmt_field(x) for x in f['fields']) + '}'
    elif k == 'form':
        if f['f'] in ('again', 'default'):
            s = '%s(%d)' % (f['f'], f['v'])
        else:
            args = [] if f['el'] is None else [fmt_field(f['el'])]
            if 'size' in f:
                args.append(str(f['size']))
            for key in ('n', 'max', 'style', 'step'):
                if key in f:
                    args.append('%s=%s' % (key, f[key]))
            s = '%s(%s)' % (f['f'], ', '.join(args))
    elif k == 'cond':
        s = '[if ' + ' and '.join('%d%s%d' % c for c in f['c']) + ': ' + \
            ', '.join(fmt_field(x) for x in f['a']) + ']'
    elif k == 'gate':
        g = f['g']
        head = '%s%d' % g[0] + ''.join(' %s %s%d' % x for x in g[1:])
        s = '[' + head + ': ' + ', '.join(fmt_field(x) for x in f['a'])
        if f['b'] is not None:
            s += ' | ' + ', '.join(fmt_field(x) for x in f['b'])
        s += ']'
    else:
        raise NotationError('unknown field kind %r' % k)
    if f.get('tr'):
        s += " '%s'" % f['tr']
    return s


def fmt_record(r):
    if r['k'] == 'none':
        return 'none'
    if r['k'] == 'hand':
        return 'hand:%s' % r['r'] + (' (%s)' % r['ref'] if r.get('ref') else '')
    s = ', '.join(fmt_field(f) for f in r['fields'])
    if r.get('order'):
        s += ' [' + ', '.join(str(x) for x in r['order']) + ']'
    for mk in r.get('marks', []):
        s += '; ' + mk
    return s


def positions(fields):
    """Number of travel positions a field list takes."""
    n = 0
    for f in fields:
        if f['k'] == 'cond':
            n += positions(f['a'])
        elif f['k'] == 'gate':
            n += max(positions(f['a']), positions(f['b'] or []))
        else:
            n += 1
    return n


def canonical(text):
    return fmt_record(parse_record(text))

#!/usr/bin/env python3
"""The kinds of object a handle parameter names, from api/idl/handles.idl and
the words of the function's name (Zel, then the object, then the property,
then the verb):

  - the object's kind: a function of the object whose only handle input is
    its first parameter takes the object there (ZelMdlNameGet, ZelSolidDisplay;
    not a maker: ZelAxisInit takes the solid and gives the axis);
  - a maker (ZelAxisInit, ZelElementAlloc, ZelSelectionCopy; Retrieve, Load)
    with one handle output gives its object;
  - a property get (ZelMdlWindowGet, ZelFeatureSolidGet, ZelGeomitemToSurface)
    with one handle output gives the property's kind; the object's current or
    active one (ZelMdlCurrentGet) gives the object;
  - an array of handles that a function of three words gets, sets, collects
    or lists (ZelDrawingViewsCollect: its property, plural) holds that kind,
    and so does the array an array free of a kind releases
    (ZelVariantrefZelarrayFree);
  - a pair of the table (ZelDrawingView...: a drawing and one of its views)
    whose function takes exactly two handle inputs first takes the two, but
    in a visit (which takes the owner first) or where the second is what a
    get gives;
  - the table's param lines, for what the names do not tell.

A kind that travels as an int (a window's identifier) takes an int
parameter in those places. Where no rule holds the handle is ZelHandle.
"""

import os
import re

MAKERS = {'Init', 'Alloc', 'Create', 'Copy', 'Retrieve', 'Load'}
ADJECTIVES = {'Current', 'Active'}


class Kind:
    def __init__(self, name, travels, what, ctype=None):
        self.name, self.travels, self.what = name, travels, what
        self.ctype = ctype or 'Zel' + self.name

    @property
    def maker(self):
        """The header's function that makes one of a word: zelapi_<kind>."""
        return 'zelapi_' + self.name.lower()


class Table:
    def __init__(self, kinds, words, params, pairs=()):
        self.kinds, self.words, self.params, self.pairs = kinds, words, params, set(pairs)
        self.by_ctype = {k.ctype: k for k in kinds.values()}

    def kind_of(self, word):
        if word in self.kinds:
            return self.kinds[word]
        if word in self.words:
            return self.kinds[self.words[word]]
        return None

    def plural_of(self, word):
        """The kind a plural word names (Views, Harnesses), or None."""
        for cut in ('es', 's'):
            if word.endswith(cut) and len(word) > len(cut) + 1:
                kind = self.kind_of(word[:-len(cut)])
                if kind is not None:
                    return kind
        return self.kind_of(word) if word in self.words and word.endswith('s') else None


def read(idl_dir):
    kinds, words, params, pairs = {}, {}, {}, []
    path = os.path.join(idl_dir, 'handles.idl')
    with open(path, encoding='utf-8') as fh:
        for n, line in enumerate(fh, 1):
            if not line.strip() or line.startswith('#'):
                continue
            cols = line.rstrip('\n').split('\t')
            where = 'handles.idl:%d' % n
            if cols[0] == 'kind' and len(cols) in (4, 5) and cols[2] in ('handle', 'int') and cols[3]:
                if cols[1] in kinds:
                    raise SystemExit('%s: kind %s twice' % (where, cols[1]))
                kinds[cols[1]] = Kind(cols[1], cols[2], cols[3], cols[4] if len(cols) == 5 else None)
            elif cols[0] == 'word' and len(cols) == 3:
                words[cols[1]] = cols[2]
            elif cols[0] == 'pair' and len(cols) == 3:
                pairs.append((cols[1], cols[2]))
            elif cols[0] == 'param' and len(cols) == 4 and cols[2].isdigit():
                params[(cols[1], int(cols[2]))] = cols[3]
            else:
                raise SystemExit('%s: not a kind, word or param line: %r' % (where, line.rstrip('\n')))
    for w, k in list(words.items()) + [(p, k) for p, k in params.items()]:
        if k not in kinds:
            raise SystemExit('handles.idl: %s names %s, which is no kind' % (w, k))
    table = Table(kinds, words, params, pairs)
    for first, second in pairs:
        if table.kind_of(first) is None or table.kind_of(second) is None:
            raise SystemExit('handles.idl: the pair %s %s names a word of no kind' % (first, second))
    return table


def words(name):
    """The words of an API name after Zel: ZelUIPushbuttonHelptextGet gives
    UI, Pushbutton, Helptext, Get; ZelWindowURLShow gives Window, URL, Show."""
    body = name[3:] if name.startswith('Zel') else name
    return re.findall(r'UI(?=[A-Z])|TK(?=[A-Z])|[A-Z]+(?=[A-Z][a-z])|[A-Z][a-z0-9]*|[a-z0-9]+', body)


def assign(table, name, params):
    """{position (1-based): Kind} of a function's parameters; params is a
    list of (travels, direction) per parameter: travels handle, int,
    handle array or None (neither), direction in or out."""
    out = {}
    w = words(name)
    if not w or w[0] in ('UI', 'TK'):
        w = []

    def positions(travels, direction):
        return [i for i, (t, d) in enumerate(params, 1) if t == travels and d == direction]

    if w:
        subject = table.kind_of(w[0])
        verb = w[-1]
        if subject is not None and verb not in MAKERS - {'Copy'}:
            ins = positions(subject.travels, 'in')
            if ins == [1] or (subject.travels == 'int' and ins[:1] == [1]):
                out[1] = subject
        ins = positions('handle', 'in')
        pair = (w[0], w[1]) in table.pairs if len(w) >= 3 else False
        if pair and ins == [1, 2] and verb != 'Visit' and not (len(w) == 3 and verb == 'Get'):
            out[1], out[2] = table.kind_of(w[0]), table.kind_of(w[1])
        for travels in ('handle', 'int'):
            outs = positions(travels, 'out')
            if len(outs) != 1:
                continue
            got = None
            if len(w) == 2 and verb in MAKERS and subject is not None:
                got = subject
            elif len(w) == 3 and verb == 'Get':
                got = subject if w[1] in ADJECTIVES else table.kind_of(w[1])
            elif len(w) == 3 and w[1] == 'To':
                got = table.kind_of(w[2])
            if got is not None and got.travels == travels:
                out[outs[0]] = got
    arrays = [i for i, (t, d) in enumerate(params, 1) if t == 'handle array']
    if w and len(arrays) == 1:
        got = None
        if len(w) == 3 and w[2] in ('Get', 'Set', 'Collect', 'List'):
            got = table.plural_of(w[1])
        elif len(w) == 3 and w[1] in ('Zelarray', 'Array') and w[2] == 'Free':
            got = table.kind_of(w[0])
        if got is not None and got.travels == 'handle':
            out[arrays[0]] = got
    for (fn, pos), k in table.params.items():
        if fn == name and 1 <= pos <= len(params):
            out[pos] = table.kinds[k]
    return out

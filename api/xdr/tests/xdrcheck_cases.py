#!/usr/bin/env python3
"""Cases of the generated-record check, packed by the interface table's oracle.

    xdrcheck_cases.py RANGES FAMILY [FAMILY...]      (gen1, gen2, shared)
    xdrcheck_cases.py RANGES calls

Takes the records generate.py emits for the families within RANGES (as
generate.py --ranges takes them; empty for all), fills each with values
that open its conditions (counts of two, statuses of 0 where a payload hangs
on them), and prints one case a line:

    routine<TAB>release<TAB>hex<TAB>offsets of the count words (comma-separated)

at the newest release and, for a record with version gates, at each gate's
threshold - 1, threshold and threshold + 1. A record whose values the oracle
cannot pack is counted on the last line, "# unpacked N". With "calls" it
prints one call of every function instead: number, argument and result hex.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, '..', '..', 'tools')
sys.path.insert(0, TOOLS)
import generate  # noqa: E402
import idl  # noqa: E402
import oracle  # noqa: E402

COUNT_FORMS = {'array', 'array2', 'tagged', 'tagged+', 'counted', 'xarray', 'growable', 'ptrs'}
_count_words = []
_sequence = oracle.Codec.sequence


def _noting_sequence(self, f, v, vals):
    if self.enc and f['f'] in COUNT_FORMS:
        _count_words.append(len(self.s.out))
    return _sequence(self, f, v, vals)


oracle.Codec.sequence = _noting_sequence


def choose(fields, release):
    """Fields by travel position for the gate arms the release takes."""
    out = []
    for f in fields:
        if f['k'] == 'cond':
            out += choose(f['a'], release)
        elif f['k'] == 'gate':
            n = max(idl.positions(f['a']), idl.positions(f['b'] or []))
            arm = f['a'] if oracle.Codec(release, True).gate_open(f['g']) else (f['b'] or [])
            chosen = choose(arm, release)
            out += chosen + [None] * (n - len(chosen))
        else:
            out.append(f)
    return out


def wanted(fields, need):
    """Values the conditions and counts ask of earlier positions."""
    for f in fields:
        if f['k'] == 'cond':
            for a, op, b in f['c']:
                need.setdefault(a, {'>': b + 2, '>=': b + 2, '<': b - 1, '<=': b, '=': b,
                                    '!=': b + 2}[op])
            wanted(f['a'], need)
        elif f['k'] == 'gate':
            wanted(f['a'], need)
            wanted(f['b'] or [], need)
        elif f['k'] == 'form' and 'n' in f and f['f'] != 'again':
            need.setdefault(f['n'], 2)


def record_values(fields, release, seed):
    need = {}
    wanted(fields, need)
    flat = choose(fields, release)
    vals = [need.get(i + 1) for i in range(len(flat))]  # a count may follow its run
    for i, f in enumerate(flat):
        pos = i + 1
        if f is None:
            continue
        if pos in need:
            vals[i] = need[pos]
        elif f['k'] == 'form' and f['f'] == 'again':
            vals[i] = vals[f['v'] - 1]
        else:
            vals[i] = value(f, release, seed + pos, vals)
    return vals


def value(f, release, seed, vals):
    k = f['k']
    if k == 'prim':
        t = f['t']
        if t in ('int', 'long', 'short'):
            return 100 + seed
        if t in ('enum', 'status'):
            return 3 * seed
        if t in ('uint', 'ulong', 'ushort', 'handle'):
            return 1000 + seed
        if t == 'bool':
            return seed % 2
        if t in ('char', 'uchar'):
            return 65 + seed % 26
        if t == 'double':
            return seed + 0.5
        if t == 'float':
            return seed + 0.25
        if t == 'item':
            return [2, seed, 1000 + seed]
        if t == 'compath':
            return [1000 + seed, 2, [seed + i for i in range(25)]]
        if t == 'pnt3':
            return [seed + 0.25, seed + 0.5, seed + 0.75]
        if t == 'uv':
            return [seed + 0.25, seed + 0.5]
        if t == 'matrix':
            return [[seed + r + c / 8 for c in range(4)] for r in range(4)]
        if t in ('name', 'path', 'wtext', 'wstr', 'cstr'):
            return 'v%d' % seed
        if t == 'bytes':
            return [seed % 256, 2]  # the count before it opens it as 2
        raise oracle.Unsupported(t)
    if k == 'sized':
        if f['t'] == 'opaque':
            raise oracle.Unsupported('opaque')
        return 'v%d' % seed
    if k == 'rec':
        return record_values(f['fields'], release, seed)
    if k == 'named':
        r = oracle.spelled(f['r'])
        if r in oracle.SHARED:
            inner = oracle.SHARED[r]
            return record_values(inner['fields'], release, seed) if inner['k'] == 'rec' else None
        if r in oracle.UNIONS:
            arms, _, head = oracle.UNIONS[r]
            t = sorted(arms)[0]
            arm = record_values(arms[t], release, seed + 7)
            if r in oracle.TYPE_AGAIN:  # the arm starts with the type again
                inner = arm
                while isinstance(inner[0], list):
                    inner = inner[0]
                inner[0] = t
            return record_values(head, release, seed) + [t] + arm
        if r == 'xdr_ZelSurfaceData':
            return surface_values(release, seed)
        if r in ('xdr_ZelUnits32', 'xdr_ZelUnits81'):
            return 'u%d' % seed
        raise oracle.Unsupported(r)
    if k == 'form':
        name, el = f['f'], f.get('el')
        if name in ('pointer', 'optref', 'xref'):
            return value(el, release, seed, vals)
        if name == 'ref':
            return [1, value(el, release, seed, vals)]
        if name == 'vector':
            n = f['size'] if 'size' in f else vals[f['n'] - 1]
            return [value(el, release, seed + i, vals) for i in range(n)]
        if name in ('array', 'tagged', 'tagged+', 'counted', 'growable', 'xarray'):
            n = vals[f['n'] - 1] if 'n' in f else 2
            return [value(el, release, seed + i, vals) for i in range(max(n, 0))]
        if name == 'array2':
            n = vals[f['n'] - 1] if 'n' in f else 2
            return [[value(el, release, seed + i + j, vals) for j in range(f['size'])]
                    for i in range(max(n, 0))]
    raise oracle.Unsupported(idl.fmt_field(f))


# Surface types whose shapes the values above can fill, taken in turn: a
# plain frame, a frame with one and two doubles, a frame with an int.
SURFACE_TYPES = (34, 36, 38, 46)


def surface_values(release, seed):
    """A surface record: its type travels first and chooses its shape."""
    t = SURFACE_TYPES[seed % len(SURFACE_TYPES)]
    vals = record_values(oracle.surface_fields(t), release, seed)
    vals[0] = t
    return vals


def thresholds(fields, out):
    for f in fields:
        if f['k'] == 'cond':
            thresholds(f['a'], out)
        elif f['k'] == 'gate':
            out.add(f['g'][0][1])
            for g in f['g'][1:]:
                out.add(g[2])
            thresholds(f['a'], out)
            thresholds(f['b'] or [], out)
        elif f['k'] == 'form' and f.get('el'):
            thresholds([f['el']], out)
        elif f['k'] == 'named' and oracle.spelled(f['r']) == 'xdr_ZelSurfaceData':
            thresholds(oracle.surface_fields(SURFACE_TYPES[0]), out)  # its list's gate


def call_cases(gen):
    """One line a function: number, then the oracle's argument and result
    bytes of one call (at the newest release), or "-" for a side the oracle
    cannot pack."""
    out = []
    seen = set()
    for number, _, acell, bcell in gen.rows:
        # a stub takes the function's first row that is not a reference
        if number in seen or acell.startswith('see ') or bcell.startswith('see '):
            continue
        seen.add(number)
        sides = []
        for cell in (acell, bcell):
            try:
                fields = oracle.record_fields(cell)
                sides.append(oracle.encode(cell, record_values(fields, oracle.NEWEST, 0)).hex())
            except (oracle.Unsupported, oracle.WireError, idl.NotationError, KeyError, TypeError,
                    IndexError) as e:
                if os.environ.get('XDRCHECK_WHY'):
                    sys.stderr.write('%d %s: %r\n' % (number, cell, e))
                sides.append('-')
        out.append('%d\t%s\t%s' % (number, sides[0], sides[1]))
    return out


def main(argv):
    ranges = [tuple(int(x) for x in part.split('-')) for part in filter(None, argv[1].split(','))]
    families = set(argv[2:]) or {'gen1', 'gen2', 'shared'}
    gen = generate.Generator(generate.CoreRoutines(os.path.join(HERE, '..', '..', 'include',
                                                                'zelapi')))
    generate.collect(gen, os.path.join(HERE, '..', '..', 'idl'), ranges)
    if families == {'calls'}:
        sys.stdout.write('\n'.join(call_cases(gen)) + '\n')
        return 0
    unpacked = 0
    out = []
    for r in gen.records:
        family = 'shared' if r.where == 'shared.idl' else r.where.split('-')[0]
        if family not in families:
            continue
        fields = r.rec['fields']
        gates = set()
        thresholds(fields, gates)
        releases = [oracle.NEWEST] + sorted({g + d for g in gates for d in (-1, 0, 1)})
        for release in releases:
            try:
                vals = record_values(fields, release, 0)
                del _count_words[:]
                data = oracle.encode(r.rec, vals, release)
            except (oracle.Unsupported, oracle.WireError, KeyError, TypeError, IndexError):
                unpacked += 1
                break
            out.append('%s\t%d\t%s\t%s' % (r.routine[4:], release, data.hex(),
                                           ','.join(str(w) for w in _count_words)))
    out.append('# unpacked %d' % unpacked)
    sys.stdout.write('\n'.join(out) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

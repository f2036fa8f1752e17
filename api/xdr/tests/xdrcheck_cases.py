#!/usr/bin/env python3
"""Cases of the generated-record check, packed by the interface table's oracle.

    xdrcheck_cases.py RANGES FAMILY [FAMILY...]      (gen1, gen2, shared)
    xdrcheck_cases.py RANGES core
    xdrcheck_cases.py RANGES calls
    xdrcheck_cases.py RANGES gen2 gen2-routed

(core: every routine of the marshalling core that the oracle holds, each
union arm and each release boundary the routine reaches.)

Takes the records generate.py emits for the families within RANGES (as
generate.py --ranges takes them; empty for all), fills each with values
that open its conditions (counts of two, statuses of 0 where a payload hangs
on them), and prints one case a line:

    routine<TAB>release<TAB>hex<TAB>offsets of the count words (comma-separated)

at the newest release and, for a record with version gates, at each gate's
threshold - 1, threshold and threshold + 1. A record whose values the oracle
cannot pack is counted on the last line, "# unpacked N". With "calls" it
prints one call of every function instead: number, argument and result hex.

With gen2-routed, also the sides of the newer family's rows within RANGES
that no record of the family carries (a shared routine, a single handle, a
row of another table, nothing), before the last line: one a line, number, A
or B, hex and the offsets of the count words, to travel through the API's
dispatch by number.
"""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.join(HERE, '..', '..', 'tools')
sys.path.insert(0, TOOLS)
import generate  # noqa: E402
import idl  # noqa: E402
import oracle  # noqa: E402

COUNT_FORMS = {'array', 'array2', 'tagged', 'tagged+', 'counted', 'xarray', 'growable', 'ptrs', 'dynptrs'}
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
                if _plain_counts and op in ('!=', '>', '>='):
                    # presence words are 0 or 1, counts the length arrays get
                    need.setdefault(a, 1 if op == '!=' and b == 0 else
                                    max(b + (op == '>'), 2))
                need.setdefault(a, {'>': b + 2, '>=': b + 2, '<': b - 1, '<=': b, '=': b,
                                    '!=': b + 2}[op])
            wanted(f['a'], need)
        elif f['k'] == 'gate':
            wanted(f['a'], need)
            wanted(f['b'] or [], need)
        elif f['k'] == 'form' and 'n' in f and f['f'] != 'again':
            need.setdefault(f['n'], 2)
        elif f['k'] == 'named' and 'type' in f:
            # an external-data value: a wide text (type 3) opens the most
            need.setdefault(f['type'], 3)
            need.setdefault(f['size'], 4)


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
        if f['k'] == 'form' and f['f'] == 'run' and \
                f.get('style') in SENTINELS and vals[i]:
            # the sender's list ends with its terminator, counted with it
            vals[i][-1] = SENTINELS[f['style']](vals[i][-1])
    return vals


def _first_word(v):
    return [-1] + list(v[1:]) if isinstance(v, list) else -1


SENTINELS = {'sentinel_m1': _first_word, 'sentinel_empty': lambda v: ''}


# Fields a core record works out from others rather than keeping: the
# values make them agree.
def _group_paths(v, release):
    v[2] = v[0] - v[3]  # the path count is count - first


def _vrml_object(v, release):
    v[5] = len(v[6] or [])  # the byte count is the block's


def _printer_options(v, release):
    if release <= 292008240:
        v[12] = 0  # older releases find the thirteenth field cleared


def _flag_words(positions):
    def fix(v, release):
        for i in positions:
            v[i] = i % 2  # each flag bit travels as 0 or 1
    return fix


DERIVED = {'xdr_ZelGroupPaths': _group_paths, 'xdr_ZelVrmlObject': _vrml_object,
           'xdr_ZelPrinterOptions': _printer_options,
           'xdr_ZelImportCreateOpts': _flag_words([0, 1, 2, 3, 4, 5, 6, 10])}
def _overlay_arm(release, t, arm):
    arm[1], arm[2] = t, arm[0]  # the arm sends the type and the word again


def _object_value_arm(release, t, arm):
    if t == 51:  # the int travels over the text's first four bytes
        arm[1] = int.from_bytes(arm[0].encode('utf-16-le').ljust(4, b'\0')[:4], 'little',
                                signed=True)


UNION_DERIVED = {'xdr_Zeldtl_overlay': _overlay_arm, 'xdr_Zel_object_value': _object_value_arm}
# Arms of a union whose first word is a presence word with nothing behind it.
BARE_PRESENCE = {'xdr_Zel_fem_bar_element': lambda release, t: t in (21, 22, 23, 24, 999) or
                 (t == 25 and release < 209727)}
_pointers = []  # pointers followed while building one value
_plain_counts = []  # set while building the cases of the core's routines
_ints_count = []  # set while building a routine whose plain ints count its arrays


def value(f, release, seed, vals):
    k = f['k']
    if k == 'prim':
        t = f['t']
        if t in ('int', 'long', 'short'):
            return 2 if _ints_count else 100 + seed  # see INTS_COUNT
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
        if t in ('name', 'path', 'wtext', 'wstr', 'cstr', 'string'):
            return 'v%d' % seed
        if t == 'bytes':
            return [seed % 256, 2]  # the count before it opens it as 2
        raise oracle.Unsupported(t)
    if k == 'sized':
        if f['t'] == 'opaque':
            return [(seed + i) % 256 for i in range(f['n'])]
        return 'v%d' % seed
    if k == 'rec':
        return record_values(f['fields'], release, seed)
    if k == 'named':
        r = oracle.spelled(f['r'])
        if r == 'xdr_wchar16_vector':
            return 'w'  # one character
        if r in ('xdr_ZelCmdString', 'xdr_ZelExtdataOpaque'):
            return 'v%d' % seed
        if r == 'xdr_VarArgList':
            # every kind of entry, and empty slots after the counted ones
            return [4, [[1, 5], [2, 2.5], [3, 'w'], [4, 'n']] + [[0, None]] * 6]
        if r in oracle.SHARED:
            inner = oracle.SHARED[r]
            if inner['k'] != 'rec':
                return None
            counting = r in INTS_COUNT and not _ints_count
            if counting:
                _ints_count.append(True)
            try:
                vals = record_values(inner['fields'], release, seed)
            finally:
                if counting:
                    _ints_count.pop()
            if r in DERIVED:
                DERIVED[r](vals, release)
            return vals
        if r in oracle.UNIONS:
            arms, _, head = oracle.UNIONS[r]
            t = sorted(arms)[0]
            arm = record_values(arms[t], release, seed + 7)
            if r in BARE_PRESENCE and BARE_PRESENCE[r](release, t):
                arm[0] = 0
            if r in UNION_DERIVED:
                UNION_DERIVED[r](release, t, arm)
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
        if r in ('xdr_var_arg', 'xdr_var_arg_list'):
            cases = CODED[r](release)
            return cases[seed % len(cases)] if r == 'xdr_var_arg' else cases[0]
        raise oracle.Unsupported(r)
    if k == 'form':
        name, el = f['f'], f.get('el')
        if name in ('string', 'inplace'):
            return 'v%d' % seed
        if name == 'default':
            return f['v']  # what the receiver takes when nothing travels
        if name in ('pointer', 'optref', 'xref', 'flag'):
            if len(_pointers) > 3:
                return None  # a list that names itself ends here
            _pointers.append(f)
            try:
                return value(el, release, seed, vals)
            finally:
                _pointers.pop()
        if name == 'ref':
            return [1, value(el, release, seed, vals)]
        if name == 'vector':
            if _plain_counts and el.get('t') == 'char':
                return 'v%d' % seed  # a narrow text in its buffer, ended by NULs
            n = f['size'] if 'size' in f else vals[f['n'] - 1]
            return [value(el, release, seed + i, vals) for i in range(n)]
        if name in ('array', 'tagged', 'tagged+', 'counted', 'growable', 'xarray'):
            n = vals[f['n'] - 1] if 'n' in f else 2
            return [value(el, release, seed + i, vals) for i in range(max(n, 0))]
        if name in ('ptrs', 'dynptrs', 'run'):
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
    gen.rows_names = {number: fname for number, fname, _, _ in gen.rows}
    for number, _, acell, bcell in gen.rows:
        # a stub takes the function's first row that is not a reference
        if number in seen or acell.startswith('see ') or bcell.startswith('see '):
            continue
        seen.add(number)
        sides = []
        for cell, suffix in ((acell, '_in'), (bcell, '_out')):
            try:
                hand = 'xdr_%s%s' % (gen.rows_names[number], suffix)
                by_hand = hand in oracle.GEN1_HAND and ('hand:' in cell or '; hand ' in cell)
                if by_hand:
                    # a row written by hand: the wire the oracle holds for it, its
                    # narrow names texts a stub copies (ended within their buffers)
                    cell = hand
                    _plain_counts.append(True)
                try:
                    fields = oracle.record_fields(cell)
                    vals = GEN1_HAND_CASES[cell](oracle.NEWEST)[0] if \
                        cell in GEN1_HAND_CASES else record_values(fields, oracle.NEWEST, 0)
                finally:
                    if by_hand:
                        _plain_counts.pop()
                sides.append(oracle.encode(cell, vals).hex())
            except (oracle.Unsupported, oracle.WireError, idl.NotationError, KeyError, TypeError,
                    IndexError) as e:
                if os.environ.get('XDRCHECK_WHY'):
                    sys.stderr.write('%d %s: %r\n' % (number, cell, e))
                sides.append('-')
        out.append('%d\t%s\t%s' % (number, sides[0], sides[1]))
    return out


# Releases where a word or routine of the codec changes its form.
PRIM_GATES = {'name': (252002190,), 'wchar': (252002190,), 'path': (240000000,), 'wtext': (282006281,),
              'wstr': (282006391,), 'cstr': (252004031, 259999999, 262004050),
              'xdr_ZelCmdString': (252003490, 260000000, 262003500),
              'xdr_ZelPrinterOptions': (292008240,), 'xdr_ZelExportArgs': (149501, 159520),
              'xdr_ZelOutputFileWrite_in': (252001470, 252002190, 272005510),
              'xdr_ZelOutputFileMdlnameWrite_in': (272005510, 282006391),
              'xdr_ZelInputFileRead_in': (211999010, 242002180, 250000000, 252002150, 252002190,
                                          302011071),
              'xdr_ZelSldsurfaceVolumesFind_out': (302009450,),
              'xdr_zel_read_file_to_zel_in': (189638,), 'xdr_zel_write_file_from_zel_in': (189638,),
              'xdr_zeldb_xsec_component_out': (252001510,),
              'xdr_zeldb_write_object_data_in': (282006341,)}


def deep_thresholds(fields, out, seen):
    """Release gates of a record and of the routines it names, at any depth."""
    thresholds(fields, out)
    for f in fields:
        if f['k'] in ('prim', 'sized'):
            out.update(PRIM_GATES.get(f['t'], ()))
        if f['k'] == 'named':
            out.update(PRIM_GATES.get(oracle.spelled(f['r']), ()))
            r = oracle.spelled(f['r'])
            if r in seen:
                continue
            seen.add(r)
            if r in oracle.SHARED and oracle.SHARED[r]['k'] == 'rec':
                deep_thresholds(oracle.SHARED[r]['fields'], out, seen)
            elif r in oracle.UNIONS:
                arms, unknown, head = oracle.UNIONS[r]
                for arm in list(arms.values()) + [head] + \
                        ([unknown] if isinstance(unknown, list) else []):
                    deep_thresholds(arm, out, seen)
        for key in ('a', 'b', 'fields', 'el'):
            inner = f.get(key)
            if isinstance(inner, list):
                deep_thresholds(inner, out, seen)
            elif isinstance(inner, dict):
                deep_thresholds([inner], out, seen)


def core_cases(name):
    """(release, arm, values thunk) of a core routine: each union arm (an
    unknown type too, where the routine sends the type alone), at the newest
    release and on both sides of every gate the routine reaches."""
    gates = set()
    arms = None
    if name in CODED:
        gates.update(PRIM_GATES.get(name, ()) + PRIM_GATES['wstr'])
        for release in [oracle.NEWEST] + sorted({g + d for g in gates for d in (-1, 0, 1)}):
            for vals in CODED[name](release):
                # a hand-written row's values are its whole record
                yield release, None, (lambda v=vals: v) if name in OLDER_HAND_CASES or \
                    name in GEN1_HAND_CASES else \
                    (lambda v=vals: [v])
        return
    if name in oracle.UNIONS:
        arms, unknown, head = oracle.UNIONS[name]
        deep_thresholds([{'k': 'named', 'r': name}], gates, set())
    else:
        fields = oracle.record_fields(idl.parse_record(name))
        deep_thresholds(fields, gates, set())
        gates.update(PRIM_GATES.get(name, ()))
    releases = [oracle.NEWEST] + sorted({g + d for g in gates for d in (-1, 0, 1)})
    for release in releases:
        if arms is None:
            yield release, None, lambda r=release: derived(name, record_values(fields, r, 0), r)
            continue
        # a decoded unknown type of a section entity leaves no entity, which
        # then encodes as the null entity; menu point flags travel as XDR
        # bools: no round trip of an unknown type to check there
        unknown_too = unknown == 'pass' and name not in (
            'xdr_Zel2dEntdef', 'xdr_menupoint_union', 'xdr_menupoint_id_union')
        for t in sorted(arms) + ([999] if unknown_too else []):
            yield release, t, lambda r=release, t=t: union_values(name, r, t)


def _export_args(release):
    """Export arguments of every kind: an id list (28), a handle and a text
    (30), and the other types with a handle, a pair of doubles (after the
    flag, when no option is set) or, for type 25 of newer releases, an
    optional int."""
    cases = [['f', 1001, 28, 2, [3, 4]], ['f', 1001, 30, 1005, 't']]
    for t in (25, 7):
        optional_int = t == 25 and release > 159520
        x = 8 if optional_int else 1006
        pair = [1.5, 2.5] if release > 149501 and not optional_int else x
        cases += [['f', 1001, t, 't', None, pair, 1007], ['f', 1001, t, 't', 6, x, 1007]]
    return cases


def _var_args(release):
    # an int, a double, a wide string, a narrow string; an unknown type goes alone
    return [[1, 5], [2, 2.5], [3, 'w'], [4, 'n'], [7, None]]


# Routines whose plain ints count their arrays (or must stay within a
# fixed block): there every int is the length the arrays are built with;
# elsewhere ints differ, so that fields sent in the wrong order show.
INTS_COUNT = {'xdr_Vrq_curve', 'xdr_ZelCurveParamPoints', 'xdr_ZelSurfaceArrays6',
              'xdr_ZelCurveNurbs', 'xdr_ZelCurvePointArray',
              'xdr_ZelSurfaceNurbs', 'xdr_ZelModelGeomFace', 'xdr_ZelModelGeometry',
              'xdr_ZelMemberPath', 'xdr_ZelCompdispTarget', 'xdr_ZelCompdispItem',
              'xdr_ZelCompdispData', 'xdr_appd_create_data_out', 'xdr_appd_read_data_out'}
def _file_type(release):
    # type 28 with its ids (and with none), another type
    return [['f', 5, 28, 2, [3, 4]], ['f', 5, 28, None, []], ['f', 5, 7]]


def _load_text(release):
    return [['f', 1, 'w'], ['f', 2, None, 'w'], ['f', 5, None, None, 'n']]


def _polylines(release):
    # two polylines of one and two points, and none
    return [[2, [1, 2], [[1.5, 2.5, 3.5], [4.5, 5.5, 6.5], [7.5, 8.5, 9.5]]], [0, [], []]]


# Values of the older rows written by hand (whole records), each case at the
# newest release and around every gate of PRIM_GATES.
OLDER_HAND_CASES = {
    'xdr_zel_open_object_window_out': lambda release: [[7]],
    'xdr_zel_read_file_to_zel_in': _file_type, 'xdr_zel_write_file_from_zel_in': _file_type,
    'xdr_msg_find_out': lambda release: [[2, 'ab'], [0]],
    'xdr_zeldev_load_text_file_in': _load_text,
    'xdr_zelgr_put_multi_polylines_in': _polylines,
    'xdr_zeldb_xsec_component_out': lambda release: [[2, [5, 6], 1001, 7], [0, [], 1001, 7]],
}
# Object data: a record decoded without a buffer of its own takes no text
# (the texts and their bound are checked with a buffer elsewhere).
OLDER_OBJECT_DATA = {
    'xdr_zeldb_write_object_data_in': lambda release: [[1001, 'nm', 0]],
    'xdr_zeldb_read_object_data_out': lambda release: [[None, None, 7], [0, None, 7]],
}
# Routines the codec packs by code of its own: the values of each case.
CODED = {'xdr_ZelExportArgs': _export_args, 'xdr_var_arg': _var_args,
         'xdr_var_arg_list': lambda release: [[2, [[1, 5], [3, 'w']]], [0, []]]}
CODED.update(OLDER_HAND_CASES)
CODED.update(OLDER_OBJECT_DATA)


def _selection(release, seed):
    return value({'k': 'named', 'r': 'xdr_ZelSelection'}, release, seed, [])


def _interference(release):
    pairs = [[_selection(release, 1), _selection(release, 2)],
             [_selection(release, 3), _selection(release, 4)]]
    return [[5, 2, pairs, [2, 0], [[1001, 1002], None]], [5, 0]]


OLDER_CODED = {
    'xdr_zeldb_get_solid_volumes_out':
        lambda release: [[3, [2, 0, 1], [[7, 8], None, [9]]], [0]],
    'xdr_zelcbl_get_assy_connectors_out':
        lambda release: [[2, [1, 2], [[7], [8, 9]], 6], [0, None, None, 6]],
    'xdr_zel_compute_global_interference_out': _interference,
    'xdr_zeldb_surface_tessellation_out': lambda release: [
        [2, [[1.5, 2.5, 3.5], [4.5, 5.5, 6.5]], [[0.5, 0.25, 1.0], [1.0, 0.5, 0.25]], 1,
         [[0.5, 0.25], [0.75, 1.0]], 1, [[0, 1, 1]], 4],
        [0, [], [], 0, None, 0, [], 4]],
}
CODED.update(OLDER_CODED)


def _polylines_drawn(release):
    # polylines of two and three points (the total the sum), and none
    points = [[i + 0.25, i + 0.5, i + 0.75] for i in range(5)]
    return [[2, [2, 3], 5, points], [0]]


# Values of the generated rows written by hand whose fields depend on each
# other (whole records).
def _volumes(release):
    # a routine packed by code: each case is its one value
    return [[[2, [2, 1], [[7, 8], [9]], 5]], [[0, None, None, 5]]]


def _output_file(release):
    # each type's slots: ints counted by the second (and none), a handle and a
    # text (older releases: a text and an int), the pair of doubles behind its
    # flag, a handle third, an optional int third, nothing behind the flag
    cases = [[1001, 'f', 28, [3, 4], 2, 1009, 1007], [1001, 'f', 28, [], None, None, 1007],
             [1001, 'f', 7, 't', None, [1.5, 2.5], 1007], [1001, 'f', 7, 't', 6, 1008, 1007],
             [1001, 'f', 25, 't', None, 8, 1007], [1001, 'f', 7, 't', None, None, 1007]]
    cases.append([1001, 'f', 30, 1005, 't', 1006, 1007] if release > 272005510 else
                  [1001, 'f', 30, 't', 6, 1006, 1007])
    return [[c] for c in cases]


def _output_file_by_model_name(release):
    # the newer slots at every release, a name of any length, and none
    cases = [c[0] for c in _output_file(oracle.NEWEST)] + [[1001, None, 30, 1005, None, [0.5, -1.0], 1007]]
    for c in cases:
        c[1] = 'model name of a file' if c[1] else c[1]
    return [[c] for c in cases]


def _input_file(release):
    return [[c] for c in ([1001, 'f', 28, 2, [3, 4], None], [1001, 'f', 1, 5, None, 6],
                          [1001, 'f', 7, None, None, None])]


GEN1_HAND_CASES = {'xdr_ZelGraphicsMultiPolylinesDraw_in': _polylines_drawn,
                   'xdr_ZelOutputFileWrite_in': _output_file,
                   'xdr_ZelOutputFileMdlnameWrite_in': _output_file_by_model_name,
                   'xdr_ZelInputFileRead_in': _input_file,
                   'xdr_ZelSldsurfaceVolumesFind_out': _volumes}
CODED.update(GEN1_HAND_CASES)


def derived(name, vals, release):
    if name in DERIVED:
        DERIVED[name](vals, release)
    return vals


def union_values(name, release, t):
    arms, unknown, head = oracle.UNIONS[name]
    arm = record_values(arms[t] if t in arms else unknown if isinstance(unknown, list) else [],
                        release, 7)
    if name in BARE_PRESENCE and BARE_PRESENCE[name](release, t):
        arm[0] = 0
    if name in UNION_DERIVED and t in arms:
        UNION_DERIVED[name](release, t, arm)
    if name in oracle.TYPE_AGAIN and arm:
        inner = arm
        while isinstance(inner[0], list):
            inner = inner[0]
        inner[0] = t
    return [record_values(head, release, 0) + [t] + arm]


def core_main(older_hand=False, gen1_hand=False):
    """Cases of every routine of the marshalling core the oracle holds (or,
    with older_hand, of the older rows written by hand only; with gen1_hand,
    of the generated family's rows written by hand only)."""
    core = generate.CoreRoutines(os.path.join(HERE, '..', '..'))
    _plain_counts.append(True)
    out = []
    unpacked = set()
    for name in sorted(core.routines):
        if generate.core_record_type(core.routines[name]) is None or not oracle.known(name):
            continue
        if (name in oracle.OLDER_HAND) != older_hand or (name in oracle.GEN1_HAND) != gen1_hand:
            continue
        del _ints_count[:]
        if name in INTS_COUNT:
            _ints_count.append(True)
        for release, arm, build in core_cases(name):
            try:
                vals = build()
                del _count_words[:]
                data = oracle.encode(name, vals, release)
            except (oracle.Unsupported, oracle.WireError, KeyError, TypeError, IndexError,
                    RecursionError):
                unpacked.add(name if arm is None else '%s(type %d)' % (name, arm))
                continue
            out.append('%s\t%d\t%s\t%s' % (name[4:], release, data.hex(),
                                           ','.join(str(w) for w in _count_words)))
    out.append('# unpacked %d%s' % (len(unpacked), (': ' + ' '.join(sorted(unpacked)))
                                    if unpacked else ''))
    sys.stdout.write('\n'.join(out) + '\n')
    return 0


def older_rows_main():
    """Every row of the older tables that carries a record: number, then A
    (arguments) or B (results)."""
    out = []
    for path in sorted(os.listdir(os.path.join(HERE, '..', '..', 'idl'))):
        if not path.startswith('older-'):
            continue
        for line in open(os.path.join(HERE, '..', '..', 'idl', path), encoding='utf-8'):
            if line.startswith('#') or not line.strip():
                continue
            cols = line.rstrip('\n').split('\t')
            for side, cell in (('A', cols[2]), ('B', cols[3])):
                if cell != 'none':
                    out.append('%s\t%s' % (cols[0], side))
    sys.stdout.write('\n'.join(out) + '\n')
    return 0


def routed_cases(gen, family):
    """Sides of the family's rows that no record of its own carries."""
    own = {r.routine for r in gen.records if r.where.split('-')[0] == family}
    idl_dir = os.path.join(HERE, '..', '..', 'idl')
    cells = {}
    for path in sorted(os.listdir(idl_dir)):
        if generate.TABLE_RE.match(path):
            for line in open(os.path.join(idl_dir, path), encoding='utf-8'):
                if line[0].isdigit():
                    cols = line.rstrip('\n').split('\t')
                    cells[(path[:-4], int(cols[0]))] = cols
    # the records derived from stub rows count as the family's
    derived, _ = generate.stubrows.derived_rows(idl_dir, {n for _, n in cells})
    for table, n, name, a, b in derived:
        cells[(generate.DERIVED_PREFIX + table, n)] = [str(n), name, a, b]
    numbers = {n for n, _, _, _ in gen.rows}
    out = []
    for (table, n), cols in sorted(cells.items(), key=lambda c: c[0][1]):
        if not table.startswith(family + '-') or n not in numbers:
            continue
        for side, cell, suffix in (('A', cols[2], '_in'), ('B', cols[3], '_out')):
            if cell.startswith('see '):
                cell = cells[(cell[4:], n)][2 if side == 'A' else 3]
            elif 'xdr_%s%s' % (cols[1], suffix) in own:
                continue
            if cell.startswith('hand:'):
                # a record written by hand: the values the oracle holds for its routine
                cell = idl.parse_record(cell)['r']
                vals = GEN1_HAND_CASES[cell](oracle.NEWEST)[0]
            else:
                vals = record_values(oracle.record_fields(cell), oracle.NEWEST, 0)
            del _count_words[:]
            data = oracle.encode(cell, vals)
            out.append('%d\t%s\t%s\t%s' % (n, side, data.hex(),
                                             ','.join(str(w) for w in _count_words)))
    return out


def main(argv):
    if argv[2:] == ['core']:
        return core_main()
    if argv[2:] == ['older-hand']:
        return core_main(older_hand=True)
    if argv[2:] == ['gen1-hand']:
        return core_main(gen1_hand=True)
    if argv[2:] == ['older-rows']:
        return older_rows_main()
    ranges = [tuple(int(x) for x in part.split('-')) for part in filter(None, argv[1].split(','))]
    families = set(argv[2:]) or {'gen1', 'gen2', 'shared'}
    gen = generate.Generator(generate.CoreRoutines(os.path.join(HERE, '..', '..')))
    generate.collect(gen, os.path.join(HERE, '..', '..', 'idl'), ranges)
    if families == {'calls'}:
        sys.stdout.write('\n'.join(call_cases(gen)) + '\n')
        return 0
    if 'older' in families:
        # the older rows nest the core's records: counts agree with their lists
        _plain_counts.append(True)
    unpacked = 0
    unpacked_names = []
    out = []
    for r in gen.records:
        family = 'shared' if r.where == 'shared.idl' else r.where.split('-')[0]
        if family not in families or r.direction == 'N':
            continue  # a nested record is checked inside the records holding it
        fields = r.rec['fields']
        gates = set()
        if family == 'older':
            # the older rows: every gate they reach, in their sub-records too
            deep_thresholds(fields, gates, set())
        else:
            thresholds(fields, gates)
        releases = [oracle.NEWEST] + sorted({g + d for g in gates for d in (-1, 0, 1)})
        for release in releases:
            try:
                vals = record_values(fields, release, 0)
                del _count_words[:]
                data = oracle.encode(r.rec, vals, release)
            except (oracle.Unsupported, oracle.WireError, KeyError, TypeError, IndexError):
                unpacked += 1
                unpacked_names.append(r.routine[4:])
                break
            out.append('%s\t%d\t%s\t%s' % (r.routine[4:], release, data.hex(),
                                           ','.join(str(w) for w in _count_words)))
    if 'gen2-routed' in families:
        out += routed_cases(gen, 'gen2')
    out.append('# unpacked %d%s' % (unpacked, (': ' + ' '.join(unpacked_names))
                                     if 'older' in families and unpacked_names else ''))
    sys.stdout.write('\n'.join(out) + '\n')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

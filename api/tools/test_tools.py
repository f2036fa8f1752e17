"""Tests of the interface-table tools: notation, oracle byte examples, lint."""

import os
import shutil
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import exports  # noqa: E402
import idl      # noqa: E402
import lint     # noqa: E402
import oracle   # noqa: E402
import stubrows  # noqa: E402
import stubtable  # noqa: E402


def words(*vals):
    return b''.join(struct.pack('>i', v) for v in vals)


class NotationTest(unittest.TestCase):
    CASES = [
        # (text, travel positions)
        ('handle, enum [2, 1]', 2),
        ('enum, [if 1=0: int, array(int, n=2)] [1, 3, 2]; frees 3 after encoding', 3),
        ('int, enum, [if 1>0 and 2=0: array(handle, n=1), array(enum, n=1)] [2, 3, 4, 1]', 4),
        ('[>=272005281: wtext | name], name, pointer(xdr_ZelSimprepdata)', 3),
        ('int, int, int, [>272005090: int, int], handle', 6),
        ('status, int, counted(cstr, n=2); free after encoding', 3),
        ("int 'status'", 1),
        ('xdr_ZelExtdataSlot, int, int, int, xdr_ZelExtdataOpaque(type=3, size=4)', 5),
        ('array2(double, 3), tagged+(wtext); x_op', 2),
        ('[<159515: wstr, wstr | wtext, wtext], int', 3),
        ('int, run(xdr_ZelSelection, n=1, style=xar1)', 2),
        ('handle, dynptrs(xdr_ZelCurvedata), array(int)', 3),
    ]

    def test_round_trip_and_positions(self):
        for text, n in self.CASES:
            with self.subTest(text=text):
                rec = idl.parse_record(text)
                self.assertEqual(idl.fmt_record(rec), text)
                self.assertEqual(idl.positions(rec['fields']), n)

    def test_refused(self):
        for text in ('handle,', 'widget', '[if 1 ~ 0: int]', 'int; frees later', 'array(int',
                     '[>=5 int]', 'handle enum'):
            with self.subTest(text=text):
                with self.assertRaises(idl.NotationError):
                    idl.parse_record(text)


class OracleExamples(unittest.TestCase):
    """Byte examples of records, and decode(encode(x)) == x."""

    ZERO = oracle.NEWEST
    EXAMPLES = [
        # (record, values, release, expected bytes)
        ('xdr_ZelModelitemRef', [None], ZERO, words(0)),
        ('xdr_ZelModelitemRef', [[0x1234, [2, 9, 77]]], ZERO, words(0x1234, 2, 9, 77)),
        ('int, int, int, [>272005090: int, int], handle', [1, 2, 3, 4, 5, 6], 272005090,
         words(1, 2, 3, 6)),
        ('int, int, int, [>272005090: int, int], handle', [1, 2, 3, 4, 5, 6], 272005091,
         words(1, 2, 3, 4, 5, 6)),
        ('handle, enum, [if 2=0: vector(double, 3)] [1, 3, 2]', [7, 1, [1.0, 2.0, 3.0]],
         ZERO, words(7, 1)),
        ('handle, enum, [if 2=0: vector(double, 3)] [1, 3, 2]', [7, 0, [1.0, 2.0, 3.0]],
         ZERO, words(7, 0) + struct.pack('>3d', 1.0, 2.0, 3.0)),
        ('xdr_ZelStatusIntArray', [-2, 2, [5, 6]], ZERO, words(-2)),
        ('xdr_ZelStatusIntArray', [0, 2, [5, 6]], ZERO, words(0, 2, 2, 5, 6)),
        # a count field above 125000 sends -1 and no element
        ('int, array(int, n=1)', [125001, [1]], ZERO, words(125001, -1)),
        ('array(handle)', [None], ZERO, words(-1)),
        # counted<cstr> with count 3: the int, the unsigned count, three strings
        ('int, counted(cstr, n=1)', [3, ['a', 'bc', '']], ZERO,
         words(3, 3, 2) + b'a\0\0\0' + words(3) + b'bc\0\0' + words(1) + b'\0\0\0\0'),
        ('int, counted(cstr, n=1)', [0, None], ZERO, words(0, 0)),
        # the rectangles' unsigned count travels before the int that holds it
        ('counted(handle, n=2), int', [[4, 5], 2], ZERO, words(2, 4, 5, 2)),
        # result of 1210: status, 2, 2, the unsigned 2 and the strings
        ('enum, int, again(2), counted(wstr, n=2)', [0, 2, None, ['x', 'y']], ZERO,
         words(0, 2, 2, 2, 2) + b'x\0\0\0' + words(2) + b'y\0\0\0'),
        # a name of 40 characters travels as 31 to a newer release
        ('wchar[32]', ['A' * 40], ZERO, words(32) + ('A' * 31).encode('utf-16-le') + b'\0\0'),
        ('xdr_VarArgList', [[0, [[0, None]] * 10]], ZERO, words(0) + words(0) * 10),
        # the table's spelling of the core's xdr_ZelIdPath is the same wire
        ('xdr_ZelIdpath', [2, [7, 8], 9], ZERO, words(2, 7, 8, 9)),
        # pointer slots of a dynamic array: the count twice, each slot's flag
        ('dynptrs(int)', [[5, None, 7]], ZERO, words(3, 3, 1, 5, 0, 1, 7)),
        ('dynptrs(int)', [None], ZERO, words(-1)),
        ('dynptrs(int)', [[]], ZERO, words(0)),
    ]

    def test_examples(self):
        for rec, vals, rel, want in self.EXAMPLES:
            with self.subTest(record=rec, values=vals, release=rel):
                got = oracle.encode(rec, vals, rel)
                self.assertEqual(got.hex(), want.hex())
                back, used = oracle.decode(rec, got, rel)
                self.assertEqual(used, len(got))
                self.assertEqual(oracle.encode(rec, back, rel), got)

    TABLE_EXAMPLES = [
        # (number, table, values, release, expected bytes) on the committed rows
        # 5: no message arguments: the two strings and a count of 0
        (5, 'A', ['m', 'k', [0, []]], ZERO,
         words(2) + 'm\0'.encode('utf-16-le') + words(1) + b'k\0\0\0' + words(0)),
        # 104 to an older release: the handle and one int; the receiver takes 1
        (104, 'A', [9, 4, 7], 209751, words(9, 4)),
        (104, 'A', [9, 4, 7], 209752, words(9, 4, 7)),
        # 105 to an older release: one int
        (105, 'A', [4, 9, 7], 209751, words(4)),
        # 542: the handle travels first although the status is declared first
        (542, 'B', [77, 0], ZERO, words(77, 0)),
        # 598: an empty argument row
        (598, 'A', [], ZERO, b''),
        # 3732: a null array sends -1
        (3732, 'B', [0, None], ZERO, words(0, -1)),
        # 3745: a visit sends handle, int, int, handle
        (3745, 'A', [1, 2, 3, 0], ZERO, words(1, 2, 3, 0)),
        # 136: names as wstring below 159515 and as wtext from it (same bytes today)
        (139, 'A', [1, 2, 'a', 'b', 'c'], 159514,
         words(1, 2) + b''.join(words(2, 2) + c + b'\0\0\0' for c in (b'a', b'b', b'c'))),
    ]

    # (number, table, values, release, expected length) on the committed rows
    TABLE_LENGTHS = [
        (544, 'B', [None, 3], ZERO, 8),
        (559, 'B', [2, None, None, None], ZERO, 4),
        (732, 'A', [1, 0, None], ZERO, 8),
        (1077, 'A', [1, ['p'], [1, 2, 3]], 209723, 4 + 4 + 2 * 16),  # paths in units
        (1077, 'A', [1, ['p'], [1, 2, 3]], 209724, 4 + 4 + 2 * 16 + 4 + 12),
        (1254, 'A', [0, [5]], ZERO, 4),
        (1332, 'A', [1, 2], 252002280, 4),
        (1332, 'A', [1, 2], 252002281, 8),
        (1837, 'B', [0, list(range(12))], ZERO, 16),
        (2099, 'A', [1, 0, None, None], ZERO, 16),
        (2213, 'A', [1, 2, None, None, 0], ZERO, 4 + 4 + 4 + 4 + 4),
        (2850, 'B', [0, 2, None], ZERO, 12),
        (3152, 'A', [1, None], ZERO, 8),
        (3152, 'A', [1, [2, 3, 4]], ZERO, 20),
        (3944, 'B', [0, [1, 2, 3, 4]], ZERO, 20),
        (3953, 'A', ['d', 'c', list(range(14))], ZERO, 8 + 8 + 56),
        (4238, 'B', [0, 1.5], ZERO, 12),
        (4585, 'A', [], ZERO, 0),
        (4734, 'B', [0, 4, [1, 2, 3, 4]], ZERO, 28),
        (4843, 'B', [0, 1, 2], ZERO, 12),
        (4946, 'A', [7], ZERO, 4),
        (5049, 'B', [0, 9], ZERO, 8),
        (5218, 'A', [1, 0, [1.0, 2.0, 3.0]], ZERO, 32),
        (5218, 'A', [1, 1, [1.0, 2.0, 3.0]], ZERO, 8),
        (5384, 'A', [1, []], ZERO, 8),
        (5420, 'A', [1, [1.0] * 6], ZERO, 52),
        (5421, 'A', [1, [1.0]], ZERO, 12),
        (5533, 'A', [1, 2, 3, 4, 5, 6], 272005090, 16),
        (5533, 'A', [1, 2, 3, 4, 5, 6], ZERO, 24),
        (5583, 'B', [0, [0.0] * 3, [0.0] * 6, [0.0] * 9, [0.0] * 3], ZERO, 172),
        (5698, 'B', [0, 1, 2.0, 3.0], ZERO, 24),
        (5721, 'B', [0, None, None, 0], ZERO, 8),
        (5723, 'B', [0, [0.0] * 6], ZERO, 52),
        (5757, 'B', [0, 1, [0.0] * 3, 2, [0.0] * 3], ZERO, 60),
        (5787, 'B', [0, [1, 2, 3], [4, 5, 6]], ZERO, 28),
        (5965, 'A', [1, 2, 3, 4, 5, 6, 7, 8, 9], ZERO, 36),
    ]

    def test_table_lengths(self):
        rows = self.rows()
        for n, d, vals, rel, want in self.TABLE_LENGTHS:
            with self.subTest(number=n, table=d, release=rel):
                rec = rows[n][d]
                data = oracle.encode(rec, vals, rel)
                self.assertEqual(len(data), want)
                self.assertEqual(oracle.decode(rec, data, rel)[1], want)

    TABLE_BYTES = [
        # the count, the status, and three arrays each led by the count again
        (564, 'B', [3, 0, [1, 2, 3], [4, 5, 6], [7, 8, 9]], ZERO,
         words(3, 0, 3, 1, 2, 3, 3, 4, 5, 6, 3, 7, 8, 9)),
        (564, 'B', [3, 2, [1, 2, 3], [4, 5, 6], [7, 8, 9]], ZERO, words(3, 2)),
        # the array travels even when the count field is 0
        (776, 'A', [1, 0, None], ZERO, words(1, 0, -1)),
        (1254, 'A', [3, [7, 8, 9]], ZERO, words(3, 3, 7, 8, 9)),
        (3893, 'A', ['d', 'b', 2, ['x', 'y']], ZERO,
         words(2) + b'd\0\0\0' + words(2) + b'b\0\0\0' + words(2, 2)
         + words(2) + b'x\0\0\0' + words(2) + b'y\0\0\0'),
        (4187, 'A', ['d', 'a', [[1, 2, 3, 4], [5, 6, 7, 8]], 2], ZERO,
         words(2) + b'd\0\0\0' + words(2) + b'a\0\0\0' + words(2, 1, 2, 3, 4, 5, 6, 7, 8, 2)),
        (4146, 'A', ['d', 'a', 1, [[1, 2]], [[3, 4]]], ZERO,
         words(2) + b'd\0\0\0' + words(2) + b'a\0\0\0' + words(1, 1, 1, 2, 1, 3, 4)),
    ]

    def test_table_bytes(self):
        rows = self.rows()
        for n, d, vals, rel, want in self.TABLE_BYTES:
            with self.subTest(number=n, table=d, release=rel):
                self.assertEqual(oracle.encode(rows[n][d], vals, rel).hex(), want.hex())

    @staticmethod
    def rows():
        rows = {}
        for fn in os.listdir(lint.IDL_DIR):
            if lint.is_record_table(fn):
                with open(os.path.join(lint.IDL_DIR, fn), encoding='utf-8') as fh:
                    for ln in fh:
                        if ln[0].isdigit():
                            c = ln.rstrip('\n').split('\t')
                            for d, cell in (('A', c[2]), ('B', c[3])):
                                if not cell.startswith('see '):
                                    rows.setdefault(int(c[0]), {})[d] = cell
        return rows

    def test_table_rows(self):
        rows = self.rows()
        for n, d, vals, rel, want in self.TABLE_EXAMPLES:
            with self.subTest(number=n, table=d, release=rel):
                rec = rows[n][d]
                got = oracle.encode(rec, vals, rel)
                self.assertEqual(got.hex(), want.hex())
                back, used = oracle.decode(rec, got, rel)
                self.assertEqual(used, len(got))

    def test_old_wide_buffer_takes_sixteen_bytes_a_character(self):
        data = oracle.encode('wchar[80]', ['ab'], 252002190)
        self.assertEqual(len(data), 80 * 16)
        self.assertEqual(data[:16], words(ord('a'), ord('b'), 0, 0))
        self.assertEqual(oracle.decode('wchar[80]', data, 252002190)[0], ['ab'])

    def test_message_text_width_by_release(self):
        # older clients get 81 characters in the fixed form, newer 128
        old = oracle.encode('xdr_ZelStatusMessageText', [0, 'm'], 242000499)
        new = oracle.encode('xdr_ZelStatusMessageText', [0, 'm'], 242000500)
        self.assertEqual(len(old), 4 + 81 * 16)
        self.assertEqual(len(new), 4 + 128 * 16)
        self.assertEqual(oracle.decode('xdr_ZelStatusMessageText', new, 242000500)[0], [0, 'm'])

    def test_wide_text_forms(self):
        wide = oracle.encode('wstr', ['h\u00e9'], 282006391)
        self.assertEqual(wide, words(3) + 'h\u00e9\0'.encode('utf-16-le') + b'\0\0')
        chunks = oracle.encode('wstr', ['h\u00e9'], 282006390)
        self.assertEqual(chunks, words(3, 4) + 'h\u00e9\0'.encode('utf-8'))
        long_text = 'x' * 170
        for rel in (282006390, 282006391):
            data = oracle.encode('wstr', [long_text], rel)
            self.assertEqual(oracle.decode('wstr', data, rel)[0], [long_text])

    def test_named_record_takes_its_values_as_a_list(self):
        # a one-field record inside another: the text travels whole, and a
        # bare text where the record's list belongs is refused, not cut to
        # its first character
        rel = 282006281
        data = oracle.encode('handle, xdr_ZelPathArg', [3, ['Mill']], rel)
        self.assertEqual(data, words(3, 5) + 'Mill\0'.encode('utf-16-le') + b'\0\0')
        self.assertEqual(oracle.decode('handle, xdr_ZelPathArg', data, rel)[0], [3, ['Mill']])
        for vals in ([3, 'Mill'], [3, b'Mill']):
            with self.subTest(values=vals):
                with self.assertRaises(oracle.WireError):
                    oracle.encode('handle, xdr_ZelPathArg', vals, rel)

    def test_every_table_row_decodes_what_it_encodes(self):
        packed, failed = 0, []
        for fn in sorted(os.listdir(lint.IDL_DIR)):
            if not lint.is_record_table(fn):
                continue
            with open(os.path.join(lint.IDL_DIR, fn), encoding='utf-8') as fh:
                cells = [c for ln in fh if ln[0].isdigit() for c in ln.split('\t')[2:4]]
            for cell in cells:
                if cell.startswith(('see ', 'hand:')):
                    continue
                rec = idl.parse_record(cell)
                for rel in (oracle.NEWEST, 200000000):
                    try:
                        data = oracle.encode(rec, lint.sample(rec, rel), rel)
                    except oracle.Unsupported:
                        continue
                    back, used = oracle.decode(rec, data, rel)
                    if used != len(data) or oracle.encode(rec, back, rel) != data:
                        failed.append((fn, cell, rel))
                    packed += 1
        self.assertEqual(failed, [])
        self.assertGreater(packed, 20000)

    def test_refusals(self):
        with self.assertRaises(oracle.WireError):
            oracle.encode('xarray(int, max=2)', [[1, 2, 3]])
        with self.assertRaises(oracle.WireError):
            oracle.decode('xarray(int, max=2)', words(3, 1, 2, 3))
        with self.assertRaises(oracle.WireError):
            oracle.decode('int, int', words(1))
        with self.assertRaises(oracle.WireError):
            oracle.decode('dynptrs(int)', words(2, 1, 1, 5))
        with self.assertRaises(oracle.Unsupported):
            oracle.encode('xdr_ZelNotDescribedAnywhere', [None])


class LintTest(unittest.TestCase):
    """The lint passes the committed table and catches injected faults."""

    @classmethod
    def setUpClass(cls):
        cls.clean = lint.Lint(lint.IDL_DIR)
        cls.clean.run()

    def test_committed_table_is_clean(self):
        self.assertEqual(self.clean.errors, [])

    def faulty(self, fn, old, new, files=()):
        files = set(files) | {fn}
        tmp = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, tmp)
        # the faulty file and the small tables; the other record files stay out
        for name in os.listdir(lint.IDL_DIR):
            if not lint.is_record_table(name) or name in files:
                shutil.copy(os.path.join(lint.IDL_DIR, name), tmp)
        path = os.path.join(tmp, fn)
        text = ''
        if os.path.exists(path):
            with open(path, encoding='utf-8') as fh:
                text = fh.read()
        self.assertIn(old, text)
        with open(path, 'w', encoding='utf-8') as fh:
            fh.write(text.replace(old, new, 1))
        lt = lint.Lint(tmp)
        lt.run()
        return '\n'.join(lt.errors)

    FAULTS = [
        # (file, text, replacement, expected error fragment)
        ('gen1-0542-0723.idl', '\thandle, enum [2, 1]\t', '\thandle, enum [1, 1]\t', 'permutation'),
        ('gen1-0542-0723.idl', '\thandle, enum [2, 1]\t', '\thandle,  enum [2, 1]\t', 'canonical'),
        ('gen1-0542-0723.idl', '\thandle, enum [2, 1]\t', '\thandle, widget\t', 'unknown word'),
        ('gen1-0542-0723.idl', '542\tZelAxisInit', '543\tZelAxisInit', 'out of order'),
        ('gen2-3008-3787.idl', '3731\t', '3730\t', 'out of order'),
        ('older-0200-0399.idl', 'hand:xdr_msg_find_out', 'hand:xdr_msg_lost_out',
         'hand:xdr_msg_lost_out is not declared by the marshalling core'),
        ('gen2-3008-3787.idl', 'array(handle); free after encoding\t',
         'array(handle); x_op; free after encoding\t', 'x_op'),
        ('entries.idl', '1\t542\tZelAxisInit\n', '', 'group 1 holds 1437'),
        ('entries.idl', '5\t-\tZelObsoleteEntry4\n', '', 'no obsolete entry ZelObsoleteEntry4'),
        ('entries.idl', '5\t-\tZelObsoleteEntry1\n5\t-\tZelObsoleteEntry2\n',
         '5\t-\tZelObsoleteEntry2\n5\t-\tZelObsoleteEntry1\n', 'expected after'),
        ('entries.idl', '1\t-\tZelCurvedataFree', '1\t-\tZelCurveDataFree', 'has no function number'),
        ('single-handle.idl', 'A\t25\n', '', '1168 A rows'),
        ('shared.idl', 'xdr_ZelStatusInt\tenum, int', 'xdr_ZelStatusInt\tint, enum', 'oracle holds'),
        ('gen1-0542-0723.idl', 'enum, [if 1=0:', 'enum, [if 2=0:', 'condition on position 2'),
        ('gen1-0542-0723.idl', '\tsee gen1-0594-1331\t', '\tsee gen1-0594-1332\t', 'no such table'),
    ]

    def test_faults_found(self):
        for fn, old, new, frag in self.FAULTS:
            with self.subTest(file=fn, fault=new):
                self.assertIn(frag, self.faulty(fn, old, new))

    # The newer family's one condition (5218) and one release gate (5533).
    MARK_TABLES = ['gen2-5090-5584.idl', 'gen2-5207-5568.idl', 'gen2-5613-6111.idl']
    MARK_FAULTS = [
        ('gen2-5613-6111.idl', '\thandle, enum, enum, enum, enum, enum, enum, enum, uint\t',
         '\thandle, enum, [if 2=0: enum], enum, enum, enum, enum, enum, uint\t',
         'gen2 rows [5218, 5965] with a condition; expected [5218]'),
        ('gen2-5613-6111.idl', '\thandle, enum, enum, enum, enum, enum, enum, enum, uint\t',
         '\thandle, [<272005090: enum], enum, enum, enum, enum, enum, enum, uint\t',
         'gen2 rows [5533, 5965] with a gate; expected [5533]'),
        ('gen2-5090-5584.idl', 'int, int, int, [>272005090: int, int], handle\t',
         'int, int, int, int, int, handle\t', 'gen2 rows [] with a gate; expected [5533]'),
    ]

    def test_mark_faults_found(self):
        clean = self.faulty(self.MARK_TABLES[0], '\t', '\t', self.MARK_TABLES)
        self.assertNotIn('with a condition', clean)
        self.assertNotIn('with a gate', clean)
        for fn, old, new, frag in self.MARK_FAULTS:
            with self.subTest(file=fn, fault=new):
                self.assertIn(frag, self.faulty(fn, old, new, self.MARK_TABLES))

    NAME_FAULTS = [
        # (file, text, replacement, other files, expected error fragment)
        ('names.idl', '596\tZelMdlNameGet\n', '596\tZelMdlNameGot\n', ['gen1-0594-1331.idl'],
         "row name {'ZelMdlNameGet'}"),
        ('spellings.idl', '2800\tZelVktMarkAsOutOfDate', '2800\tZelVKTMarkAsOutOfDate', [],
         'does not hold'),
        ('stubs.idl', '', '596\tZelMdlNameGot\tk\tp\n', [], 'name table'),
        ('stubs.idl', '', '596\tZelMdlNameGet\tk\tp\n596\tZelMdlNameGet\tk\tp\n', [],
         'twice'),
        ('callbacks.idl', '1\tuser_callback\tnone\tnone', '1\tuser_callback\tnone\tbogus', [],
         'unknown word'),
        ('callbacks.idl', '304\tcall_ZelModelRenamePostAll', '305\tcall_ZelModelRenamePostAll', [],
         '1 to 304'),
        ('callbacks.idl', '\tC: a1, a2, data -> r1\n', '\tC: a1, a2, data => r1\n', [],
         'service not understood'),
        ('callbacks.idl', '90\tzel_call_select_filter_func\thandle\tenum\tC: a1, data -> r1\n', '', [],
         '297 service rows'),
        ('callbacks.idl', '88\tdummy\tnone\tnone\tnone', '88\tdummy\tnone\tnone\tP: -> none', [],
         '299 service rows'),
        ('shared.idl', 'B\t27\t543, 546', 'B\t27\t542, 546', ['gen1-0542-0723.idl'], 'names B 542'),
    ]

    def test_name_faults_found(self):
        for fn, old, new, files, frag in self.NAME_FAULTS:
            with self.subTest(file=fn, fault=new):
                self.assertIn(frag, self.faulty(fn, old, new, files))

    STUB_FAULTS = [
        # (stub table text, replacement, expected error fragment)
        ('1643\tZelCurvesCollect\tarr:int/2', '1643\tZelCurvesCollect\tarr:widget/2',
         'unknown element kind'),
        ('io handle, out? arr:handle/7, out? int\t!5\t5,6,7',
         'io handle, out? arr:handle/7, out? int\t!5\t4,6,7', 'output 4 is an input'),
        ('io handle, out? arr:handle/7, out? int\t!5\t5,6,7',
         'io handle, out? arr:handle/7, out? int\t!9\t5,6,7', 'check of parameter 9'),
        ('1643\tZelCurvesCollect\t', '1643\tZelCurvesCollected\t', 'name table'),
        ('1645\tZelSurfacesCollect\t', '1643\tZelSurfacesCollect\t', 'stub also in'),
        ('1524\tZelClcmdElemNumberGet\thandle, out int\t-\t2\tfail:-1\n', '', '100 rows'),
        ('\tfail:-1', '\tfial:-1', 'unknown note'),
        ('order:1,4,2,3,5', 'order:1,4,2,3,6', 'does not name sent'),
        ('1623\tZelCollectionAlloc\tout handle\t-\t1', '1623\tZelCollectionAlloc\tclr handle\t-\t-',
         'for 1 sent parameters'),
        ('1627\tZelCollectionInstrVisit\thandle, fn, fn, data0',
         '1627\tZelCollectionInstrVisit\thandle, fn, keep, data0', 'keep without a fn*'),
        ('1641\tZelCrvcollectionInstrRegen\thandle, out arr:handle/3, out int\t-\t2,3',
         '1641\tZelCrvcollectionInstrRegen\thandle, out arr:handle/3, int\t-\t2', 'result record of 3'),
        ('1629\tZelCollectioninstrFree\tclr handle\t-\t-\t-',
         '1629\tZelCollectioninstrFree\tclr handle\t-\t-\tsee below', 'no stub'),
        # a parameter too many for the argument record
        ('1630\tZelCollectioninstrRefAdd\thandle, handle\t', '1630\tZelCollectioninstrRefAdd\thandle, handle, int\t',
         'argument record of 2 members for 3'),
        # a double output where the reply carries a word
        ('1633\tZelCollectioninstrTypeGet\thandle, out int', '1633\tZelCollectioninstrTypeGet\thandle, out double',
         '1 double outputs'),
        # a check of the application data, which never travels
        ('1627\tZelCollectionInstrVisit\thandle, fn, fn, data0\t-', '1627\tZelCollectionInstrVisit\thandle, fn, fn, data0\t!4',
         'does not travel'),
    ]

    def test_stub_row_faults_found(self):
        self.assertIn('stub rows: 6394 in 91 tables', '\n'.join(self.clean.notes))
        for old, new, frag in self.STUB_FAULTS:
            with self.subTest(fault=new):
                self.assertIn(frag, self.faulty('stubs-1063-1855.idl', old, new,
                                                ['gen1-1623-1810.idl']))

    def test_rows_that_derive_no_record_found(self):
        # a block of no record type above the record tables' last function
        self.assertIn('no record derived', self.faulty(
            'stubs-6145-6661.idl', 'ZelStrnobjectrefPathGet\thandle, out blk108',
            'ZelStrnobjectrefPathGet\thandle, out blk100'))

    def test_stub_lists_matched(self):
        # a blocking call dropped, a joint check made single, an optional output made required
        for table, old, new, frag in (
                ('stubs-2155-2501.idl', 'arr:int/5, int, out item\t-\t6\tblock',
                 'arr:int/5, int, out item\t-\t6\t-', 'blocking calls'),
                ('stubs-2864-3041.idl', 'ref:blk32, out? blk32\t!1&2', 'ref:blk32, out? blk32\t!1 !2',
                 'joint checks in rows [2906]'),
                ('stubs-2864-3041.idl', 'handle, out? handle\t-\t2', 'handle, out handle\t!2\t2',
                 'optional outputs')):
            with self.subTest(fault=new):
                self.assertIn(frag, self.faulty(table, old, new, ['gen1-2103-2346.idl', 'gen1-2900-3043.idl']))
        # the exact-frame tables: an array free dropped, an event action taking a
        # plain word, a block sent without its presence flag
        for table, old, new, frag in (
                ('stubs-3877-5981.idl', 'ZelVariantrefZelarrayFree\tarr:handle\t-\t-\tfree:-1',
                 'ZelVariantrefZelarrayFree\tarr:handle\t-\t-\t-', 'array frees in rows [5118, 5123, 5128, 5133, 5480'),
                ('stubs-3886-5710.idl', '5525\tZelUIDrawingareaResizeActionSet\tcdyn, cdyn, fn,',
                 '5525\tZelUIDrawingareaResizeActionSet\tcdyn, cdyn, int,', 'callbacks in rows'),
                ('stubs-3875-5979.idl', 'ZelStrnmaterialorientdataRotationSet\thandle, opt:pt3',
                 'ZelStrnmaterialorientdataRotationSet\thandle, pt3', 'presence flags in rows []')):
            with self.subTest(fault=new):
                self.assertIn(frag, self.faulty(table, old, new))

    def test_newest_inventory_matched(self):
        # a blocking call dropped, the plot-driver context lost, a record by
        # value sent by pointer, an optional output made required
        for table, old, new, frag in (
                ('stubs-7110-7169.idl', 'arr:w32, wdyn, wdyn, out w260\t!7\t7\tblock',
                 'arr:w32, wdyn, wdyn, out w260\t!7\t7\t-', 'blocking calls in rows [7133, 7202, 7203]'),
                ('stubs-6752-6800.idl', 'wdyn, handle\t-\t-\tplot:2', 'wdyn, handle\t-\t-\t-',
                 'plot-driver context in rows []'),
                ('stubs-6801-6860.idl', 'ZelTKUICopyArea\tcdyn, cdyn, val:rec:TKUIRect, val:rec:TKUIPoint',
                 'ZelTKUICopyArea\tcdyn, cdyn, ref:rec:TKUIRect, ref:rec:TKUIPoint', None),
                ('stubs-2800-6751.idl', 'out double, out? double, out int, out dbl6\t!8 !10 !11',
                 'out double, out double, out int, out dbl6\t!8 !9 !10 !11', 'optional outputs')):
            with self.subTest(fault=new):
                found = self.faulty(table, old, new)
                self.assertIn(frag or 'records by value', found)

    def test_exact_inventory_matched(self):
        notes = '\n'.join(self.clean.notes)
        self.assertIn('exact-frame stubs: 2749 rows, 74 functions registered, 525 with derived records', notes)
        # a row lost, a hand-written stub's mark lost, a blocking call dropped,
        # a callback taken as a word, a message file not registered, an
        # optional output made required, a joint check split in three
        for table, old, new, frag in (
                ('stubs-5798-6653.idl', '5621\tZelRunmodeGet\tout int\t!1\t1\t-\n', '',
                 '2748 rows of 3875 to 6699'),
                ('stubs-5798-6653.idl', '\tout int\t!1\t1\tsee below', '\tout int\t!1\t1\t-',
                 '5977 is written by hand'),
                ('stubs-5443-6623.idl', 'faminst, int, out int\t!1 !3\t3\tblock', 'faminst, int, out int\t!1 !3\t3\t-',
                 'blocking call: 7 rows'),
                ('stubs-3886-5710.idl', '5525\tZelUIDrawingareaResizeActionSet\tcdyn, cdyn, fn,',
                 '5525\tZelUIDrawingareaResizeActionSet\tcdyn, cdyn, int,', '73 functions registered'),
                ('stubs-6616-6620.idl', 'cdyn, wdyn\t-\t-\tmsgfile:8', 'cdyn, wdyn\t-\t-\t-',
                 'message file registered first: 0 rows'),
                ('stubs-5798-6653.idl', 'int, out? int\t-\t2', 'int, out int\t!2\t2', 'optional outputs: 58 rows'),
                ('stubs-5968-6563.idl', 'out? arr:int\t!2&3&4', 'out? arr:int\t!2 !3 !4',
                 'one of several outputs: 2 rows')):
            with self.subTest(fault=new):
                self.assertIn(frag, self.faulty(table, old, new))

    def test_stub_parameters_stand_on_members(self):
        # a wide text where the record sends a narrow one; a double where it returns a word
        for old, new, frag in (
                ('2867\tZelUITableHide\tcdyn, cdyn', '2867\tZelUITableHide\twdyn, cdyn',
                 'argument member 1 is cstr, the row gives wdyn'),
                ('2869\tZelUITableIsEnabled\tcdyn, cdyn, out int', '2869\tZelUITableIsEnabled\tcdyn, cdyn, out double',
                 'result member 1 is word, the row gives out double')):
            with self.subTest(fault=new):
                self.assertIn(frag, self.faulty('stubs-2864-3041.idl', old, new, ['gen1-2726-2899.idl']))
        # the object areas' table: outputs swapped against a record whose status
        # comes first in its layout, a word where an item is sent, and a status
        # placed after outputs that no longer line up
        for old, new, frag in (
                ('1041\tZelSldfeatElemDepthGet\thandle, int, out int, out handle, out double',
                 '1041\tZelSldfeatElemDepthGet\thandle, int, out int, out double, out handle',
                 'result member 2 is word, the row gives out double'),
                ('670\tZelModelitemNameSet\titem, w32', '670\tZelModelitemNameSet\tint, w32',
                 'argument member 1 is item, the row gives int'),
                ('866\tZelSingleAnimationInit\thandle, handle, out handle',
                 '866\tZelSingleAnimationInit\thandle, handle, out double', 'the row gives out double')):
            with self.subTest(fault=new):
                self.assertIn(frag, self.faulty('stubs-0200-5721.idl', old, new,
                                                ['gen1-0542-0723.idl', 'gen1-0724-0903.idl', 'gen1-0904-1064.idl']))

    def test_joint_and_late_checks(self):
        cols = ['2998', 'ZelPopupmenuCascadebuttonAdd', 'int, int, c32, wdyn, wdyn, fn, data0, out int',
                '!3 late!8', '8', '-']
        self.assertIn('"N3:-2 n8:-2"', stubtable.row_line(stubrows.StubRow('t', 1, cols)))
        both = stubrows.StubRow('t', 1, ['2904', 'ZelGraphicsColorModify', 'ref:blk32, out? blk32', '!1&2', '2', '-'])
        self.assertIn('"B1:2:-2"', stubtable.row_line(both))
        bad = stubrows.StubRow('t', 1, ['2904', 'ZelGraphicsColorModify', 'ref:blk32, out? blk32', '!1&3', '2', '-'])
        self.assertEqual(bad.problems, ['joint check of parameter 3 of 2'])
        # refused only when all three outputs are null
        lists = 'handle, out? arr:int, out? arr:int, out? arr:int'
        three = stubrows.StubRow('t', 1, ['6406', 'ZelSolidFailedfeaturesList', lists, '!2&3&4', '2,3,4', '-'])
        self.assertIn('"B2:3&4:-2"', stubtable.row_line(three))
        bad = stubrows.StubRow('t', 1, ['6406', 'ZelSolidFailedfeaturesList', lists, '!2&3&5', '2,3,4', '-'])
        self.assertEqual(bad.problems, ['joint check of parameter 5 of 4'])

    def test_texts_held_by_pointer_members(self):
        # an optional text copied into the call's buffer: a wide input only
        self.assertEqual(stubtable.arg_code(stubrows.argument('w81^')), 'iQ-81')
        self.assertEqual(stubtable.arg_code(stubrows.argument('dataw')), 'iV-4')
        for bad in ('out w81^', 'c32^'):
            with self.subTest(kind=bad):
                with self.assertRaises(stubrows.RowError):
                    stubrows.argument(bad)

    def test_second_description_must_pack_alike(self):
        # 746 is described by an older and by a generated table
        with open(os.path.join(lint.IDL_DIR, 'gen1-0724-0903.idl'), encoding='utf-8') as fh:
            line = next(ln for ln in fh if ln.startswith('746\t')).rstrip('\n')
        cols = line.split('\t')
        self.assertIn('same bytes', '\n'.join(self.clean.notes))
        bad = '\t'.join(cols[:3] + [cols[3] + ', int'] + cols[4:])
        self.assertIn('number 746 B', self.faulty('gen1-0724-0903.idl', line, bad, ['older-0400-0995.idl']))


class DerivedRecordsTest(unittest.TestCase):
    """Records of the newest functions come from their stub rows: what each
    kind puts in the record and the routine that sends it."""

    CASES = [
        # (row: arguments, checks, outputs, notes; argument record; result record)
        ('cdyn, cdyn, out int, out arr:cdyn/3\t!3 !4\t3,4\t-', 'cstr, cstr',
         'status, int, counted(cstr, n=2); free after encoding'),
        ('cdyn, cdyn, int, arr:wdyn/3\t-\t-\t-', 'cstr, cstr, int, counted(wstr, n=3)', 'status'),
        # the count field may follow the array: the counted form sends its own first
        ('handle, arr:handle/3, int\t-\t-\t-', 'handle, counted(handle, n=3), int', 'status'),
        ('handle, out w32\t!2\t2\t-', 'handle', 'status, wtext[32]'),
        ('handle, w260, c81, double\t!2\t-\t-', 'handle, wtext[260], charbuf[81], double', 'status'),
        ('ref:item, out handle\t!2\t2\t-', 'pointer(item)', 'status, handle'),
        ('handle, out blk108, out pt3\t!2\t2,3\t-', 'handle', 'status, compath, pnt3'),
        ('out handle\t!1\t1\t-', 'none', 'status, handle'),
        ('arr:handle\t-\t-\tfree:-1', 'array(handle)', 'status'),
        ('item, fn, fn, data0\t!1\t-\t-', 'item, int, int, handle', 'status'),
        ('handle, int, item\t-\t-\torder:3,1,2', 'item, handle, int', 'status'),
        ('handle, out wdyn\t-\t2\tproc', 'handle', 'wstr; free after encoding'),
        ('handle, out cnt:int\t!2\t2\t-', 'handle', 'status, counted(int); free after encoding'),
        ('handle, out arr2:double/2\t!2\t2\t-', 'handle', 'status, array2(double, 2); free after encoding'),
        ('w32, snapcon, texprops\t-\t-\t-', 'wtext[32], xdr_ZelSnapshotConstraint, xdr_ZelTextureProperties',
         'status'),
        ('handle, dynptrs:curve, arr:int\t-\t-\t-', 'handle, dynptrs(xdr_ZelCurvedata), array(int)', 'status'),
    ]

    def test_kinds_give_records(self):
        for cells, a, b in self.CASES:
            with self.subTest(row=cells):
                row = stubrows.StubRow('t', 1, ('7000\tZelX\t' + cells).split('\t'))
                self.assertEqual(stubrows.record_cells(row), (a, b))
                idl.parse_record(a)
                idl.parse_record(b)

    def test_record_counted_array_is_an_output(self):
        # its count is a word of the result record the caller is not given
        with self.assertRaises(stubrows.RowError):
            stubrows.StubRow('t', 1, '7000\tZelX\thandle, cnt:int\t-\t-\t-'.split('\t'))

    def test_rows_without_a_record_type_refused(self):
        # a record's bytes travel through its type's routine, which no row names;
        # an array counted by a parameter that does not travel
        for cells in ('handle, blk68\t-\t-\t-', 'handle, out w*\t-\t2\t-',
                      'handle, w81^\t-\t-\t-', 'arr:int/2, out int\t-\t2\t-'):
            with self.subTest(row=cells):
                row = stubrows.StubRow('t', 1, ('7000\tZelX\t' + cells).split('\t'))
                with self.assertRaises(stubrows.RowError):
                    stubrows.record_cells(row)

    def test_rows_with_records_derive_the_same_bytes(self):
        # every reviewed row whose function the newer family's tables describe
        # (the conventions the newest functions keep): the records its kinds
        # give pack the table's values to the table's bytes
        sys.path.insert(0, os.path.join(HERE, '..', 'xdr', 'tests'))
        import xdrcheck_cases
        tables = {}
        for name in sorted(os.listdir(lint.IDL_DIR)):
            if name.startswith('gen2-'):
                with open(os.path.join(lint.IDL_DIR, name), encoding='utf-8') as fh:
                    for ln in fh:
                        if ln[:1].isdigit():
                            cols = ln.rstrip('\n').split('\t')
                            tables.setdefault(int(cols[0]), cols[2:4])
        agreed, differ = 0, []
        for name in sorted(os.listdir(lint.IDL_DIR)):
            if not stubrows.ROW_RE.match(name):
                continue
            for row in stubrows.parse_table(os.path.join(lint.IDL_DIR, name), name)[0]:
                # rows told in full send an array the record does not hold
                if row.number not in tables or row.number in stubtable.TOLD_BY_ROW:
                    continue
                try:
                    mine = stubrows.record_cells(row)
                except stubrows.RowError:
                    continue
                for theirs, derived in zip(tables[row.number], mine):
                    if theirs.startswith('see '):
                        continue
                    try:
                        vals = xdrcheck_cases.record_values(oracle.record_fields(theirs), oracle.NEWEST, 0)
                        want = oracle.encode(theirs, vals)
                    except (oracle.Unsupported, oracle.WireError, AttributeError):
                        continue
                    try:
                        got = oracle.encode(derived, vals)
                    except (oracle.Unsupported, oracle.WireError, AttributeError, TypeError):
                        got = None
                    if got == want:
                        agreed += 1
                    else:
                        differ.append((row.number, theirs, derived))
        self.assertEqual(differ, [])
        self.assertGreater(agreed, 0)

    def test_oracle_packs_a_newest_function_from_its_row(self):
        a, b = oracle.function_records(6388)
        self.assertEqual((a, b), ('cstr, cstr', 'status, int, counted(cstr, n=2); free after encoding'))
        self.assertEqual(oracle.encode(b, [0, 1, ['ab']]),
                         words(0, 1, 1, 3) + b'ab\0\0')
        self.assertEqual(oracle.encode(oracle.function_records(6498)[0], [None]), words(0))
        with self.assertRaises(KeyError):
            oracle.function_records(7600)

    def test_generator_emits_the_derived_records(self):
        import generate
        gen = generate.Generator(generate.CoreRoutines(os.path.join(HERE, '..')))
        generate.collect(gen, lint.IDL_DIR, [(542, 600)])
        derived = {r.routine: r for r in gen.records if r.where.startswith(generate.DERIVED_PREFIX)}
        self.assertIn('xdr_ZelUITableSelectedrownamesGet_out', derived)
        self.assertIn('xdr_ZelStrnobjectrefPathSet_in', derived)
        # whatever the ranges; one-field records reach the tables as their field routines
        rows, _ = stubrows.derived_rows(lint.IDL_DIR, set())
        self.assertEqual({n for n, _, _, _ in gen.rows if n > stubrows.LAST_RECORDED},
                         {r[1] for r in rows})


class ExportsTest(unittest.TestCase):
    """The check of the built libraries' names against the entry lists."""
    IDL = os.path.normpath(os.path.join(HERE, '..', 'idl'))
    BASE = {cols[2] for cols in exports.table(os.path.join(IDL, 'entries.idl'))} | \
        set(exports.MARKERS) | set(exports.LOCAL)

    def faults(self, c_names, cpp_names=frozenset(), public=None):
        return '\n'.join(exports.check(self.IDL, set(c_names), set(cpp_names), public)[0])

    def test_faults_found(self):
        cases = [
            # (C names, C++ names, expected fault; None: none)
            (self.BASE, {'ZelAxisInit_clnt'}, None),
            (self.BASE | {'ZelFeatrefDelete'}, set(), 'ZelFeatrefDelete is exported but is no listed'),
            (self.BASE - {'ZelAxisInit'}, {'ZelAxisInit_clnt'}, 'ZelAxisInit has a stub but no entry'),
            (self.BASE - {'ZelAxisInit'}, {'ZelAxisInit'}, 'ZelAxisInit is defined without C linkage'),
            (self.BASE - {'ZelObsoleteEntry3'}, set(), 'ZelObsoleteEntry3 is not defined'),
            (self.BASE - {'dont_ever_call_me_l01_000'}, set(), 'dont_ever_call_me_l01_000 is not defined'),
            (self.BASE - {'zel_async_session_check'}, set(), 'zel_async_session_check is not defined'),
            # a row's entry is missing even where its stub is missing too
            (self.BASE - {'ZelUIBeep'}, set(), 'ZelUIBeep has a stub row but no entry'),
            (self.BASE - {'ZelMessageClear'}, set(), 'ZelMessageClear has a stub row but no entry'),
            # a listed entry of no row nor stub (a session entry) missing
            (self.BASE - {'zel_term'}, set(), 'zel_term is not defined'),
        ]
        # an entry defined that the public headers leave out
        declared = self.BASE - {'ZelMessageClear'}
        self.assertEqual(self.faults(self.BASE, public=self.BASE), '')
        self.assertIn('ZelMessageClear is defined but no public header declares it',
                      self.faults(self.BASE, public=declared))
        for c_names, cpp_names, want in cases:
            with self.subTest(want=want):
                got = self.faults(c_names, cpp_names)
                if want is None:
                    self.assertEqual(got, '')
                else:
                    self.assertIn(want, got)


if __name__ == '__main__':
    unittest.main()

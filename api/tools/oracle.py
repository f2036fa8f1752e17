#!/usr/bin/env python3
"""XDR oracle of the interface table: record + values + release -> bytes, and back.

Written from the wire descriptions alone; it shares nothing with the C++
field routines.  Values of a record are a list indexed by travel position
(fields inside conditions and gates included); nested records are lists,
arrays are lists (None for a null pointer), strings are str (None for null).

    oracle.py RECORD VALUES_JSON [--release N]     prints the bytes in hex
    oracle.py --function N A|B VALUES_JSON         the same with function N's record
"""

import json
import os
import struct
import sys

import idl

NEWEST = 332013180          # releases of the current scheme are above every gate
INT_WORDS = {'int', 'enum', 'status', 'bool', 'short', 'char', 'long'}
UINT_WORDS = {'uint', 'ushort', 'uchar', 'ulong', 'handle'}
DYN_LIMIT = 125000


class Unsupported(Exception):
    """The record names a routine whose wire form the oracle does not hold."""


class WireError(Exception):
    """Bytes or values that the routine would refuse."""


def _pad(b):
    return b + b'\0' * (-len(b) % 4)


# Shared routines of the generated family, by their fields (canonical notation).
SHARED = {}


def define(name, text):
    SHARED[name] = idl.parse_record(text)


class Stream:
    def __init__(self, release, data=b''):
        self.release = release
        self.out = bytearray()
        self.data = data
        self.pos = 0

    # -- raw words
    def put(self, fmt, v):
        try:
            self.out += struct.pack(fmt, v)
        except struct.error as e:
            raise WireError(str(e))

    def get(self, fmt):
        n = struct.calcsize(fmt)
        if self.pos + n > len(self.data):
            raise WireError('short stream')
        v = struct.unpack_from(fmt, self.data, self.pos)[0]
        self.pos += n
        return v

    def opaque_out(self, b):
        self.out += _pad(b)

    def opaque_in(self, n):
        if n < 0 or self.pos + n > len(self.data):
            raise WireError('short stream')
        b = bytes(self.data[self.pos:self.pos + n])
        self.pos += n + (-n % 4)
        return b


def _wide_units(s):
    return s.encode('utf-16-le') + b'\0\0'


class Codec:
    """One walk over a record; enc True packs values, False unpacks bytes."""

    def __init__(self, release, enc, data=b''):
        self.s = Stream(release, data)
        self.enc = enc

    @property
    def rel(self):
        return self.s.release

    # ---------------------------------------------------------- words
    def int_(self, v):
        if self.enc:
            self.s.put('>i', v)
            return v
        return self.s.get('>i')

    def uint_(self, v):
        if self.enc:
            self.s.put('>I', v)
            return v
        return self.s.get('>I')

    def double_(self, v):
        if self.enc:
            self.s.put('>d', v)
            return v
        return self.s.get('>d')

    def float_(self, v):
        if self.enc:
            self.s.put('>f', v)
            return v
        return self.s.get('>f')

    # ---------------------------------------------------------- strings
    def wide_new(self, v, threshold, alloc):
        """xdr_wchar_str_new / xdr_wchar_str_alloc."""
        wide = self.rel >= threshold
        if self.enc:
            if v is None:
                self.int_(0)
                return None
            units = _wide_units(v)
            count = len(units) // 2
            self.int_(count)
            if wide:
                self.s.opaque_out(units)
            else:
                self._chunks_out(v)
            return v
        count = self.int_(None)
        if count <= 0:
            return None  # a null string; a buffer is left as it was
        if wide:
            units = self.s.opaque_in(count * 2)
            return units.decode('utf-16-le').split('\0')[0]
        return self._chunks_in(count)

    def _chunks_out(self, v):
        for i in range(0, len(v), 80):
            chunk = v[i:i + 80].encode('utf-8') + b'\0'
            self.int_(len(chunk))
            self.s.opaque_out(chunk)

    def _chunks_in(self, count):
        text = ''
        for _ in range(0, count - 1, 80):
            n = self.int_(None)
            if n > 0:
                text += self.s.opaque_in(n).split(b'\0')[0].decode('utf-8')
        return text

    def wchar_buf(self, v, n):
        """xdr_wchar_buf: fixed wide buffer of n characters."""
        if self.rel > 252002190:
            if n > 260:
                raise WireError('wide buffer above 260')
            if self.enc:
                v = (v or '')[:n - 1]
            return self.wide_new(v, 282006281, False)
        if self.enc:
            text = (v or '').ljust(n, '\0')[:n]
            for i in range(n):
                b = text[i:].split('\0')[0].encode('utf-8')[:4] if text[i] != '\0' else b''
                b = b.ljust(4, b'\0')
                for byte in b:
                    self.int_(byte)
            return v
        chars = []
        for _ in range(n):
            bs = bytes(self.int_(None) & 0xFF for _ in range(4))
            chars.append(bs.decode('utf-8', 'ignore')[:1] or '\0')
        return ''.join(chars).split('\0')[0]

    def wunits(self, v, n):
        """n wide units one at a time: each unit's own UTF-8 in four XDR chars."""
        if self.enc:
            text = (v or '').ljust(n, '\0')[:n]
            for ch in text:
                for byte in ch.encode('utf-8').ljust(4, b'\0')[:4] if ch != '\0' else b'\0' * 4:
                    self.int_(byte)
            return v
        chars = []
        for _ in range(n):
            bs = bytes(self.int_(None) & 0xFF for _ in range(4))
            chars.append(bs.decode('utf-8', 'ignore')[:1] or '\0')
        return ''.join(chars).split('\0')[0]

    def path(self, v):
        if self.rel > 240000000:
            return self.wide_new(v, 282006281, False)
        if self.enc:
            for ch in (v or '') + '\0':
                b = ch.encode('utf-8').ljust(4, b'\0') if ch != '\0' else b'\0' * 4
                for byte in b:
                    self.int_(byte)
            return v
        text = ''
        while True:
            bs = bytes(self.int_(None) & 0xFF for _ in range(4))
            if bs[0] == 0:
                return text
            text += bs.decode('utf-8', 'ignore')[:1]

    def cstr(self, v):
        """xdr_char_str_dyn."""
        byte_form = self.rel > 262004050 or 252004031 <= self.rel <= 259999999
        if self.enc:
            if v is None:
                self.int_(0)
                return None
            b = v.encode('utf-8') + b'\0'
            self.int_(len(b))
            if byte_form:
                self.s.opaque_out(b)
            else:
                for byte in b:
                    self.int_(byte)
            return v
        n = self.int_(None)
        if n <= 0:
            return None
        if byte_form:
            b = self.s.opaque_in(n)
        else:
            b = bytes(self.int_(None) & 0xFF for _ in range(n))
        return b.split(b'\0')[0].decode('utf-8')

    def string(self, v, mx):
        """xdr_char_str_alloc: u_int length without the NUL, then the bytes."""
        if self.enc:
            b = (v or '').encode('utf-8')
            if mx is not None and len(b) > mx:
                raise WireError('string above its maximum')
            self.uint_(len(b))
            self.s.opaque_out(b)
            return v
        n = self.uint_(None)
        if mx is not None and n > mx:
            raise WireError('string above its maximum')
        return self.s.opaque_in(n).decode('utf-8')

    def charbuf(self, v, n=None):
        """xdr_char_str_transcode: u_int length with the NUL, then the bytes."""
        if self.enc:
            b = (v or '').encode('utf-8')
            if n is not None:
                b = b[:n - 1]
            b += b'\0'
            self.uint_(len(b))
            self.s.opaque_out(b)
            return v
        m = self.uint_(None)
        return self.s.opaque_in(m).split(b'\0')[0].decode('utf-8')

    def text(self, v, n):
        if self.rel > 252002190:
            if n > 260:
                raise WireError('narrow buffer above 260')
            return self.charbuf(v, n)
        if self.enc:
            b = (v or '').encode('utf-8').ljust(n, b'\0')[:n]
            for byte in b:
                self.int_(byte)
            return v
        b = bytes(self.int_(None) & 0xFF for _ in range(n))
        return b.split(b'\0')[0].decode('utf-8')

    # ---------------------------------------------------------- fields
    def fields(self, fields, vals, base):
        """Walks a field list; vals is the record's position list."""
        pos = base
        for f in fields:
            k = f['k']
            if k == 'cond':
                n = idl.positions(f['a'])
                if all(self._cmp(vals[a - 1], op, b) for a, op, b in f['c']):
                    self.fields(f['a'], vals, pos)
                pos += n
            elif k == 'gate':
                n = max(idl.positions(f['a']), idl.positions(f['b'] or []))
                arm = f['a'] if self.gate_open(f['g']) else (f['b'] or [])
                self.fields(arm, vals, pos)
                pos += n
            else:
                if k == 'named' and ('type' in f or 'size' in f):
                    # a routine's type and size: the values of earlier fields at
                    # those positions (the tables' rows), else the numbers themselves
                    f = dict(f, **{key: vals[f[key] - 1] for key in ('type', 'size')
                                   if key in f and 0 < f[key] <= pos})
                vals[pos] = self.field(f, vals[pos], vals)
                pos += 1
        return vals

    @staticmethod
    def _cmp(a, op, b):
        return {'>': a > b, '>=': a >= b, '<': a < b, '<=': a <= b, '=': a == b,
                '!=': a != b}[op]

    def gate_open(self, g):
        ok = self._cmp(self.rel, g[0][0], g[0][1])
        for join, op, v in g[1:]:
            r = self._cmp(self.rel, op, v)
            ok = (ok and r) if join == 'and' else (ok or r)
        return ok

    def record(self, fields, vals):
        n = idl.positions(fields)
        if isinstance(vals, (str, bytes)):
            # a text is not a record's list of values: taken apart it would
            # send its first character as the record's first field
            raise TypeError('a record takes a list of values, not %r' % (vals,))
        vals = list(vals) if vals is not None else []
        vals += [None] * (n - len(vals))
        return self.fields(fields, vals, 0)

    def field(self, f, v, vals):
        k = f['k']
        if k == 'prim':
            return self.prim(f['t'], v)
        if k == 'sized':
            t, n = f['t'], f['n']
            if t == 'wchar':
                return self.wchar_buf(v, n)
            if t in ('path', 'wtext'):
                return self.path(v) if t == 'path' else self.wide_new(v, 282006281, False)
            if t == 'text':
                return self.text(v, n)
            if t == 'charbuf':
                return self.charbuf(v, n)
            if t == 'opaque':
                if self.enc:
                    self.s.opaque_out(bytes(v).ljust(n, b'\0')[:n])
                    return v
                return list(self.s.opaque_in(n))
        if k == 'rec':
            return self.record(f['fields'], v)
        if k == 'named':
            return self.named(f, v)
        if k == 'form':
            return self.form(f, v, vals)
        raise Unsupported('field %r' % f)

    def prim(self, t, v):
        if t in INT_WORDS:
            return self.int_(v)
        if t in UINT_WORDS:
            return self.uint_(v)
        if t == 'double':
            return self.double_(v)
        if t == 'float':
            return self.float_(v)
        if t == 'item':
            return [self.int_(v[0] if v else None), self.int_(v[1] if v else None),
                    self.uint_(v[2] if v else None)]
        if t == 'compath':
            v = v or [None, None, [None] * 25]
            return [self.uint_(v[0]), self.int_(v[1]), [self.int_(x) for x in v[2]]]
        if t == 'pnt3':
            return [self.double_(x) for x in (v or [None] * 3)]
        if t == 'uv':
            return [self.double_(x) for x in (v or [None] * 2)]
        if t == 'matrix':
            return [[self.double_(x) for x in row] for row in (v or [[None] * 4] * 4)]
        if t == 'name':
            return self.wchar_buf(v, 32)
        if t == 'path':
            return self.path(v)
        if t == 'wtext':
            return self.wide_new(v, 282006281, False)
        if t == 'wstr':
            return self.wide_new(v, 282006391, True)
        if t == 'cstr':
            return self.cstr(v)
        if t == 'string':
            return self.string(v, None)
        if t == 'bytes':
            if self.enc:
                self.uint_(len(v))
                self.s.opaque_out(bytes(v))
                return v
            return list(self.s.opaque_in(self.uint_(None)))
        raise Unsupported('word %r' % t)

    def form(self, f, v, vals):
        name = f['f']
        el = f.get('el')
        if name == 'again':
            return self.int_(vals[f['v'] - 1])
        if name == 'default':
            return v
        if name == 'string':
            return self.string(v, f.get('max'))
        if name == 'vector':
            n = f['size'] if 'size' in f else vals[f['n'] - 1]
            v = v if v is not None else [None] * n
            if isinstance(v, str) and el.get('k') == 'prim' and el.get('t') == 'char':
                # a narrow text in a buffer of n XDR chars, padded with NULs
                v = list(v.encode('utf-8').ljust(n, b'\0')[:n])
            if self.enc and len(v) != n:
                raise WireError('vector of %d elements given %d' % (n, len(v)))
            return [self.field(el, v[i] if self.enc else None, vals) for i in range(n)]
        if name in ('pointer', 'optref'):
            if self.enc:
                self.int_(0 if v is None else 1)
                return None if v is None else self.field(el, v, vals)
            flag = self.int_(None)
            return self.field(el, None, vals) if flag else None
        if name == 'flag':
            if self.enc:
                self.int_(0 if v is None else 1)
                if v is not None:
                    self.int_(1)
                    self.field(el, v, vals)
                return v
            if not self.int_(None):
                return None
            return self.field(el, None, vals) if self.int_(None) else None
        if name == 'ref':
            # the pointer's value travels as a handle; the object follows when it is set
            if self.enc:
                if v is None:
                    self.uint_(0)
                    return None
                ptr, obj = v
                self.uint_(ptr)
                return [ptr, self.field(el, obj, vals)] if ptr else None
            ptr = self.uint_(None)
            return [ptr, self.field(el, None, vals)] if ptr else None
        if name in ('xref', 'inplace'):
            return self.field(el, v, vals)
        if name in ('array', 'tagged', 'tagged+', 'array2', 'counted', 'xarray', 'run',
                    'growable', 'ptrs', 'dynptrs'):
            return self.sequence(f, v, vals)
        raise Unsupported('form %r' % name)

    def sequence(self, f, v, vals):
        name, el = f['f'], f['el']
        given = vals[f['n'] - 1] if 'n' in f else None
        if self.enc:
            if name in ('array', 'array2', 'dynptrs'):
                count = -1 if v is None else len(v)
                if given is not None:
                    count = given if 0 <= given <= DYN_LIMIT else -1
                if v is None:
                    count = -1
                self.int_(count)
                if name == 'dynptrs' and count > 0:
                    self.int_(count)  # the pointer slots' count travels again
            elif name in ('tagged', 'tagged+', 'growable', 'ptrs'):
                count = 0 if v is None else len(v)
                if given is not None:
                    count = given if 0 <= given <= DYN_LIMIT else 0
                self.int_(count)
            elif name == 'counted':
                count = given if given is not None else (0 if v is None else len(v))
                if v is None:
                    count = 0
                self.uint_(count)
            elif name == 'xarray':
                count = len(v or [])
                if f.get('max') is not None and count > f['max']:
                    raise WireError('array above its maximum')
                self.uint_(count)
            else:  # run: the count travelled before as a field of its own
                count = given
            items = list(v or [])[:max(count, 0)]
            if len(items) < max(count, 0):
                raise WireError('%s of %d elements given %d' % (name, count, len(items)))
            for x in items:
                self.element(f, el, x, vals)
            return v
        if name in ('array', 'array2', 'tagged', 'tagged+', 'growable', 'ptrs', 'dynptrs'):
            count = self.int_(None)
            if name == 'dynptrs' and count > 0 and self.int_(None) != count:
                raise WireError('pointer slots counted twice differently')
        elif name in ('counted', 'xarray'):
            count = self.uint_(None)
            if name == 'xarray' and f.get('max') is not None and count > f['max']:
                raise WireError('array above its maximum')
        else:
            count = given
        if count < 0:
            return None
        if count > DYN_LIMIT * 8:
            raise WireError('count %d beyond the stream' % count)
        return [self.element(f, el, None, vals) for _ in range(count)]

    def element(self, f, el, x, vals):
        if f['f'] in ('ptrs', 'dynptrs'):  # each slot: a presence flag, then its object
            if self.enc:
                self.int_(0 if x is None else 1)
                return None if x is None else self.field(el, x, vals)
            return self.field(el, None, vals) if self.int_(None) else None
        if f['f'] == 'array2':
            return [self.field(el, x[i] if self.enc else None, vals) for i in range(f['size'])]
        return self.field(el, x, vals)

    def named(self, f, v):
        r = spelled(f['r'])
        if r in SHARED:
            rec = SHARED[r]
            if rec['k'] == 'none':
                return None
            return self.record(rec['fields'], v)
        if r in UNIONS:
            return self.union(r, v)
        if r == 'xdr_ZelSurfaceData':
            t = v[0] if self.enc else struct.unpack_from('>i', self.s.data, self.s.pos)[0]
            return self.record(surface_fields(t), v)
        if r == 'xdr_ZelExportArgs':
            return self.export_args(v)
        if r in ('xdr_ZelUnits32', 'xdr_ZelUnits81'):
            return self.wunits(v, int(r[-2:]))
        if r == 'xdr_ZelCmdString':
            return self.cmdstring(v)
        if r == 'xdr_ZelExtdataOpaque':
            return self.extdata(f.get('type'), f.get('size', 0), v)
        if r == 'xdr_VarArg':
            return self.var_arg(v)
        if r in ('xdr_zeldb_write_object_data_in', 'xdr_zeldb_read_object_data_out'):
            return self.object_data(r, v)
        if r in ('xdr_zeldb_get_solid_volumes_out', 'xdr_zelcbl_get_assy_connectors_out'):
            v = list(v or []) + [None] * 4
            out = self.counted_lists(v[:3], self.int_)
            return out + ([self.int_(v[3])] if r == 'xdr_zelcbl_get_assy_connectors_out' else [])
        if r == 'xdr_ZelOutputFileWrite_in':
            return self.output_file(v)
        if r == 'xdr_ZelOutputFileMdlnameWrite_in':
            return self.output_file(v, by_model_name=True)
        if r == 'xdr_ZelInputFileRead_in':
            return self.input_file(v)
        if r == 'xdr_ZelSldsurfaceVolumesFind_out':
            return self.volumes(v)
        if r == 'xdr_wchar16_vector':
            return self.wunits(v, 1)
        if r == 'xdr_zel_compute_global_interference_out':
            return self.interference(v)
        if r == 'xdr_zeldb_surface_tessellation_out':
            return self.tessellation(v)
        if r == 'xdr_var_arg':
            return self.var_arg(v)
        if r == 'xdr_var_arg_list':
            # a count, then that many entries
            v = v or [0, []]
            count = self.uint_(len(v[1]) if self.enc else None)
            return [count, [self.var_arg(v[1][i] if self.enc else None) for i in range(count)]]
        if r == 'xdr_VarArgList':
            v = v or [0, [[0, None]] * 10]
            count = self.uint_(v[0])
            return [count, [self.var_arg(v[1][i] if self.enc else None) for i in range(10)]]
        raise Unsupported('routine %s' % r)

    def union(self, r, v):
        """Leading fields, a type, then the fields of its arm: values are
        [leading fields..., type, arm fields...]."""
        arms, unknown, head = UNIONS[r]
        k = idl.positions(head)
        v = list(v) if v is not None else []
        v += [None] * (k + 1 - len(v))
        lead = self.record(head, v[:k]) if head else []
        t = v[k]
        if self.enc and r in TYPE_FOR_RELEASE:
            t = TYPE_FOR_RELEASE[r](self.rel, t)
        t = self.int_(t)
        if t not in arms:
            if unknown == 'fail':
                raise WireError('%s: unknown type %d' % (r, t))
            if unknown != 'pass':  # the fields every other type sends
                return lead + [t] + self.record(unknown, v[k + 1:])
            return lead + [t]
        return lead + [t] + self.record(arms[t], v[k + 1:])

    def cmdstring(self, v):
        """xdr_ZelCmdString: the byte or char form of newer releases, else
        u_int length with the NUL, the length again and XDR chars."""
        if self.rel > 262003500 or 252003490 < self.rel < 260000000:
            return self.cstr(v)
        if self.enc:
            if v is None:
                self.uint_(0)
                return None
            b = v.encode('utf-8') + b'\0'
            self.uint_(len(b))
            self.uint_(len(b))
            for byte in b:
                self.int_(byte)
            return v
        n = self.uint_(None)
        if n == 0:
            return None
        if self.uint_(None) != n:
            raise WireError('character array counted twice differently')
        return bytes(self.int_(None) & 0xFF for _ in range(n)).split(b'\0')[0].decode('utf-8')

    def extdata(self, t, size, v):
        """An extension data value; type and size belong to the enclosing record."""
        if t == 1:
            return self.int_(v)
        if t == 2:
            return self.double_(v)
        if t == 3:
            # characters with the terminator, then the text; 0 alone for none
            if self.enc:
                self.int_(0 if v is None else len(v) + 1)
                return None if v is None else self.path(v)
            return self.path(None) if self.int_(None) > 0 else None
        if t in (4, 7):
            if self.enc:
                self.s.opaque_out(bytes(v).ljust(size, b'\0')[:size])
                return v
            return list(self.s.opaque_in(size))
        return None

    def opt_int(self, v):
        if self.enc:
            self.int_(0 if v is None else 1)
            return None if v is None else self.int_(v)
        return self.int_(None) if self.int_(None) else None

    def export_args(self, v):
        """Export arguments: [file, model, type, ...]; type 28 [count, ids],
        type 30 [handle, text], others [text, option, X, last] where X is a
        handle, a pair of doubles (sent after the flag 1) or an optional int."""
        v = list(v or []) + [None] * 8
        out = [self.wide_new(v[0], 282006391, True), self.uint_(v[1]), self.int_(v[2])]
        t = out[2]
        if t == 28:
            count = self.opt_int(v[3])
            n = self.uint_(len(v[4] or []) if self.enc else None)
            return out + [count, [self.int_(v[4][i] if self.enc else None) for i in range(n)]]
        if t == 30:
            return out + [self.uint_(v[3]), self.wide_new(v[4], 282006391, True)]
        text = self.wide_new(v[3], 282006391, True)
        option = self.opt_int(v[4])
        x = v[5]
        if self.rel <= 159520 or t != 25:
            if self.rel > 149501 and option is None:
                flag = self.int_((1 if isinstance(x, list) else 0) if self.enc else None)
                if flag == 1:
                    n = self.uint_(2 if self.enc else None)
                    x = [self.double_(x[i] if self.enc else None) for i in range(n)]
                else:
                    x = self.uint_(x)
            else:
                x = self.uint_(x)
        else:
            x = self.opt_int(x)
        return out + [text, option, x, self.uint_(v[6])]

    def narrow_n(self, v, n):
        """A narrow text buffer of n bytes: counted from 282006341, n XDR chars before."""
        if self.rel >= 282006341:
            return self.text(v, n)
        if self.enc:
            for byte in (v or '').encode('utf-8').ljust(n, b'\0')[:n]:
                self.int_(byte)
            return v
        return bytes(self.int_(None) & 0xFF for _ in range(n)).split(b'\0')[0].decode('utf-8')

    def object_data(self, r, v):
        """Object data: [handle, name, size, text] to write, [size or None,
        text, status] read back; size bytes of text follow the size."""
        v = list(v or []) + [None] * 4
        if r == 'xdr_zeldb_write_object_data_in':
            out = [self.uint_(v[0]), self.narrow_n(v[1], 32), self.int_(v[2])]
            return out + [self.narrow_n(v[3], out[2]) if out[2] else None]
        size = self.opt_int(v[0])
        text = self.narrow_n(v[1], size) if size else None
        return [size, text, self.int_(v[2])]

    def counted_lists(self, v, word, lead=True):
        """[count, counts, lists]: int count (lead: sent here); above 0 the
        counts as a dyn array over it, then each count above 0 as a dyn array
        of words."""
        v = list(v or []) + [None] * 3
        count = self.int_(v[0]) if lead else v[0]
        if count <= 0:
            return [count, None, None]
        n = self.int_(count if self.enc else None)
        if n != count:
            raise WireError('counts of another length')
        counts = [self.int_(v[1][i] if self.enc else None) for i in range(n)]
        lists = []
        for i, c in enumerate(counts):
            if c <= 0:
                lists.append(None)
                continue
            if self.int_(c if self.enc else None) != c:
                raise WireError('a list of another length')
            lists.append([word(v[2][i][j] if self.enc else None) for j in range(c)])
        return [count, counts, lists]

    def slot_ints(self, count, v):
        """Ints counted by an int held elsewhere (0 for none): u_int count, ints."""
        n = self.uint_((count or 0) if self.enc else None)
        if n != (count or 0):
            raise WireError('ints of another count')
        return [self.int_(v[i] if self.enc else None) for i in range(n)]

    def output_file(self, v, by_model_name=False):
        """[model, file, type, first, second, third, last]: the slots by type
        (28 ints counted by the second, an optional int; 30 a handle and a
        text; others a text and an optional int), the third an optional int
        (type 25), two doubles behind a flag (no second) or a handle. By
        model name: the name an allocated wide string, the slots always in
        the newer clients' form."""
        v = list(v or []) + [None] * 7
        model = self.uint_(v[0])
        if by_model_name:
            name = self.wide_new(v[1], 282006391, True)
        else:
            name = self.wchar_buf(v[1], 40 if self.rel > 252001470 else 32)
        t = self.int_(v[2])
        first, second, third = v[3], v[4], v[5]
        if (self.rel <= 272005510 and not by_model_name) or t == 28:
            second = self.opt_int(second)
            first = self.slot_ints(second, first) if t == 28 else \
                self.wide_new(first, 282006391, True)
        elif t == 30:
            first = self.uint_(first)
            second = self.wide_new(second, 282006391, True)
        else:
            first = self.wide_new(first, 282006391, True)
            second = self.opt_int(second)
        if t == 25:
            third = self.opt_int(third)
        elif second is None:
            flag = self.int_((0 if third is None else 1) if self.enc else None)
            third = self.slot_ints_of(2, third, self.double_) if flag == 1 else None
        else:
            third = self.uint_(third)
        return [model, name, t, first, second, third, self.uint_(v[6])]

    def slot_ints_of(self, count, v, word):
        if self.uint_(count if self.enc else None) != count:
            raise WireError('a pair of another count')
        return [word(v[i] if self.enc else None) for i in range(count)]

    def input_file(self, v):
        """[model, file, type, first, ids, second]: type 28 (by release) an
        optional int and the ids it counts; type 1 (newer) two optional ints."""
        v = list(v or []) + [None] * 6
        model = self.uint_(v[0])
        name = self.wchar_buf(v[1], 260 if self.rel >= 211999010 else 32)
        t = self.int_(v[2])
        first, ids, second = v[3], v[4], v[5]
        if (self.rel > 252002150 or 242002180 < self.rel < 250000000) and t == 28:
            first = self.opt_int(first)
            ids = self.slot_ints(first, ids)
        if self.rel >= 302011071 and t == 1:
            first = self.opt_int(first)
            second = self.opt_int(second)
        return [model, name, t, first, ids, second]

    def volumes(self, v):
        """[count, sizes, lists, status]: above 0 the sizes as a dynamic array
        of count, then one dynamic array of ints per size, the status last."""
        v = list(v or []) + [None] * 4
        count = self.int_(v[0])
        sizes = lists = None
        if count > 0:
            if self.int_(count if self.enc else None) != count:
                raise WireError('sizes of another count')
            sizes = [self.int_(v[1][i] if self.enc else None) for i in range(count)]
            lists = []
            for i, c in enumerate(sizes):
                given = c if 0 <= c <= DYN_LIMIT else -1
                n = self.int_(given if self.enc else None)
                if n != given:
                    raise WireError('a list of another size')
                lists.append([self.int_(v[2][i][j] if self.enc else None)
                              for j in range(n)] if n >= 0 else None)
        return [count, sizes, lists, self.int_(v[3])]

    def interference(self, v):
        """[status, count, pairs, counts, items]."""
        v = list(v or []) + [None] * 5
        status, count = self.int_(v[0]), self.int_(v[1])
        if count <= 0:
            return [status, count]
        if self.uint_(count if self.enc else None) != count:
            raise WireError('pairs of another count')
        sel = {'k': 'named', 'r': 'xdr_ZelSelection'}
        pairs = [[self.named(sel, v[2][i][k] if self.enc else None) for k in range(2)]
                 for i in range(count)]
        rest = self.counted_lists([count, v[3], v[4]], self.uint_, lead=False)
        return [status, count, pairs] + rest[1:]

    def tessellation(self, v):
        """[n, points, normals, present, uv, m, triangles, status]."""
        v = list(v or []) + [None] * 8
        n = self.int_(v[0])
        points, normals = [], []
        for i in range(max(n, 0)):
            p, q = [], []
            for k in range(3):
                p.append(self.double_(v[1][i][k] if self.enc else None))
                q.append(self.double_(v[2][i][k] if self.enc else None))
            points.append(p)
            normals.append(q)
        present = self.int_(v[3])
        uv = None
        if present == 1:
            if self.uint_(max(n, 0) if self.enc else None) != max(n, 0):
                raise WireError('texture pairs of another count')
            uv = [[self.float_(v[4][i][k] if self.enc else None) for k in range(2)]
                  for i in range(max(n, 0))]
        m = self.int_(v[5])
        tris = [[self.int_(v[6][i][k] if self.enc else None) for k in range(3)]
                for i in range(max(m, 0))]
        return [n, points, normals, present, uv, m, tris, self.int_(v[7])]

    def var_arg(self, v):
        t = self.int_(v[0] if v else None)
        val = v[1] if v else None
        if t == 1:
            val = self.int_(val)
        elif t == 2:
            val = self.double_(val)
        elif t == 3:
            val = self.wide_new(val, 282006391, True)
        elif t == 4:
            val = self.string(val, 100000)
        else:
            val = None
        return [t, val]


for _name, _text in (
        ('xdr_ZelHandlePair', 'handle, handle'), ('xdr_ZelHandlePair2', 'handle, handle'),
        ('xdr_ZelHandleItem', 'handle, item'), ('xdr_ZelHandleDouble', 'handle, double'),
        ('xdr_ZelHandleInt', 'handle, int'), ('xdr_ZelHandleName', 'handle, name'),
        ('xdr_ZelVisitArgs', 'handle, handle, handle'),
        ('xdr_ZelModelitemRef', 'ref(item)'),
        ('xdr_ZelMenuName', 'vector(char, 32)'), ('xdr_ZelMenuName2', 'vector(char, 32)'),
        ('xdr_ZelMenuButton', 'vector(char, 32), vector(char, 32)'),
        ('xdr_ZelMenuButtonAction', 'xdr_ZelMenuButton, uint'),
        ('xdr_ZelMenuButtonAction2', 'xdr_ZelMenuButton, uint'),
        ('xdr_ZelPathMax', 'path'),
        ('xdr_ZelMenuFileArgs',
         'vector(char, 32), vector(char, 32), bool, [>=189708: xdr_ZelPathMax]'),
        ('xdr_ZelMessageArgs', 'wchar[40], vector(char, 81), xdr_VarArgList'),
        ('xdr_ZelIntMatrix', 'int, matrix'),
        ('xdr_ZelModelitemEnum', 'item, enum'), ('xdr_ZelModelitemEnum2', 'item, enum'),
        ('xdr_ZelModelitemIntEnum', 'item, int, enum'),
        ('xdr_ZelStatusInt', 'enum, int'), ('xdr_ZelStatusUint', 'enum, uint'),
        ('xdr_ZelStatusBool', 'enum, bool'), ('xdr_ZelStatusDouble', 'enum, double'),
        ('xdr_ZelStatusDoublePair', 'double, double, enum [3, 1, 2]'),
        ('xdr_ZelStatusHandle', 'enum, handle'), ('xdr_ZelStatusHandle2', 'enum, handle'),
        ('xdr_ZelHandleStatus', 'handle, enum'), ('xdr_ZelStatusEnum', 'enum, enum'),
        ('xdr_ZelStatusEnum2', 'enum, enum'), ('xdr_ZelEnumStatus', 'enum, enum [2, 1]'),
        ('xdr_ZelStatusItem', 'enum, item'), ('xdr_ZelStatusName', 'enum, name'),
        ('xdr_ZelStatusMessageText', 'enum, [>242000499: wchar[128] | wchar[81]]'),
        ('xdr_ZelStatusThreeVectors',
         'enum, vector(double, 3), vector(double, 3), vector(double, 3)'),
        ('xdr_ZelStatusIntArray',
         'enum, [if 1=0: int, array(int, n=2)] [1, 3, 2]; frees 3 after encoding'),
        ('xdr_ZelStatusTaggedInts', 'enum, tagged+(int); frees 2 after encoding'),
        ('xdr_ZelHandleTriple', 'handle, handle, handle'),
        # records of the marshalling core whose wire form the record tables state
        ('xdr_ZelPathArg', 'path'),
        ('xdr_ZelUIRect', 'int, int, int, int'), ('xdr_ZelUIPoint', 'int, int'),
        ('xdr_ZelUIPlacement', ', '.join(['int'] * 14)),
        ('xdr_ZelWideText256', 'wchar[256]'),
        # the shared building blocks of the API's records
        ('xdr_ZelPoint', 'pnt3'), ('xdr_ZelPointSet4', 'pnt3, pnt3, pnt3, pnt3'),
        ('xdr_ZelPoint3dQuad', 'pnt3, pnt3, pnt3, pnt3'),
        ('xdr_ZelText40', 'wchar[40]'), ('xdr_ZelText256', 'wchar[256]'),
        ('xdr_ZelCharLine81', 'vector(char, 81)'),
        ('xdr_ZelModelitemArg', 'item'), ('xdr_ZelWideTextArg', 'wtext'),
        ('xdr_ZelTypedInt', 'enum, int'), ('xdr_ZelTypedInt2', 'enum, int'),
        ('xdr_ZelTypedInt3', 'enum, int'), ('xdr_ZelTypedHandle', 'enum, handle'),
        ('xdr_ZelStringPair', 'wstr, wstr'), ('xdr_ZelStringPairInt', 'wstr, wstr, int'),
        ('xdr_ZelEnumUlong', 'enum, ulong'),
        ('xdr_ZelTool', 'path, handle'), ('xdr_ZelAsmcomppath', 'compath'),
        ('xdr_ZelExtobjClass', 'name, int'), ('xdr_ZelExtdataClass', 'handle, name'),
        ('xdr_ZelFeatureErrors', 'int, [if 1>0: array({int, enum, enum}, n=1)]'),
        ('xdr_ZelFaminstance', 'name, item'), ('xdr_ZelLayer', 'handle, name'),
        ('xdr_ZelFamtableItem', 'enum, wchar[40], handle'),
        ('xdr_ZelMaterial', 'path, handle'), ('xdr_ZelSpool', 'path, handle'),
        ('xdr_ZelLnstk', 'path, handle'), ('xdr_ZelXsec', 'wtext, handle'),
        ('xdr_ZelPattern', 'enum, handle, handle'),
        ('xdr_ZelPatternLeader', 'enum, handle, handle'),
        ('xdr_ZelDgmNode', 'item, path'), ('xdr_ZelDtlsymgroup', 'item, int'),
        ('xdr_ZelUnit', 'handle, wtext'), ('xdr_ZelUnitsystem', 'handle, wtext'),
        ('xdr_ZelRGB', 'double, double, double'), ('xdr_ZelParamPair', 'double, double'),
        ('xdr_ZelIntPair', 'int, int'),
        # narrow fixed names: a counted text from 282006341, n XDR chars before
        ('xdr_ZelAppName', '[>=282006341: text[32] | vector(char, 32)]'),
        ('xdr_ZelText32', '[>=282006341: text[32] | vector(char, 32)]'),
        ('xdr_ZelLine81', '[>=282006341: text[81] | vector(char, 81)]'),
        ('xdr_ZelFeatref', 'item, [>=282006341: text[81] | vector(char, 81)], int'),
        ('xdr_ZelPathTrunc', 'path'), ('xdr_ZelPathWhole', 'path'),
        ('xdr_ZelPathAlloc', 'wstr')):
    define(_name, _text)


# Unions of the shared records: routine -> ({type: arm fields}, unknown type
# 'pass' (the type travels alone) or 'fail').
UNIONS = {}


def union(name, arms, unknown, head=''):
    """unknown: 'pass' (the type alone), 'fail', or the fields of every other type."""
    if unknown not in ('pass', 'fail'):
        unknown = idl.parse_record(unknown)['fields']
    UNIONS[name] = ({t: idl.parse_record(text)['fields'] if text else []
                     for t, text in arms.items()}, unknown,
                    idl.parse_record(head)['fields'] if head else [])


union('xdr_ZelParamvalue', {50: 'double', 51: 'path', 52: 'int', 53: 'short', 54: 'int'},
      'pass')
union('xdr_ZelParamowner', {0: 'handle', 1: 'item'}, 'pass')
union('xdr_ZelElempathItem', {1: 'int', 2: 'int'}, 'pass')
union('xdr_ZelLayerItemOwner', {0: 'handle', 1: 'compath'}, 'fail')
union('xdr_ZelColor', {0: '', 1: 'enum', 2: 'xdr_ZelRGB'}, 'fail')
union('xdr_ZelAnnotationReference', {0: 'handle', 1: 'handle', 2: 'handle'}, 'fail')
union('xdr_ZelGtolsetdatumValue', {0: 'item', 1: 'item', 2: 'handle', 3: ''}, 'fail')
define('xdr_ZelParameter', 'enum, name, xdr_ZelParamowner')
union('xdr_ZelValueData', {1: 'int', 2: 'double', 3: 'handle', 6: 'handle',
                           4: '[>252001510: cstr | xdr_ZelCmdString]', 5: 'wstr',
                           7: 'matrix', 8: 'enum'}, 'pass')
# A section entity: the type, then the optional entity, which starts with it again.
union('xdr_Zel2dEntdef', dict(
    [(t, 'pointer({enum, uv})') for t in (1, 6, 14, -2)] +
    [(t, 'pointer({enum, uv, uv})') for t in (2, 3)] +
    [(t, 'pointer({enum, uv, double})') for t in (5, 10)] +
    [(4, 'pointer({enum, uv, double, double, double})'),
     (7, 'pointer({enum, uint, counted(uv, n=2)})'),
     (8, 'pointer({enum, enum, uint, counted(uv, n=3), double, double})'),
     (9, 'pointer({enum, uv, uv, wchar[256], wchar[256]})'),
     (11, 'pointer({enum, uv, int})'),
     (12, 'pointer({enum, vector(double, 2), double, double})'),
     (13, 'pointer({enum, vector(double, 2), vector(double, 2), vector(double, 2), double})')]),
    'pass')
union('xdr_ZelRule', {1: 'name', 2: 'item', 6: 'item',
                      3: 'int, [if 1>0: array(path, n=1)]',
                      4: 'enum, enum, double, [>=292008041: enum]',
                      5: 'pnt3, double, [>=292008041: enum]'}, 'pass')
union('xdr_ZelPipingSpecParams', {0: 'wtext', 1: 'wtext'}, 'fail',
      head='wtext, wtext, wtext, wtext')
for _name in ('xdr_ZelNamedParamvalue', 'xdr_ZelLnstkParam', 'xdr_ZelPipelineParameter'):
    union(_name, {0: 'xdr_ZelParamvalue', 1: 'array({path, xdr_ZelParamvalue})'}, 'fail',
          head='path')
# Unions whose arm starts with the union's type again.
TYPE_AGAIN = {'xdr_Vrq_curve', 'xdr_Zel2dEntdef'}
# Curves: the type, then the arm, which starts with the type again.
union('xdr_Vrq_curve', {
    1: 'int, pnt3', 2: 'int, pnt3, pnt3', 8: 'int, pnt3, pnt3',
    3: 'int, pnt3, pnt3, pnt3, double, double, double',
    6: 'int, path, pnt3, double, int, path, double, double, double, double',
    10: 'int, pnt3, pnt3, double',
    # counts of the parameter, point and tangent arrays, then the arrays
    12: 'int, int, int, int, xarray(double), xarray(pnt3), xarray(pnt3)',
    # degree; knot, weight and point counts; the arrays
    19: 'int, int, int, int, int, xarray(double), xarray(double), xarray(pnt3)',
    30: 'int, pnt3, pnt3, pnt3, double, double, double, double',
    40: 'int, int, xarray(pnt3)',
    41: '[>=199813 and <=199999 or >=200009842: int, array(xdr_ZelCurveListItem)]',
    56: 'int, handle, xdr_Vrq_curve'}, 'pass')
define('xdr_ZelCurvedata', 'xdr_Vrq_curve')
define('xdr_ZelCurveListItem', 'xdr_Vrq_curve, enum')
define('xdr_ZelCurveList', 'int, array(xdr_ZelCurveListItem)')
define('xdr_ZelCurveRef', 'int, handle, xdr_Vrq_curve')
define('xdr_ZelCurveOptRef', 'pointer(xdr_Vrq_curve)')
define('xdr_ZelVec3', 'pnt3')
# The older records' unions and nested records.
union('xdr_menupoint_union', {0: '', 1: 'vector(double, 3)'}, 'pass')
union('xdr_menupoint_id_union', {0: '', 1: 'int'}, 'pass')
union('xdr_Zel_parameter_info', {1: 'int', 5: 'int', 2: 'double', 3: 'wchar[80]',
                                 6: '[>=210009818: int, counted(xdr_Zel_parameter_info, n=1)]'},
      'pass', head='wchar[32], int')
# Releases below 150000 know no value type 5: it goes as 1.
TYPE_FOR_RELEASE = {'xdr_Zel_parameter_info': lambda rel, t: 1 if t == 5 and rel < 150000 else t}
define('xdr_Zel_object_info', 'wchar[80], wchar[10], wchar[260], wchar[20], wchar[80], int, '
       '[>=140001: int]')
union('xdr_Zel_object_value', {50: 'double', 51: 'wchar[32], int', 52: 'int', 53: 'short'},
      'pass', head='int, int, int, int, wchar[32]')
define('xdr_ZelNodeDirEntry',
       'int, [>=282006341: text[256] | vector(char, 256)], pointer(xdr_ZelNodeDirEntry)')
union('xdr_Zel_surf_fin_val', {1: 'int', 5: 'int', 2: 'double', 3: 'wchar[80]'}, 'pass')
union('xdr_Zel_draw_view', {0: 'int, int, pnt3', 1: 'handle, int, int, pnt3, double, matrix'},
      'pass')
define('xdr_ZelGtolRef',
       'wchar[80], [>=282006341: text[80] | vector(char, 80)], '
       '[>=282006341: text[80] | vector(char, 80)], int, '
       '[>=129336: int, [if 5>0: xarray(int, max=25)], pointer(xdr_ZelGtolRef)]')
# Surfaces: the shape follows the surface type, which is not sent again.
_FRAME = 'pnt3, pnt3, pnt3, pnt3'
SHAPES = {34: _FRAME, 36: _FRAME + ', double', 37: _FRAME + ', double',
          38: _FRAME + ', double, double',
          39: ', '.join(['xdr_Vrq_curve'] * 4) + ', vector(uv, 3), vector(uv, 3)',
          40: 'xdr_ZelSurfaceArrays6', 41: ', '.join(['xdr_ZelCurveParamPoints'] * 3),
          42: _FRAME + ', xdr_Vrq_curve, xdr_Vrq_curve', 43: _FRAME + ', xdr_Vrq_curve',
          44: _FRAME + ', xdr_Vrq_curve', 45: 'xdr_ZelSurfaceNurbs', 46: _FRAME + ', int',
          48: _FRAME + ', xdr_ZelSurfaceNurbs', 50: 'xdr_ZelSurfaceNurbsData'}


def surface_fields(t):
    """The surface record of type t: above release 209722 its list follows
    with the count sent before it (older releases send nothing more)."""
    shape = SHAPES.get(t)
    head = 'int, int, uv, uv, pnt3, pnt3' + (', ' + shape if shape else '')
    count = idl.positions(idl.parse_record(head)['fields']) + 3
    return idl.parse_record(head + ', vector(int, 4), vector(handle, 4), '
                            '[>209722: int, array(xdr_ZelSurfaceListItem, n=%d)]' % count)['fields']


define('xdr_ZelCurveParamPoints', 'int, int, int, int, xarray(double), xarray(pnt3), xarray(pnt3)')
define('xdr_ZelSurfaceArrays6', ', '.join(['int'] * 6) + ', xarray(double), xarray(double), ' +
       ', '.join(['xarray(pnt3)'] * 4))
define('xdr_ZelSurfaceNurbs', 'vector(int, 2), int, int, int, int, xarray(double), '
       'xarray(double), xarray(double), xarray(pnt3)')
define('xdr_ZelSurfaceNurbsData', 'array(double), array(double), ' +
       ', '.join(['array(pnt3)'] * 18) + ', int, int')
define('xdr_ZelPointList', 'array(pnt3)')
define('xdr_ZelPoint3dArray', 'array(pnt3)')
define('xdr_ZelSurfaceListItem', 'enum, array(int)')
define('xdr_ZelSurfacePtrArray', 'int, tagged(pointer(xdr_ZelSurfaceData))')
define('xdr_ZelSurfaceOptRef', 'pointer(xdr_ZelSurfaceData)')
union('xdr_ZelGeomitemdata', dict(
    [(t, 'pointer(xdr_ZelSurfaceData)') for t in (5, 50)] +
    [(t, 'pointer(xdr_Vrq_curve)') for t in (6, 21, 62, 71, 72, 74, 75)] +
    [(25, 'pointer(xdr_ZelPointSet4)')]), 'pass')
define('xdr_ZelGeomitemRef', 'pointer(xdr_ZelGeomitemdata)')
# Detail overlays: the type and a word, then the arm, which sends both again.
define('xdr_ZelSelection', 'handle, handle, vector(int, 25), double, int, handle, handle, handle, '
       'handle, int, int, int, handle, pnt3, uv, double, handle, int')
define('xdr_ZelSelRefs', '{int, xdr_ZelSelection}, int, '
       '[if 2>0: xarray({int, xdr_ZelSelection})], double, int')
union('xdr_Zeldtl_overlay', {
    100: 'int, int, int, xdr_Vrq_curve, int, {int, int, pnt3}, wchar[32], double, int',
    101: 'int, int, int, int, [if 4>0: xarray({int, [if 1>0: xarray({double, double, double, '
         'double, wchar[32], int, wchar[81]})]})], int, {int, int, pnt3}, xdr_ZelSelRefs, '
         '[>=139412: double]',
    102: 'int, int, int, int, int, [if 5>0: xarray({int, int, double, pnt3}, max=6)], double, '
         'int, [if 8>0: xarray(wchar[32], max=10)], int, int, int',
    103: 'int, int, int, int, {int, int, pnt3}, int, int, pointer({int, int, double, pnt3}), '
         'xdr_ZelSelRefs, double, double, int, [if 12>0: xarray({wstr, wstr})], matrix',
    104: 'int, int, int, wchar[32], int, [if 5>0: xarray({int, int, [if 2>0: xarray(int)]})], '
         'int'}, 'int')
# Application data: the type, the length, the value (bytes counted again).
_APPD = {1: 'int, pointer(int)', 2: 'int, pointer(double)', 3: 'int, wstr', 4: 'int, bytes',
         7: 'int, bytes'}
union('xdr_appd_read_data_out', {t: a + ', int' for t, a in _APPD.items()}, 'int, int')
union('xdr_appd_create_data_out', _APPD, 'int',
      head='handle, string(max=32), int, int, string(max=32)')
# Small records of the older calls.
for _name, _text in (
        ('xdr_ZelFemValue', 'uchar, double'), ('xdr_ZelCablePoints', 'pnt3, pnt3'),
        ('xdr_ZelGtolRefValue', 'int, double'), ('xdr_ZelFemIdValue', 'int, double'),
        ('xdr_ZelPlotterInit', 'int, int, int, int, int, int'),
        ('xdr_ZelObjTriple', 'int, int, int'), ('xdr_ZelFeatTriple', 'int, int, int'),
        ('xdr_ZelObjSeven', 'int, int, int, int, int, int, int'), ('xdr_ZelIntArg', 'int'),
        ('xdr_ZelMsgFileStatus', '[>=159515: int]'),
        ('xdr_ZelFeatInfoFlags', 'enum, enum, int'), ('xdr_ZelFeatInfoDescr', 'int, enum, enum'),
        ('xdr_ZelFeatInfoNames', 'int, wchar[32], wchar[32]'),
        ('xdr_ZelGroupNamedValue', 'path, enum, double, int'),
        ('xdr_ZelIdVector', 'int, int, vector(int, n=2)'),
        ('xdr_ZelGroupMember', 'path, handle, int, int, vector(int, n=4), int'),
        ('xdr_ZelDouble1', 'vector(double, 1)'),
        ('xdr_ZelFemNameValue', 'path, double'), ('xdr_ZelFemPair', 'double, double'),
        ('xdr_ZelFemOrient', 'double, pnt3, pnt3'),
        ('xdr_ZelModelGeomEdges', 'int, [if 1>0: counted(int, n=1)]'),
        ('xdr_ZelFileInfo', 'string(max=100000), int, handle, handle, handle'),
        ('xdr_ZelTextAttributes', 'int, double, double, double, double'),
        ('xdr_zelmenu_dbms_file', 'wchar[80], wchar[10]'),
        ('xdr_ZelMassProperty', 'double, double, double, double, pnt3, vector(pnt3, 3), '
         '[>0: vector(pnt3, 3), vector(pnt3, 3), pnt3, vector(pnt3, 3)]')):
    define(_name, _text)
# Composite records.
define('xdr_ZelIdPath', 'int, vector(int, n=1), int')
define('xdr_ZelSubstitution', 'enum, int, vector(int, n=2), item')
define('xdr_ZelSimprepItem', 'xdr_ZelIdPath, enum, [if 2=4: xdr_ZelSubstitution]')
define('xdr_ZelSimprepData', 'name, enum, enum, int, [if 4>0: array(xdr_ZelSimprepItem, n=4)]')
define('xdr_ZelMemberPath', 'int, vector(int, 25), int')
define('xdr_ZelCompdispTarget', 'enum, enum, int, vector(int, 25), item')
define('xdr_ZelCompdispItem', 'xdr_ZelMemberPath, xdr_ZelCompdispTarget')
define('xdr_ZelCompdispData', 'wtext, enum, enum, array(xdr_ZelCompdispItem)')
# With the flag 0 the text goes only to releases up to 282007330.
define('xdr_ZelPrintMdlOptions', 'handle, int, enum, enum, enum, enum, enum, enum, '
       '[if 8!=0: path], [if 8=0: [<=282007330: path]], enum, vector(int, 2)')
define('xdr_ZelMeshRef', 'int, [if 1!=-1: compath]')
define('xdr_ZelFemmeshExport', 'enum, enum, int, [if 3>0: counted(xdr_ZelMeshRef, n=3)], '
       'enum, enum, enum, xdr_ZelMeshRef, int, [if 9>0: counted(xdr_ZelMeshRef, n=9)]')
union('xdr_ZelNamedGeomitem', {62: 'wtext, xdr_Vrq_curve', 176: 'wtext, pnt3, pnt3, pnt3, pnt3',
                               25: 'wtext, xdr_ZelPointSet4'}, 'wtext', head='int')
union('xdr_ZelTKUIValue', {0: 'enum', 1: 'int', 2: 'double', 3: 'cstr', 4: 'wstr',
                           5: 'handle', 6: 'array(int)', 7: 'array(double)',
                           8: 'array(cstr)', 9: 'array(wstr)', 10: 'array(handle)'}, 'pass')
define('xdr_ZelLayerItem', 'enum, int, xdr_ZelLayerItemOwner')
# Records of the newest functions' rows.
define('xdr_ZelTKUIPoint', 'int, int')
define('xdr_ZelTKUISize', 'int, int')
define('xdr_ZelTKUIArc', 'xdr_ZelTKUIRect, xdr_ZelTKUIPoint, xdr_ZelTKUIPoint')
define('xdr_ZelTKUIAttrValue', 'int, xdr_ZelTKUIValue, int')
define('xdr_ZelInterferenceInfo', 'handle, handle, handle')
define('xdr_ZelVisibleItem', 'item, wtext, compath')
define('xdr_ZelBendsrfInfo', 'enum, handle, double, wtext, wtext[84], double, item, enum')
define('xdr_ZelAppearanceprops', 'double, double, double, double, double, pnt3, pnt3, double, '
       'wtext[260], wtext[260], wtext[260], wtext[260]')
define('xdr_ZelTextureplacementprops', 'enum, enum, vector(double, 12), ' + ', '.join(['double'] * 7)
       + ', enum, enum')
define('xdr_ZelZonesectionWithflip', 'int, int, array(int), int')
define('xdr_ZelZoneXsecgeom', 'array({array(int), int, handle})')
define('xdr_ZelXsecExcludeComp', 'handle, array(int)')
define('xdr_ZelXhatchComp', 'int, array(int), int, handle')
define('xdr_ZelMdlnameDependency', 'wtext[180], wtext')
define('xdr_ZelRayData', 'pnt3, pnt3')
define('xdr_ZelTextureprops', 'charbuf[260], charbuf[260], charbuf[260]')
define('xdr_ZelTextureplacementpropsList', 'array(xdr_ZelTextureplacementprops)')
define('xdr_ZelParamData', 'wtext, xdr_ZelParamvalue, wtext[260]')
define('xdr_ZelWorksheetResult', 'wtext, enum, wtext[260]')
define('xdr_ZelCalvoidParametersSetInput', 'array(xdr_ZelParamData), array(xdr_ZelParamData), enum')
define('xdr_ZelCalvoidParametersSetResult',
       'array(xdr_ZelWorksheetResult), array(xdr_ZelWorksheetResult), enum')
define('xdr_ZelCalvoidParametersSet', 'array(xdr_ZelParamData), array(xdr_ZelParamData), enum, '
       'array(xdr_ZelWorksheetResult), array(xdr_ZelWorksheetResult), enum')
# Import features and interface data.
# flag bits travel one word each, 0 or 1
define('xdr_ZelFlags3', 'bool, bool, bool')
define('xdr_ZelEdgeData', 'int, vector(int, 2), vector(enum, 2), array(vector(uv, 2)), '
       'pointer(xdr_Vrq_curve), pointer(xdr_Vrq_curve), pointer(xdr_Vrq_curve)')
define('xdr_ZelIntfData', 'enum, double, vector(uv, 3), growable(xdr_ZelSurfaceData), '
       'growable(xdr_ZelSurfacePtrArray), growable(xdr_ZelEdgeData), '
       'growable(xdr_ZelNamedGeomitem)')
union('xdr_ZelImportSource', {1: 'pointer(xdr_ZelIntfData)', -1: 'pointer(xdr_ZelIntfData)'},
      'wstr')
union('xdr_ZelImportRedefine', {0: 'xdr_ZelFlags3', 1: 'xdr_ZelImportSource'}, 'pass')
# Analysis items: a presence flag, then (when it is set) the array of the type.
_SURFACES = 'bool, [if 1=1: array(pointer(xdr_ZelSurfaceData))]'
union('xdr_ZelAnalysisGeomitem', dict(
    [(t, '[>=252001271: bool, [if 1=1: array(pointer({pointer(xdr_ZelSurfaceData), '
         'array(xdr_ZelEdgeData)}))] | ' + _SURFACES + ']') for t in (5, 176)] +
    [(t, 'bool, [if 1=1: array(pointer(xdr_Vrq_curve))]') for t in (21, 62, 66, 180)] +
    [(25, 'bool, [if 1=1: array(xdr_ZelPointSet4)]'),
     (57, 'bool, [if 1=1: array(pointer(xdr_ZelSurfacePtrArray))]')]), 'int',
      head='wtext, enum')
define('xdr_ZelImportfeatData', 'enum, wtext, handle, xdr_ZelFlags3')
define('xdr_ZelIntfFlags', 'bool, bool, bool, enum, enum')
define('xdr_ZelIntfCounts', 'int, int, int, int, double, double, int')
define('xdr_ZelImportCreateOpts', ', '.join(['uint'] * 7) + ', enum, enum, enum, uint')
# Records of single API areas.
for _name, _text in (
        ('xdr_ZelWeldInfo', 'vector(double, 2), ' + ', '.join(['double'] * 6)),
        ('xdr_ZelWeldIntermittence', 'enum, enum, double, double, int'),
        ('xdr_ZelWeldFillet', 'enum, enum, double'),
        ('xdr_ZelWeldGroove', 'enum, double, double, double, double'),
        ('xdr_ZelWeldPlug', 'enum, double'), ('xdr_ZelWeldSlot', 'enum, double'),
        ('xdr_ZelWeldSpot', 'enum, int, double, double'),
        ('xdr_ZelElemNumberSpec', 'int, enum, int'),
        ('xdr_ZelXsecType', 'enum, enum'), ('xdr_ZelRelationArgTypes', 'enum, enum'),
        ('xdr_ZelXsecGeometry', 'int, int, handle'),
        ('xdr_ZelXsecMassProps', 'double, double, double, double, vector(double, 3), '
         'vector(double, 9), vector(double, 9), vector(double, 9), vector(double, 3), '
         'vector(double, 9)'),
        ('xdr_ZelViewDisplay', ', '.join(['enum'] * 6)),
        ('xdr_ZelDimAttachOpts', 'enum, enum, enum'),
        ('xdr_ZelOrdinateRef', 'enum, int, xdr_ZelDimAttachOpts, enum'),
        ('xdr_ZelPrintSize', 'enum, double, double'),
        ('xdr_ZelPrintPlacement', 'double, vector(double, 2), enum, enum, enum, '
         'vector(double, 4), enum, double'),
        ('xdr_ZelPrinterOptions', 'xdr_ZelAppName, enum, enum, path, enum, enum, path, path, '
         'xdr_ZelPrintSize, int, enum, enum, enum, double, enum'),
        ('xdr_ZelCustomUnit', 'path, enum, vector(double, 2), path'),
        ('xdr_ZelDimDispdata', 'enum, vector(double, 27), vector(double, 27), '
         'double, double, double, double'),
        ('xdr_ZelHullClasscode', 'wtext, xdr_ZelParamvalue'),
        ('xdr_ZelParamRange', 'enum, xdr_ZelParamvalue'),
        ('xdr_ZelCalvoidParam', 'wtext, xdr_ZelParamvalue, wtext'),
        ('xdr_ZelCalvoidResult', 'wtext, enum, wtext'),
        ('xdr_ZelHullVertex', 'pnt3, enum'),
        ('xdr_ZelTaskArg', 'wtext, xdr_ZelValueData'),
        ('xdr_ZelRmdtCavityLayout', 'int, enum, int, int, int, int, ' + ', '.join(['double'] * 7)),
        ('xdr_ZelRmdtWorkpiece', 'enum, enum, pnt3, pnt3, double, double, double, pnt3, pnt3, int'),
        ('xdr_ZelStrnSection4', 'double, double, double, double'),
        ('xdr_ZelStrnSection3v', 'double, double, double, vector(double, 2)'),
        ('xdr_ZelStrnSection4v', 'double, double, double, double, vector(double, 2)'),
        ('xdr_ZelTKUIRect', 'int, int, int, int'),
        ('xdr_ZelUIArcSpec', 'xdr_ZelUIRect, xdr_ZelIntPair, xdr_ZelIntPair'),
        ('xdr_ZelTKUIArcSpec', 'xdr_ZelTKUIRect, xdr_ZelIntPair, xdr_ZelIntPair'),
        ('xdr_ZelUIGridOpts', ', '.join(['int'] * 4 + ['enum'] * 6 + ['int'] * 4)),
        ('xdr_ZelShellCounts', 'int, int, int, int'),
        ('xdr_ZelTKUICell', 'int, xdr_ZelTKUIValue, int'),
        ('xdr_ZelDrivingFunction', 'wtext, handle'),
        ('xdr_ZelSubharness', 'int, wtext, handle'),
        ('xdr_ZelFamtableMdlitem', 'enum, wtext, handle'),
        ('xdr_ZelMdlnamePair', 'wtext, wtext'),
        ('xdr_ZelExtHighlight', 'int, int, int, handle'),
        ('xdr_ZelShellSurface', 'int, handle'),
        ('xdr_ZelXhatchSpacing', 'int, double, double'),
        ('xdr_ZelOffsetXsecSegment', 'enum, uv, uv'),
        ('xdr_ZelInterference', 'handle, handle, handle'),
        ('xdr_ZelBendSurfInfo', 'enum, handle, double, wtext, wtext, double, item, enum'),
        ('xdr_ZelAsmitem', 'item, wtext, compath'),
        ('xdr_ZelElemtreeXml', 'enum, wtext, int, int, wstr'),
        ('xdr_ZelAppearance', 'double, double, double, double, double, vector(double, 3), '
         'vector(double, 3), double, wtext, wtext, wtext, wtext'),
        ('xdr_ZelTexturePlacement', 'enum, enum, vector(double, 12), ' +
         ', '.join(['double'] * 7) + ', enum, enum'),
        ('xdr_ZelLightSource', 'xdr_ZelUnits32, enum, enum, vector(double, 3), '
         'vector(double, 3), vector(double, 3), double, enum'),
        ('xdr_ZelVktLayer', 'int, int, xdr_ZelUnits81, xdr_ZelUnits81, int, int, int, int'),
        ('xdr_ZelAnalysisTypeDef', 'wtext, ' + ', '.join(['handle'] * 13)),
        ('xdr_ZelExtobjCallbacks', 'int, ' + ', '.join(['handle'] * 8)),
        # an unsigned value for the releases that know it, else an int
        ('xdr_ZelSysAttribute', 'wtext, [>252005020 and <260000000 or >262005069 and <270000000 '
         'or >272005090: uint | int]'),
        ('xdr_ZelSectionReplaceStatus', '[>199820 and <200000 or >=209820: enum]')):
    define(_name, _text)
# Records with lists.
for _name, _text in (
        ('xdr_ZelBackupTarget', 'xdr_Zel_object_info'),
        ('xdr_ZelFeatureInfo', 'int, int, int, enum, int, xdr_ZelFeatInfoDescr, uint, wchar[32], '
         'wchar[32], int, array(wstr, n=10), wchar[32], enum, xdr_ZelFeatInfoNames, '
         'xdr_ZelFeatInfoFlags, [>=169617: int, array(xdr_ZelFeatInfoSelection, n=16)]'),
        ('xdr_ZelObjectDescriptor', 'xdr_ZelObjNamePair, xdr_ZelObjTypedNames, xdr_ZelObjTriple, '
         '[>=139411: xdr_ZelObjNamePair], ptrs({xdr_ZelObjNamePair, xdr_ZelObjNamePair, '
         'xdr_ZelObjTriple, int, int}), ptrs({wchar[32], wchar[81], wchar[32], wchar[32], '
         'vector(int, 7), int}), ptrs(xdr_Zel_object_value), ptrs(xdr_ZelObjectList)'),
        ('xdr_ZelGtol', ', '.join(['[>=282006341: text[80] | vector(char, 80)]'] * 4) +
         ', int, int, double, xarray(xdr_ZelGtolRef, max=1000), '
         '[>=129336: int, int, [if 10>=1: xarray(int, max=25)]], '
         '[>=159502: int, array(xdr_ZelGtolRefValue, n=12)], '
         '[>=169534: pnt3, int, [if 15>=1: vector(pnt3, n=15)], int, int], [>=189649: int]'),
        # the second name travels when the word before it is 1
        ('xdr_ZelGroupDef', 'path, int, [if 2=1: path], enum, enum, double, '
         'int, [if 7>0: counted(xdr_ZelGroupNamedValue, n=7)], enum, '
         'int, [if 10>0: counted(xdr_ZelGroupMember, n=10)], '
         'int, [if 12>0: counted(xdr_ZelGroupPaths, n=12)], '
         'int, [if 14>0: counted(enum, n=14)], int, [if 16>0: ptrs(pnt3, n=16)]'),
        # nested records of the older calls
        ('xdr_ZelLineStyleDef', 'wchar[32], wchar[32], wchar[32], wchar[32], double, int, '
         '[if 6>0: counted(double, n=6)], wchar[32], wchar[32]'),
        ('xdr_ZelDimension', 'double, int, vector(double, 2), wchar[80], '
         '[>=282006341: text[80] | vector(char, 80)], [>=129336: int], [>=209718: int, enum]'),
        ('xdr_ZelUdfElement', 'int, wchar[80], double, int, [if 1=4: pnt3], [if 1!=4: handle], '
         '[>=129329: int, int, [if 8>0: xarray(int, max=25)], int]'),
        ('xdr_ZelFemConstraint', 'int, int, int, int, '
         'array({int, int, xdr_ZelModelGeomEdges, int}, n=4), int, int, '
         '[if 7=1: vector(xdr_ZelFemIdValue, 6)], [if 7!=1: vector(xdr_ZelFemElemRef, 6)], '
         'int, int, [>=169500: xdr_ZelModelGeomEdges]'),
        ('xdr_ZelModelGeometry', 'double, int, vector(xdr_ZelModelGeomFace, n=2), int, '
         'vector(xdr_ZelModelGeomCurve, n=4)'),
        # printing, retrieval, cables, objects, groups, model geometry, features
        ('xdr_ZelPlotOptions', 'xdr_ZelAppName, int, vector(double, 2), int, double, int, '
         'vector(double, 2), int, vector(double, 2), int, int, int'),
        ('xdr_ZelSymDefRetrieve', 'path, xdr_ZelPathTrunc, int, enum'),
        ('xdr_ZelTableRetrieve', 'path, xdr_ZelPathWhole, int'),
        ('xdr_ZelSurfaceProps', 'double, double, double, double, int, double, pnt3, '
         '[>=179611: pnt3, double, double, xdr_ZelCmdString, xdr_ZelCmdString, '
         'xdr_ZelCmdString, double, enum, vector(vector(double, 4), 3), int, float, float, '
         'float, float, float, [>242001490 and <250000000 or >=252002021: int, int]]'),
        ('xdr_ZelBeamSection', 'int, int, path, xdr_ZelFemValue, vector(xdr_ZelFemValue, 2), '
         'xdr_ZelFemValue, xdr_ZelFemValue, ' + ', '.join(['vector(xdr_ZelFemValue, 2)'] * 5) +
         ', vector(double, 2)'),
        ('xdr_ZelCableRoute', 'enum, int, [if 2>0: ptrs(xdr_ZelSelection, n=2)], int, '
         'double, double, double'),
        ('xdr_ZelCableLocation', 'int, [if 1>0: counted(xdr_ZelCablePoints, n=1)], int, path, '
         'int, int'),
        ('xdr_ZelObjNamePair', 'xdr_ZelCmdString, xdr_ZelCmdString'),
        ('xdr_ZelObjTypedNames', 'enum, xdr_ZelCmdString, xdr_ZelCmdString'),
        ('xdr_ZelObjectList', 'xdr_ZelCmdString, xdr_ZelCmdString, ptrs({xdr_ZelObjNamePair, '
         'xdr_ZelObjNamePair, xdr_ZelObjTriple, int, int}), ptrs(xdr_Zel_object_value)'),
        ('xdr_ZelGroupPaths', 'int, vector(int, n=1), int, int, [if 4>0: counted(path[32])]'),
        ('xdr_ZelHandlePairList', 'int, [if 1>0: vector(vector(handle, 2), n=1)], int'),
        ('xdr_ZelModelGeomLoops', 'int, [if 1>0: counted(xdr_ZelModelGeomEdges, n=1)], int, '
         '[if 3>0: counted(int, n=3)]'),
        ('xdr_ZelModelGeomFace', 'int, int, xdr_ZelSurfaceNurbs, int, '
         '[if 4>0: counted(xdr_ZelModelGeomLoops, n=4)]'),
        ('xdr_ZelModelGeomCurve', 'int, vector(int, 2), vector(int, 2), int, '
         '[if 4>0: counted(vector(uv, 2), n=4)]'),
        ('xdr_ZelFeatInfoSelection', 'enum, xdr_ZelSelection'),
        ('xdr_ZelFeatTripleList', 'int, int, int, array(xdr_ZelFeatTriple)'),
        ('xdr_ZelFeatIntList', 'array(int)'),
        ('xdr_ZelFemRef', 'int, int, xdr_ZelModelGeomEdges, int'),
        ('xdr_ZelFemRefOnly', 'xdr_ZelFemRef'),
        ('xdr_ZelFemNamedRef', 'path, xdr_ZelFemRef'),
        ('xdr_ZelFemRefTriple', 'xdr_ZelFemRef, double, double, double'),
        ('xdr_ZelFemBeam', 'path, xdr_ZelFemRef, int, vector(double, 2), vector(double, 2)'),
        ('xdr_ZelFemBarEnds', 'int, int, [>=169500: xdr_ZelModelGeomEdges], pnt3, pnt3'),
        ('xdr_ZelFemSection', 'path, pnt3, int, double, double, double, vector(double, 2), '
         'double, double, ' + ', '.join(['vector(double, 2)'] * 4) + ', double, '
         'vector(double, 2), vector(double, 2)'),
        ('xdr_ZelFemSectionRef', 'xdr_ZelFemRef, xdr_ZelFemSection'),
        ('xdr_ZelFemOrientRef', 'xdr_ZelFemRef, xdr_ZelFemOrient'),
        ('xdr_ZelFemMassList', 'double, xdr_ZelModelGeomEdges'),
        ('xdr_ZelFemMass', 'double, int, int, [>=169500: xdr_ZelModelGeomEdges], pnt3'),
        ('xdr_ZelFemElemRef', 'int, path'),
        ('xdr_ZelVrmlObject', 'name, name, name, int, int, uint, [if 6!=0: bytes]'),
        # the interface table's name of the same wire
        ('xdr_ZelVrmlObjectData', 'name, name, name, int, int, uint, [if 6!=0: bytes]'),
        ('xdr_ZelPecktable', 'int, [if 1>0: array({double, double, int, '
         '[if 3>0: array(double, n=3), array(double, n=3)]}, n=1)]'),
        ('xdr_ZelLinestyleData', 'name, name, name, name, double, int, '
         '[if 6>0: array(double, n=6)], name, name'),
        ('xdr_ZelExtRefInfo', 'enum, [<242002271 or >250000000 and <=252002280: counted(handle) '
         '| array(handle, n=3), int]'),
        ('xdr_ZelTessellation', 'handle, int, array(pnt3, n=2), array(pnt3, n=2), int, '
         'array(vector(int, 3), n=5)'),
        ('xdr_ZelTextureProperties', 'charbuf[260], double, charbuf[260], charbuf[260], double, '
         'enum, vector(double, 12), int, float, float, float, float, float'),
        ('xdr_ZelTextureFiles', 'charbuf[260], charbuf[260], charbuf[260]'),
        ('xdr_ZelTexturePlacementList', 'array(xdr_ZelTexturePlacement)'),
        ('xdr_ZelXsecCompGeom', 'array(int), int, handle'),
        ('xdr_ZelXsecCompGeomList', 'array(xdr_ZelXsecCompGeom)'),
        ('xdr_ZelSnapshotConstraint', 'enum, array(handle), double, enum, enum'),
        ('xdr_ZelTextOutline', 'array(pnt3)'),
        ('xdr_ZelZoneSection', 'int, int, array(int)'),
        ('xdr_ZelZoneSectionFlip', 'int, int, array(int), int'),
        ('xdr_ZelPipelineObject', 'enum, pnt3, pnt3, pnt3, pnt3, pnt3, xdr_ZelUnits32, int, int, '
         'array(xdr_ZelParameter)'),
        ('xdr_ZelXsecExclude', 'handle, array(int)'),
        ('xdr_ZelXhatchStyle', 'int, array({int, double, double, int, xdr_ZelColor})'),
        ('xdr_ZelXhatchCompArray', 'int, array(int), int, handle'),
        ('xdr_ZelCalvoidInputSet', 'array(xdr_ZelCalvoidParam), array(xdr_ZelCalvoidParam), enum'),
        ('xdr_ZelCalvoidResultSet', 'array(xdr_ZelCalvoidResult), array(xdr_ZelCalvoidResult), enum'),
        ('xdr_ZelCalvoidDataSet', 'xdr_ZelCalvoidInputSet, xdr_ZelCalvoidResultSet'),
        ('xdr_ZelAnalysisParam', 'wtext, enum, wtext, int, [if 4=1: array(xdr_ZelParamvalue)]'),
        ('xdr_ZelPoints2', 'pnt3, pnt3'),
        ('xdr_ZelExplodeDir', 'enum, xdr_ZelPoints2, double'),
        ('xdr_ZelExplodeMove', 'array(compath), xdr_ZelExplodeDir'),
        ('xdr_ZelExpldMoveData', 'enum, pnt3, pnt3, double'),
        ('xdr_ZelExpldMove', 'tagged(compath), xdr_ZelExpldMoveData'),
        ('xdr_ZelImportLayer', 'wtext, int, array(int), enum'),
        ('xdr_ZelImportView', 'pnt3, double, double, double, double, double, pnt3, double, '
         'wtext, wtext, wtext, wtext, wtext, wtext'),
        ('xdr_ZelImportAttr', 'wtext, int, int, double, wtext, int, int, xref(wtext), int'),
        ('xdr_ZelImportNote', 'double, wtext, int'),
        ('xdr_ZelImportCurveSet', 'int, array(xdr_ZelIntPair), array(xdr_ZelIntPair), pnt3, pnt3'),
        ('xdr_ZelImportName', 'wtext, int, int'),
        ('xdr_ZelIdLists', 'array(int), array(array(int))'),
        ('xdr_ZelImportMesh', 'int, growable({pnt3, int}), growable({pnt3, uv}), '
         'growable({vector(int, 3), vector(int, 3), vector(int, 3), pnt3})'),
        ('xdr_ZelImportExtend', 'array(xdr_ZelImportLayer), array(xdr_ZelImportView), '
         'array({int, int, int}), growable(xdr_ZelImportAttr), array(xdr_ZelImportNote), '
         'growable(xdr_ZelImportCurveSet), array(xdr_ZelImportName), array(xdr_ZelIdLists), '
         'growable(xdr_ZelImportMesh)')):
    define(_name, _text)


# Shared routines of the generated family built on the shared records.
for _name, _text in (
        ('xdr_ZelFeatrefRef', 'ref(xdr_ZelFeatref)'),
        ('xdr_ZelParameterRef', 'ref(xdr_ZelParameter)'),
        ('xdr_ZelToolRef', 'ref(xdr_ZelTool)'), ('xdr_ZelToolArgs', 'xdr_ZelTool, handle'),
        ('xdr_ZelFeatureIdsOptions', 'handle, int, [if 2>0: array(int, n=2)], int, '
         '[if 4>0: array(enum, n=4)] [1, 3, 2, 5, 4]'),
        ('xdr_ZelHandleEnumPair', 'enum, handle [2, 1]'),
        ('xdr_ZelFeatdefArgs', 'int, [if 1>0: counted(xdr_ZelHandleEnumPair, n=1)], wstr [2, 1, 3]'),
        ('xdr_ZelEnumIntPair', 'enum, int'), ('xdr_ZelEnumIntPair2', 'enum, int'),
        ('xdr_ZelLayerItemArgsR19', 'xdr_ZelLayer, xdr_ZelEnumIntPair2'),
        ('xdr_ZelModelitemLayerItem', 'item, xdr_ZelLayerItem'),
        ('xdr_ZelExtobjClassEnum', 'xdr_ZelExtobjClass, enum'),
        ('xdr_ZelStatusMaterial', 'enum, xdr_ZelMaterial'),
        ('xdr_ZelParamvalueResult', 'xdr_ZelParamvalue, enum [2, 1]'),
        ('xdr_ZelRuleResult', 'enum, xdr_ZelRule'),
        ('xdr_ZelLayerItemResult', 'enum, xdr_ZelLayerItem [2, 1]'),
        ('xdr_ZelFeatureErrorsResult', 'enum, xdr_ZelFeatureErrors [2, 1]')):
    define(_name, _text)

# Shared routines of the generated family that the record tables name, in
# the table's notation.
for _name, _text in (
        ('xdr_ZelPath32', 'path[32]'),
        # (a name of 32 characters in path form is xdr_ZelPath32's wire)
        ('xdr_ZelCableIdArgs', 'handle, path[32]'),
        ('xdr_ZelHandlePath32', 'handle, path[32]'),
        ('xdr_zelfem_beam_xsec_args', 'handle, path[32]'),
        ('xdr_ZelDimattachment', 'vector(handle, 2)'),
        ('xdr_ZelDrawingSheetInfo', 'enum, int, int, int, int'),
        ('xdr_ZelDrawingViewDisplay', 'enum, enum, enum, enum, enum, enum'),
        ('xdr_ZelDtmpntarrResult', 'int, int'),
        ('xdr_ZelOutline', 'vector(pnt3, 2)'),
        ('xdr_ZelDwgtableInfo', 'int, pnt3, int, int, xdr_ZelOutline, double, double, double'),
        ('xdr_ZelFunctionRef', 'wtext[32], handle'),
        ('xdr_ZelGetZelPid_out', 'enum, ulong'),
        ('xdr_ZelHandleIdArgs', 'handle, int'), ('xdr_ZelHandleIntRec', 'handle, int'),
        ('xdr_ZelImportfeatIdMap', 'int, enum, int'),
        ('xdr_ZelIntHandle', 'int, handle'), ('xdr_ZelIntPair2', 'int, int'),
        ('xdr_ZelLayoutArgs', 'handle, handle, int'),
        ('xdr_ZelMaterialdata', ', '.join(['double'] * 14) +
         ', path[32], double, path[32]'),
        ('xdr_ZelOptPoint3d', 'pointer(pnt3)'),
        ('xdr_ZelParamLimit', 'enum, xdr_ZelParamvalue'),
        ('xdr_ZelPatmembLeaderGet_in', 'enum, handle, handle'),
        ('xdr_ZelPrintPlacementOptions',
         'double, vector(double, 2), enum, enum, enum, vector(double, 4), enum, double'),
        ('xdr_ZelRelfuncArg', 'enum, enum'),
        ('xdr_ZelSelectionEnvOption', 'enum, int'),
        ('xdr_ZelSurfaceTessellation', 'handle, int, array(pnt3, n=2), array(pnt3, n=2), int, '
         'array(vector(int, 3), n=5)'),
        ('xdr_ZelTaskArgument', 'wtext[32], xdr_ZelValueData'),
        ('xdr_ZelUnitConversion', 'double, double'),
        ('xdr_ZelDoublePair', 'double, double'), ('xdr_ZelRay', 'pnt3, pnt3'),
        ('xdr_ZelPlaneFrame', 'vector(double, 3), vector(double, 3), vector(double, 3), '
         'vector(double, 3)'),
        ('xdr_ZelRgbColor', 'double, double, double'),
        ('xdr_ZelWeldFilletdata', 'enum, enum, double'),
        ('xdr_ZelWeldGroovedata', 'enum, double, double, double, double'),
        ('xdr_ZelWeldPlugdata', 'enum, double'), ('xdr_ZelWeldSlotdata', 'enum, double'),
        ('xdr_ZelWeldSpotdata', 'enum, int, double, double'),
        ('xdr_ZelXmlMessage', 'enum, wtext, int, int, wstr'),
        ('xdr_ZelXsecArgs', 'handle, handle'),
        ('xdr_ZelUISize', 'int, int'),
        ('xdr_ZelUIArc', 'xdr_ZelUIRect, xdr_ZelUIPoint, xdr_ZelUIPoint'),
        ('xdr_dbg_cl_data_compare_in', 'wstr, wstr, int'),
        ('xdr_zel_search_component_set_in', 'wstr, wstr'),
        ('xdr_zeldim_dimension_args', 'handle, handle, int, int'),
        ('xdr_zeldrw_dim_args', 'handle, handle, int, int'),
        ('xdr_zelmsg_double_range', 'pointer(uv)'),
        ('xdr_zelmsg_int_range', 'pointer(vector(int, 2))')):
    define(_name, _text)


# Bar elements: two ints and the type, then the type's part behind a
# presence flag, then two ends whose record follows the type.
_FEM_BAR_PARTS = {1: 'xdr_ZelFemNameValue', 2: 'xdr_ZelFemNamedRef', 3: 'xdr_ZelFemIdValue',
                  4: 'xdr_ZelFemRefTriple', 5: 'xdr_ZelFemPair', 6: 'xdr_ZelFemBeam',
                  11: 'xdr_ZelFemBarEnds', 12: 'xdr_ZelFemSection'}
_FEM_BAR_ENDS = {5: 'xdr_ZelFemSectionRef', 2: 'xdr_ZelFemOrientRef'}


def _fem_bar_ends(t):
    end = _FEM_BAR_ENDS.get(t, 'xdr_ZelFemRef')
    return ', pointer(%s), pointer(%s)' % (end, end)


union('xdr_Zel_fem_bar_element', dict(
    [(t, 'flag(%s)' % r + _fem_bar_ends(t)) for t, r in _FEM_BAR_PARTS.items()] +
    [(t, 'int' + _fem_bar_ends(t)) for t in (21, 22, 23, 24)] +
    [(25, '[>=209727: flag(xdr_ZelFemOrient) | int]' + _fem_bar_ends(25))]),
    'int' + _fem_bar_ends(0), head='int, int')
define('xdr_ZelStrnSection2', 'double, double')
# The record tables name each beam section shape by its word (in two
# spellings): that many doubles, the wire of the section sizes above (six
# and five: a trailing pair; four; two; circles and squares one).
for _word, _n in (('channel', 6), ('lsection', 6), ('hollowellipse', 5), ('hollowrect', 4),
                  ('ibeam', 4), ('diamond', 2), ('ellipse', 2), ('hollowcircle', 2),
                  ('rectangle', 2), ('circle', 1), ('square', 1)):
    for _spelled in (_word, _word.capitalize()):
        define('xdr_ZelStrn%ssectdata' % _spelled, ', '.join(['double'] * _n))


# Records the record tables name by a spelling of their own whose wire is a
# core record's: table spelling -> core routine.
TABLE_SPELLINGS = {
    'xdr_ZelAnalysisTypeRegister_in': 'xdr_ZelAnalysisTypeDef',
    'xdr_ZelCableParam': 'xdr_ZelLnstkParam',
    'xdr_ZelDimensionDispdata': 'xdr_ZelDimDispdata',
    'xdr_ZelFemmeshData': 'xdr_ZelFemmeshExport',
    'xdr_ZelImportfeatAttributes': 'xdr_ZelImportCreateOpts',
    'xdr_ZelImportfeatExtend': 'xdr_ZelImportExtend',
    'xdr_ZelImportfeatFlags': 'xdr_ZelFlags3',
    'xdr_ZelImportfeatRedefSource': 'xdr_ZelImportRedefine',
    'xdr_ZelIntfDataSource': 'xdr_ZelImportSource',
    'xdr_ZelIntfOptions': 'xdr_ZelIntfCounts',
    'xdr_ZelPrintPrinterOptions': 'xdr_ZelPrinterOptions',
    'xdr_ZelQuickprintSize': 'xdr_ZelPrintSize',
    'xdr_ZelQuickprintView': 'xdr_ZelViewDisplay',
    'xdr_ZelSectionEntityReplace_out': 'xdr_ZelSectionReplaceStatus',
    'xdr_ZelSelectionRec': 'xdr_ZelSelection',
    'xdr_ZelSolidMassProperty': 'xdr_ZelMassProperty',
    'xdr_ZelUvProjection': 'xdr_ZelPointSet4',
    'xdr_ZelXsecXhatch': 'xdr_ZelXhatchSpacing',
    'xdr_char32_transcode': 'xdr_ZelText32',
    'xdr_char81_transcode': 'xdr_ZelLine81',
    'xdr_wchar_buf260': 'xdr_ZelPathBuf',
}
# Records of the core that only the record tables describe.
for _name, _text in (
        ('xdr_ZelPathBuf', 'wchar[260]'),
        ('xdr_ZelExtdataSlot', 'pointer(xdr_ZelExtdataClass), name, int'),
        # an allocated narrow string of any length: u_int length, then the bytes
        ('xdr_char_str_any', 'string'),
        # a narrow text in a buffer of the record, which fixes the width (at
        # most 260 in the tables); the wire is the same for any text that fits
        ('xdr_char_str_transcode', 'charbuf[260]'),
        ('xdr_ZelMdldata', 'wchar[80], wchar[10], wchar[260], wchar[20], wchar[80], int, '
         '[>=140001: int]'),
        ('xdr_ZelHandleAndMdldata', 'handle, pointer(xdr_ZelMdldata)'),
        # a handle of 0 sends nothing more
        ('xdr_ZelHandleCurve', 'handle, [if 1!=0: xdr_Vrq_curve]'),
        ('xdr_ZelHandleSurface', 'handle, [if 1!=0: xdr_ZelSurfaceData]'),
        # the count travels once
        ('xdr_ZelHandleXarList', 'int, [if 1>0: vector(handle, n=1)]'),
        ('xdr_ZelSelectionRecList', 'int, [if 1>0: vector(xdr_ZelSelectionRec, n=1)]'),
        ('xdr_ZelMdlfileAttributes', 'wtext[40], [>252005020 and <260000000 or >262005069 and '
         '<270000000 or >272005090: uint | int]'),
        ('xdr_ZelMenuActionStrings', 'string, string, uint'),
        ('xdr_ZelMetafileData', 'int, int, [if 2>0: bytes] [3, 2, 1]'),
        ('xdr_opaque_handle', 'handle'), ('xdr_opaque_handle2', 'handle'),
        # the field routines of the building blocks
        ('xdr_ZelModelitem', 'item'), ('xdr_ZelName', 'name'), ('xdr_ZelPath', 'path'),
        ('xdr_ZelPoint3d', 'pnt3'), ('xdr_ZelMatrix', 'matrix'), ('xdr_wstring', 'wstr'),
        ('xdr_wchar_str_new', 'wtext'), ('xdr_char_str_dyn', 'cstr'),
        # each curve arm by its own routine: the type, then the arm's fields
        ('xdr_ZelCurvePoint', 'int, pnt3'), ('xdr_ZelCurveTwoPoints', 'int, pnt3, pnt3'),
        ('xdr_ZelCurvePointPair', 'int, pnt3, pnt3'),
        ('xdr_ZelCurveThreePoints', 'int, pnt3, pnt3, pnt3, double, double, double'),
        ('xdr_ZelCurveText', 'int, path, pnt3, double, int, path, double, double, double, double'),
        ('xdr_ZelCurveVectorsValue', 'int, pnt3, pnt3, double'),
        ('xdr_ZelCurveNurbs', 'int, int, int, int, int, xarray(double), xarray(double), '
         'xarray(pnt3)'),
        ('xdr_ZelCurveVectorsValues', 'int, pnt3, pnt3, pnt3, double, double, double, double'),
        ('xdr_ZelCurvePointArray', 'int, int, xarray(pnt3)'),
        # the arms of a drawing view
        ('xdr_ZelViewGeneral', 'int, int, pnt3'),
        ('xdr_ZelViewProjection', 'handle, int, int, pnt3, double, matrix')):
    define(_name, _text)
union('xdr_ZelMenuItemId', {1: 'int', 2: 'int', 3: 'double, int, int', 4: 'xdr_ZelCmdString',
                            5: 'wstr'}, 'pass')


# The fixed vectors of the older records, one routine per element type and count.
for _name, _text in (
        ('xdr_ZelDouble2', 'vector(double, 2)'), ('xdr_ZelDouble4', 'vector(double, 4)'),
        ('xdr_ZelDouble6', 'vector(double, 6)'), ('xdr_ZelDouble9', 'vector(double, 9)'),
        ('xdr_ZelDouble2x2', 'vector(vector(double, 2), 2)'),
        ('xdr_ZelDouble3x2', 'vector(vector(double, 2), 3)'),
        ('xdr_ZelDouble3x3', 'vector(vector(double, 3), 3)'),
        ('xdr_ZelDouble3x4', 'vector(vector(double, 4), 3)'),
        ('xdr_ZelInt2', 'vector(int, 2)'), ('xdr_ZelInt28', 'vector(int, 28)'),
        ('xdr_ZelInt50', 'vector(int, 50)'), ('xdr_ZelInt100', 'vector(int, 100)'),
        ('xdr_ZelHandle2', 'vector(handle, 2)'), ('xdr_ZelFloat2', 'vector(float, 2)'),
        ('xdr_ZelWchar32', 'wchar[32]'), ('xdr_ZelWchar80', 'wchar[80]')):
    define(_name, _text)


# Rows of the older tables written by hand (the interface table names them
# in its hand: cells): their wire, for the checks.
OLDER_HAND = {}
for _name, _text in (
        ('xdr_zel_open_object_window_out', 'int'),
        ('xdr_zel_read_file_to_zel_in',
         'wstr, handle, int, [>=189638: [if 3=28: pointer(int), counted(int)]]'),
        ('xdr_zel_write_file_from_zel_in',
         'wstr, handle, int, [>=189638: [if 3=28: pointer(int), counted(int)]]'),
        ('xdr_msg_find_out', 'int, [if 1!=0: string(max=100000)]'),
        ('xdr_zeldev_load_text_file_in',
         'wstr, int, [if 2=1: wstr], [if 2=2: wstr], [if 2!=1 and 2!=2: string]'),
        ('xdr_zelgr_put_multi_polylines_in', 'int, xarray(int, max=1000), xarray(pnt3, max=1000)'),
        ('xdr_zeldb_xsec_component_out', 'int, xarray(int, max=1000), handle, int'),
        ('xdr_zel_export_plot_file_in', 'handle, wstr, xdr_ZelPlotOptions'),
        ('xdr_zeldrw_retrieve_tableR20_in',
         'handle, xdr_ZelTableRetrieve, pnt3, [>=209752: int | default(1)]'),
        ('xdr_zeldrw_retrieve_table_in',
         'handle, xdr_ZelTableRetrieve, pnt3, int, handle, [>252001510: pointer(item) | item]'),
        ('xdr_zeldb_get_surface_props_out', 'xdr_ZelSurfaceProps, int'),
        ('xdr_zeldb_set_surface_props_in', 'handle, int, int, int, xdr_ZelSurfaceProps'),
        ('xdr_zel_get_selection_in', 'xdr_ZelFileInfo'),
        ('xdr_zelfem_get_beam_xsec_properties_out', 'xdr_ZelBeamSection, int'),
        ('xdr_zeldb_face_contour_containment_out', 'xdr_ZelHandlePairList'),
        ('xdr_zelcbl_get_wire_harnesses_out', 'xarray(handle, max=20), int'),
        ('xdr_zelappdata_list_data_in_class_out',
         '[>169604: int, array(int, n=1), tagged(xdr_ZelCmdString, n=1), int | '
         'int, array(int, n=1), tagged(string, n=1), int]'),
        ('xdr_zelappdata_list_classes_out',
         '[>169604: int, tagged(xdr_ZelCmdString, n=1), int | int, tagged(string, n=1), int]'),
        ('xdr_zelptn_get_pattern_out',
         'pointer({enum, [>=252004031 and <=259999999 or >=262004051: enum | again(1)], int, '
         'xdr_ZelFeatTripleList, xdr_ZelFeatTripleList, array(xdr_ZelFeatIntList)}), int'),
        ('xdr_zelfem_get_mesh_controls_out',
         'int, array({int, int, int, int, array(xdr_ZelFemRef, n=4), [if 3=5: int], '
         '[if 3!=5: double]}, n=1)'),
        ('xdr_zelfem_get_mass_elements_out',
         'int, array({int, int, pointer(xdr_ZelFemMass), pointer(xdr_ZelFemRef)}, n=1)'),
        ('xdr_zelfem_get_shell_pairs_out',
         'int, [if 1>0: array({xdr_ZelModelGeomEdges, xdr_ZelModelGeomEdges, int, int, int, '
         'wtext}, n=1)]'),
        ('xdr_zeldb_create_group_in',
         'handle, pointer(xdr_ZelGroupDef), flag(xdr_ZelIdVector), '
         'flag({enum, enum, enum, int, [if 4>0: counted(xdr_ZelIdVector, n=4)]}), int')):
    define(_name, _text)
    OLDER_HAND[_name] = _text
# lists of lists and interleaved vertices (packed by code)
OLDER_HAND['xdr_zeldb_get_solid_volumes_out'] = 'int count, counts, per count ints'
OLDER_HAND['xdr_zelcbl_get_assy_connectors_out'] = 'int count, counts, per count ints, int'
OLDER_HAND['xdr_zel_compute_global_interference_out'] = 'int, int count, pairs, counts, handles'
OLDER_HAND['xdr_zeldb_surface_tessellation_out'] = 'int n, vertices, int, uv, int m, m x int[3], int'
# size bytes of narrow text after their size (packed by code: object_data)
OLDER_HAND['xdr_zeldb_write_object_data_in'] = 'handle, text[32], int size, text[size]'
OLDER_HAND['xdr_zeldb_read_object_data_out'] = 'opt<int> size, text[size], int'


# Rows of the generated tables written by hand (hand: cells and hand marks):
# their wire, for the checks.
GEN1_HAND = {}
_NEWER_STATUS = '>262005170 and <270000001 or >272005220'
_COLLECTED = '>232000280 and <240000000 or >%d'
for _name, _text in (
        ('xdr_ZelSolidRegenerate_in', 'handle, enum'),
        ('xdr_ZelElementChildrenGet_in', 'handle, handle, int, [if 3>0: array(handle, n=3)]'),
        ('xdr_ZelNoteCreate_in', 'handle, array(path[81]), [>=209724: pointer(item)]'),
        ('xdr_ZelMenuStringsSelect_out', 'enum, int, again(2), counted(wstr, n=2)'),
        ('xdr_ZelCurveToNURBS_out', '[%s: {enum, [if 1=0: optref(xdr_ZelCurvedata)]} | '
         '{optref(xdr_ZelCurvedata), enum}]' % _NEWER_STATUS),
        ('xdr_ZelEdgeToNURBS_out', '[%s: {enum, [if 1=0: optref(xdr_ZelCurvedata)]} | '
         '{optref(xdr_ZelCurvedata), enum}]' % _NEWER_STATUS),
        ('xdr_ZelSurfaceToNURBS_out', '[%s: {enum, [if 1=0: optref(xdr_ZelSurfaceData)]} | '
         '{optref(xdr_ZelSurfaceData), enum}]' % _NEWER_STATUS),
        ('xdr_ZelGraphicsMultiPolylinesDraw_in',
         'int, [if 1>0: array(int, n=1), int, array(pnt3, n=3)]'),
        ('xdr_ZelDrawingDimAttachsGet_out', 'enum, [%s: array(handle), array(xdr_ZelOrdinateRef) '
         '| pointer(handle), pointer(xdr_ZelOrdinateRef)]' % (_COLLECTED % 242000320)),
        ('xdr_ZelDgmParametersGet_out', 'enum, [%s: array(xdr_ZelParameter), '
         'array(xdr_ZelParamvalue) | pointer(xdr_ZelParameter), pointer(xdr_ZelParamvalue)]'
         % (_COLLECTED % 242000320))):
    define(_name, _text)
    GEN1_HAND[_name] = _text
_MENU_COMMAND = '[>=209807: xdr_ZelCmdString | vector(char, 32)]'
for _name, _text in (
        ('xdr_ZelSolidInit_out', 'handle, enum'),
        ('xdr_ZelAssemblySimprepRetrieve_out', 'handle, enum'),
        ('xdr_ZelSolidDisplay_in', 'handle'),
        ('xdr_ZelMacroLoad_in', '[>209739: wstr | wchar[256]]'),
        ('xdr_ZelSimprepdataGet_out', 'enum, int, [if 2=1: xdr_ZelSimprepdata]'),
        ('xdr_ZelToolModelGet_out', '[>199742: wtext | name], enum, enum'),
        ('xdr_ZelExtdataSlotCreate_in', 'xdr_ZelExtdataClass, ref(name)'),
        ('xdr_ZelMfgCreate_in', 'wtext[32], enum, [if 2=2: wstr], [if 2=81: wstr], '
         '[if 2!=2 and 2!=81: [<=282007330: wstr]]'),
        ('xdr_ZelFileOpen_in', 'wstr, wstr, array(wtext), array(wtext[32]), '
         '[>=252004131 and <=259999999 or >=262004111: wstr], wstr'),
        ('xdr_ZelObjModelsCheckOut_in', 'enum, wtext[32], int, counted(wtext[40], n=3), int, '
         '[if 5=1: counted(int, n=3)], int'),
        ('xdr_ZelMenuFromStringsRegister_in', 'vector(char, 32), wtext[32], int, '
         'counted(wstr, n=3), int, [if 5=1: counted(wstr, n=3)], int, '
         '[if 7=1: counted(wstr, n=3)]'),
        ('xdr_ZelMenubarmenuPushbuttonAdd_in', 'vector(char, 32), vector(char, 32), '
         'vector(char, 81), vector(char, 81), %s, enum, handle, wtext[40]' % _MENU_COMMAND),
        ('xdr_ZelMenubarmenuChkbuttonAdd_in', 'vector(char, 32), vector(char, 32), '
         'vector(char, 81), vector(char, 81), %s, enum, handle, wtext[40]' % _MENU_COMMAND),
        ('xdr_ZelMenubarMenuAdd_in',
         'vector(char, 32), vector(char, 81), %s, enum, wtext[40]' % _MENU_COMMAND),
        ('xdr_ZelMenubarmenuMenuAdd_in', 'vector(char, 32), vector(char, 32), vector(char, 81), '
         '%s, enum, wtext[40]' % _MENU_COMMAND),
        ('xdr_ZelDimensionTextGet_out',
         'enum, [%s: array(wtext[81]) | wstr]' % (_COLLECTED % 242000320)),
        ('xdr_ZelDtlattachAlloc_in', 'enum, handle, [>252003410 and <260000000 or >262003440: '
         '[if 1=1: pnt3], [if 1=4: [>=282007401: pnt3]] | pnt3], handle')):
    define(_name, _text)
    GEN1_HAND[_name] = _text
for _name, _el, _above in (
        ('xdr_ZelDgmCompNodesCollect_out', 'xdr_ZelDgmNode', 242000320),
        ('xdr_ZelDgmWireNodesCollect_out', 'xdr_ZelDgmNode', 242000320),
        ('xdr_ZelDgmNodeConnectionGet_out', 'item', 242000320),
        ('xdr_ZelDgmitemsCollect_out', 'item', 242000320),
        ('xdr_ZelDrawingDtlgroupsCollect_out', 'item', 242000320),
        ('xdr_ZelDrawingDtlnotesCollect_out', 'item', 242000320),
        ('xdr_ZelDrawingDtlsyminstsCollect_out', 'item', 242000320),
        ('xdr_ZelDrawingSimprepsCollect_out', 'item', 242000320),
        ('xdr_ZelDrawingTablesCollect_out', 'item', 242000280),
        ('xdr_ZelDrawingSolidsCollect_out', 'handle', 242000320),
        ('xdr_ZelDrawingViewsCollect_out', 'handle', 242000280)):
    _text = 'enum, [%s: array(%s) | pointer(%s)]' % (_COLLECTED % _above, _el, _el)
    define(_name, _text)
    GEN1_HAND[_name] = _text


for _name, _text in (
        ('xdr_ZelDispdatEntsGet_out', 'int, [if 1>0: vector(xdr_ZelCurvedata, n=1)], enum'),
        ('xdr_ZelSelGroupCreate_in',
         '[%s: wstr | xdr_wchar16_vector], array(handle)' % (_COLLECTED % 242000320)),
        ('xdr_ZelSelTempGroupSet_in',
         '[%s: wstr | xdr_wchar16_vector], array(handle)' % (_COLLECTED % 242000320))):
    define(_name, _text)
    GEN1_HAND[_name] = _text
for _name, _el in (
        ('xdr_ZelDtlgroupdataItemsCollect_out', 'item'),
        ('xdr_ZelDtlnotedataLeadersCollect_out', 'handle'),
        ('xdr_ZelDtlnotedataLinesCollect_out', 'handle'),
        ('xdr_ZelDtlnotelineTextsCollect_out', 'handle'),
        ('xdr_ZelDtlsymdefdataAttachGet_out', 'handle'),
        ('xdr_ZelDtlsyminstdataLeadersCollect_out', 'handle'),
        ('xdr_ZelDtlsyminstdataVartextsCollect_out', 'handle')):
    _text = 'enum, [%s: array(%s) | pointer(%s)]' % (_COLLECTED % 242000320, _el, _el)
    define(_name, _text)
    GEN1_HAND[_name] = _text
_POPUP_NAME = '[>272005410: cstr | charbuf[%d]]'
for _name, _text in (
        ('xdr_ZelDwgtableRetrieve_in',
         'handle, path[32], xdr_ZelPathMax, int, pnt3, handle, ref(item)'),
        ('xdr_Zel2dExport_in', 'enum, path, handle, [>282006280: handle]'),
        ('xdr_ZelMfgdbMatchParamAdd_in',
         'handle, wstr, [>=272005151: charbuf[32] | xdr_char_str_any], path[81], enum'),
        ('xdr_ZelAsmcompPositionSet_in', '[>252003490 and <260000000 or >262003500: '
         'pointer(compath) | compath], item, matrix'),
        ('xdr_ZelAsmcompconstraintArrayFree_in', 'array(handle)'),
        ('xdr_ZelPopupmenuIdGet_in', _POPUP_NAME % 260),
        ('xdr_ZelPopupmenuNameGet_out', 'enum, ' + _POPUP_NAME % 32)):
    define(_name, _text)
    GEN1_HAND[_name] = _text
# lists of lists (packed by code: volumes)
GEN1_HAND['xdr_ZelSldsurfaceVolumesFind_out'] = 'int count, sizes, per size ints, int'
# slots whose wire their type chooses (packed by code: output_file, input_file)
GEN1_HAND['xdr_ZelOutputFileWrite_in'] = 'handle, wchar[40], int type, slots by type, handle'
GEN1_HAND['xdr_ZelOutputFileMdlnameWrite_in'] = 'handle, wstr, int type, slots by type, handle'
GEN1_HAND['xdr_ZelInputFileRead_in'] = 'handle, wchar[260], enum type, slots by type'


# Routines the codec packs by code of their own rather than by their fields.
BY_CODE = {'xdr_ZelSurfaceData', 'xdr_ZelExportArgs', 'xdr_ZelUnits32', 'xdr_ZelUnits81',
           'xdr_ZelCmdString', 'xdr_ZelExtdataOpaque', 'xdr_VarArg', 'xdr_var_arg',
           'xdr_var_arg_list', 'xdr_VarArgList', 'xdr_zeldb_write_object_data_in',
           'xdr_zeldb_read_object_data_out', 'xdr_zeldb_get_solid_volumes_out',
           'xdr_zelcbl_get_assy_connectors_out', 'xdr_zel_compute_global_interference_out',
           'xdr_zeldb_surface_tessellation_out', 'xdr_ZelSldsurfaceVolumesFind_out',
           'xdr_wchar16_vector', 'xdr_ZelOutputFileWrite_in', 'xdr_ZelOutputFileMdlnameWrite_in',
           'xdr_ZelInputFileRead_in'}


def known(name):
    return name in SHARED or name in UNIONS or name in BY_CODE


def spelled(name):
    """The routine the oracle knows by name: the interface table spells some
    routines with another case than the marshalling core (xdr_ZelSimprepdata,
    xdr_ZelIdpath); a single match but for case is the same wire."""
    if known(name):
        return name
    if name in TABLE_SPELLINGS:
        return TABLE_SPELLINGS[name]
    same = [n for n in list(SHARED) + list(UNIONS) + sorted(BY_CODE) if n.lower() == name.lower()]
    return same[0] if len(same) == 1 else name


def holds(name):
    """Whether the oracle can pack the named routine."""
    return known(spelled(name))


def record_fields(record):
    rec = idl.parse_record(record) if isinstance(record, str) else record
    if rec['k'] == 'none':
        return []
    if rec['k'] != 'rec':
        raise Unsupported('hand-written record %s' % rec.get('r'))
    fields = rec['fields']
    # a cell naming one shared routine is that routine's record
    while len(fields) == 1 and fields[0]['k'] == 'named' and spelled(fields[0]['r']) in SHARED:
        inner = SHARED[spelled(fields[0]['r'])]
        fields = inner['fields'] if inner['k'] == 'rec' else []
    return fields


def encode(record, values, release=NEWEST):
    c = Codec(release, True)
    fields = record_fields(record)
    try:
        c.record(fields, values)
    except (TypeError, ValueError, IndexError) as e:
        raise WireError('values do not fit the record: %s' % e)
    return bytes(c.s.out)


def decode(record, data, release=NEWEST):
    """Values of the record and the number of bytes it read."""
    c = Codec(release, False, data)
    vals = c.record(record_fields(record), None)
    return vals, c.s.pos


IDL_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'idl')
_functions = {}


def function_records(number, idl_dir=IDL_DIR):
    """(argument record, result record) of a function: its record table's
    cells, else the records its stub row derives (functions no record table
    describes); KeyError for a function that has neither."""
    key = os.path.normpath(idl_dir)
    if key not in _functions:
        import glob
        import stubrows
        cells = {}
        for path in sorted(glob.glob(os.path.join(idl_dir, '*.idl'))):
            if not os.path.basename(path).startswith(('gen1-', 'gen2-', 'older-')):
                continue
            for line in open(path, encoding='utf-8'):
                if line[:1].isdigit():
                    cols = line.rstrip('\n').split('\t')
                    cells.setdefault(int(cols[0]), (cols[2], cols[3]))
        for _, n, _, a, b in stubrows.derived_rows(idl_dir, set(cells))[0]:
            cells[n] = (a, b)
        _functions[key] = cells
    return _functions[key][number]


def main(argv):
    if argv[1:2] == ['--function'] and len(argv) >= 5:
        cells = function_records(int(argv[2]))
        argv = [argv[0], cells[0 if argv[3] == 'A' else 1]] + argv[4:]
    if len(argv) < 3:
        print(__doc__)
        return 2
    rel = NEWEST
    if '--release' in argv:
        rel = int(argv[argv.index('--release') + 1])
    print(encode(argv[1], json.loads(argv[2]), rel).hex())
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

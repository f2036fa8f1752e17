"""PNG files judged and made with the standard library alone.

png_judge.py decode FILE...  prints, per file: width height colour-type
                             and the pixel bytes in hex (8-bit, not
                             interlaced), after checking every CRC.
png_judge.py make DIR        writes the fixtures the image tests read.
"""
import struct
import sys
import zlib


def chunks(data):
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "signature"
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert zlib.crc32(kind + body) & 0xFFFFFFFF == crc, "crc of " + kind.decode()
        yield kind, body
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def decode(path):
    data = open(path, "rb").read()
    idat = b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            w, h, depth, ctype, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0
        elif kind == b"IDAT":
            idat += body
    bpp = {0: 1, 2: 3, 4: 2, 6: 4}[ctype]
    raw = zlib.decompress(idat)
    stride = w * bpp
    out = bytearray()
    prev = bytearray(stride)
    for y in range(h):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            line[i] = (line[i] + [0, a, b, (a + b) // 2, paeth(a, b, c)][f]) & 0xFF
        out += line
        prev = line
    print(w, h, ctype, out.hex())


def png(w, h, depth, ctype, rows, extra=()):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    body = [chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, 0))]
    body += [chunk(k, v) for k, v in extra]
    body += [chunk(b"IDAT", zlib.compress(raw)), chunk(b"IEND", b"")]
    return b"\x89PNG\r\n\x1a\n" + b"".join(body)


def apng(w, h, ctype, frames, shown=True, drop=(), extra=()):
    """An animated PNG; frames are (x, y, w, h, rows, delay num, den,
    dispose, blend); with shown the first frame is the image data, else
    the image data (the first frame's rows) come before any frame. Each
    later frame's data are split in two "fdAT" chunks; the sequence
    numbers in drop are left out."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    def data(rows):
        return zlib.compress(b"".join(b"\0" + r for r in rows))
    count = len(frames) if shown else len(frames) - 1
    out = [chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, ctype, 0, 0, 0)),
           chunk(b"acTL", struct.pack(">II", count, 0))]
    out += [chunk(k, v) for k, v in extra]
    seq = 0
    for i, (x, y, fw, fh, rows, num, den, dispose, blend) in enumerate(frames):
        if i == 0 and not shown:
            out.append(chunk(b"IDAT", data(rows)))
            continue
        out.append(chunk(b"fcTL", struct.pack(">IIIIIHHBB", seq, fw, fh, x, y, num, den, dispose, blend)))
        seq += 1
        if i == 0:
            out.append(chunk(b"IDAT", data(rows)))
            continue
        z = data(rows)
        for part in (z[:len(z) // 2], z[len(z) // 2:]):
            if seq not in drop:
                out.append(chunk(b"fdAT", struct.pack(">I", seq) + part))
            seq += 1
    out.append(chunk(b"IEND", b""))
    return b"\x89PNG\r\n\x1a\n" + b"".join(out)


def animations():
    red, blue, half_blue = bytes([255, 0, 0, 255]), bytes([0, 0, 255, 255]), bytes([0, 0, 255, 128])
    green = bytes([0, 255, 0, 255])
    three = [(0, 0, 3, 2, [red * 3] * 2, 5, 100, 0, 0),
             (1, 0, 2, 1, [half_blue * 2], 0, 0, 1, 1),
             (0, 1, 1, 1, [green], 1, 0, 0, 0)]
    grey = [(0, 0, 2, 1, [bytes([10, 10, 10] * 2)], 1, 10, 0, 0),
            (0, 0, 1, 1, [bytes([20, 20, 20])], 1, 10, 2, 0),
            (1, 0, 1, 1, [bytes([30, 30, 30])], 1, 10, 0, 0)]
    return {
        "anim.apng": apng(3, 2, 6, three),
        "anim_previous.apng": apng(2, 1, 2, grey),
        "anim_missing.apng": apng(3, 2, 6, three, drop=(2,)),
        "anim_hidden.apng": apng(1, 1, 6, [(0, 0, 1, 1, [blue], 0, 0, 0, 0), (0, 0, 1, 1, [red], 2, 1, 0, 0)],
                                 shown=False),
        "anim_outside.apng": apng(3, 2, 6, [three[0], (3, 0, 1, 1, [green], 1, 1, 0, 0)]),
        "anim_palette.apng": apng(2, 1, 3, [(0, 0, 2, 1, [bytes([0, 1])], 1, 1, 0, 0),
                                            (1, 0, 1, 1, [bytes([0])], 1, 1, 0, 0)],
                                  extra=[(b"PLTE", bytes([255, 0, 0, 0, 0, 255])), (b"tRNS", bytes([255, 0]))]),
    }


def make(folder):
    fixtures = {
        # Grey 8-bit with a transparent grey level: opaque grey at depth 24.
        "grey_trns.png": png(2, 1, 8, 0, [bytes([10, 200])], [(b"tRNS", struct.pack(">H", 10))]),
        # Palette of two entries, the second half transparent.
        "palette.png": png(2, 1, 8, 3, [bytes([0, 1])],
                           [(b"PLTE", bytes([255, 0, 0, 0, 0, 255])), (b"tRNS", bytes([255, 128]))]),
        # 16-bit RGB: stripped to 8 bits.
        "rgb16.png": png(1, 1, 16, 2, [bytes([0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC])]),
        # 2-bit grey: expanded to 8 bits (level 1 of 3 is 85).
        "grey2.png": png(2, 1, 2, 0, [bytes([0b01110000])]),
        # Rows that end early.
        "short.png": png(2, 2, 8, 2, [bytes(6)])[:-20],
    }
    fixtures.update(animations())
    for name, data in fixtures.items():
        open(folder + "/" + name, "wb").write(data)
    open(folder + "/textmode.png", "wb").write(b"\x89PNG\n\x1a\n" + fixtures["rgb16.png"][8:])


def big(folder):
    """A 40 KB animation of 4096 x 4096 pixels: a red first frame and 40
    frames of one pixel each, every one a canvas of the whole size."""
    red = bytes([255, 0, 0, 255])
    frames = [(0, 0, 4096, 4096, [red * 4096] * 4096, 1, 10, 0, 0)]
    frames += [(i, 0, 1, 1, [bytes([i, 255, 0, 255])], 1, 10, 0, 0) for i in range(40)]
    open(folder + "/big.apng", "wb").write(apng(4096, 4096, 6, frames))


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        for p in sys.argv[2:]:
            decode(p)
    elif sys.argv[1] == "big":
        big(sys.argv[2])
    else:
        make(sys.argv[2])

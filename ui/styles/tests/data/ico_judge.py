"""ICO and CUR files of one image judged with the standard library alone.

ico_judge.py FILE...  prints, per file: type width height byte8 byte9 and
                      then, for a palette DIB, "dib" bits colours and the
                      pixels as red green blue alpha in hex (rows top
                      down); for a PNG, "png" and its byte count.
"""
import struct
import sys


def judge(path):
    data = open(path, "rb").read()
    zero, kind, count = struct.unpack("<HHH", data[:6])
    assert zero == 0 and kind in (1, 2) and count == 1
    w, h, b8, b9, _, size, offset = struct.unpack("<BBBBIII", data[6:22])
    assert offset == 22 and offset + size == len(data), "directory size"
    head = " ".join(str(v) for v in (kind, w or 256, h or 256, b8, b9))
    body = data[offset:]
    if body[:8] == b"\x89PNG\r\n\x1a\n":
        print(head, "png", len(body))
        return
    (hsize, dw, dh2, planes, bits, comp, isize) = struct.unpack("<IiiHHII", body[:24])
    assert hsize == 40 and planes == 1 and comp == 0 and bits in (4, 8)
    dh = dh2 // 2
    colours = 1 << bits
    table = [struct.unpack("<BBBB", body[40 + 4 * i:44 + 4 * i]) for i in range(colours)]
    xor_row = (dw * bits + 31) // 32 * 4
    and_row = (dw + 31) // 32 * 4
    bits_at = 40 + 4 * colours
    assert isize == (xor_row + and_row) * dh and bits_at + isize == len(body), "image size"
    mask_at = bits_at + xor_row * dh
    out = bytearray()
    for y in range(dh):
        r = dh - 1 - y
        for x in range(dw):
            line = body[bits_at + r * xor_row:]
            i = (line[x // 2] >> (4 if x % 2 == 0 else 0)) & 15 if bits == 4 else line[x]
            m = (body[mask_at + r * and_row + x // 8] >> (7 - x % 8)) & 1
            b, g, red, _ = table[i]
            out += bytes((red, g, b, 0 if m else 255))
    used = sum(1 for e in table if e != (0, 0, 0, 0))
    print(head, "dib", bits, used, out.hex())


if __name__ == "__main__":
    for p in sys.argv[1:]:
        judge(p)

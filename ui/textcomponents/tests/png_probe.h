// An 8-bit RGB or RGBA PNG decoded by python's zlib, for judging the
// pictures the suites write against an outside decoder.
#pragma once

namespace textcomp_tests {

/// A python program: for each argument "file,x,y" the file's size and the
/// colour at the point, one line "width height rrggbb" each; each file is
/// decoded once.
constexpr const char* kPngProbe = R"(
import struct, sys, zlib
decoded = {}
def decode(path):
    data = open(path, 'rb').read()
    assert data[:8] == b'\x89PNG\r\n\x1a\n'
    at, idat = 8, b''
    while at < len(data):
        n, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + n]
        if kind == b'IHDR':
            w, h, depth, colour = struct.unpack('>IIBB', body[:10])
        if kind == b'IDAT':
            idat += body
        at += 12 + n
    bpp = 4 if colour == 6 else 3
    raw, rows, prev = zlib.decompress(idat), [], bytearray(w * bpp)
    for r in range(h):
        f, line = raw[r * (w * bpp + 1)], bytearray(raw[r * (w * bpp + 1) + 1:(r + 1) * (w * bpp + 1)])
        for i in range(len(line)):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if f == 1: line[i] = (line[i] + a) & 255
            elif f == 2: line[i] = (line[i] + b) & 255
            elif f == 3: line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows
for arg in sys.argv[1:]:
    path, x, y = arg.split(',')
    if path not in decoded:
        decoded[path] = decode(path)
    w, h, bpp, rows = decoded[path]
    px = rows[int(y)][int(x) * bpp:int(x) * bpp + 3]
    print('%d %d %02x%02x%02x' % (w, h, px[0], px[1], px[2]))
)";

}  // namespace textcomp_tests

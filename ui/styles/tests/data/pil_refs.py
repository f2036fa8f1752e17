"""Reference image files judged by PIL.

pil_refs.py make DIR   writes NAME.EXT for each file below (PIL's own
                       writers where PIL has one, else a plain PNG writer
                       of the standard library) and NAME.rgba: every frame
                       as PIL shows it, RGBA rows one after the other.
pil_refs.py read FILE...  prints "WIDTH HEIGHT" of each FILE as PIL reads
                          it and writes FILE.rgba.
"""
import os
import random
import struct
import sys
import zlib

from PIL import Image


def rgba_of(im):
    """RGBA bytes of a frame; 16-bit grey keeps its high byte, as 8-bit
    readers do (PIL's own conversion clips instead)."""
    if im.mode in ("I", "I;16", "I;16B"):
        grey = bytes(min(v, 65535) >> 8 for v in im.getdata())
        return Image.frombytes("L", im.size, grey).convert("RGBA").tobytes()
    return im.convert("RGBA").tobytes()


def shown(path, size=None):
    out = bytearray()
    with Image.open(path) as im:
        if size is not None:
            im.size = size
        for i in range(getattr(im, "n_frames", 1)):
            im.seek(i)
            out += rgba_of(im)
        width, height = im.size
    return width, height, out


def noise(mode, size, seed, levels=256):
    rng = random.Random(seed)
    bands = len(Image.new(mode, (1, 1)).getbands())
    data = bytes(rng.randrange(levels) for _ in range(size[0] * size[1] * bands))
    return Image.frombytes(mode, size, data)


def png_raw(path, width, height, color, depth, samples, interlace=False, extra=b""):
    """A PNG of the given sample rows (lists of ints), filter 0 throughout,
    Adam7 passes when interlaced."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color]

    def row_bytes(row):
        if depth == 16:
            return b"".join(struct.pack(">H", v) for v in row)
        if depth == 8:
            return bytes(row)
        bits, out = 0, bytearray()
        count = 0
        for v in row:
            bits = (bits << depth) | v
            count += depth
            if count == 8:
                out.append(bits)
                bits, count = 0, 0
        if count:
            out.append(bits << (8 - count))
        return bytes(out)

    passes = [(0, 0, 1, 1)]
    if interlace:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    raw = bytearray()
    for x0, y0, dx, dy in passes:
        for y in range(y0, height, dy):
            row = []
            for x in range(x0, width, dx):
                row += samples[y][x * channels:(x + 1) * channels]
            if row:
                raw += b"\0" + row_bytes(row)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, depth, color, 0, 0, 1 if interlace else 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(bytes(raw)))
                  + chunk(b"IEND", b""))


def raw_cases(folder):
    rng = random.Random(5)
    w, h = 13, 11
    kinds = [  # name, colour type, bit depth, interlaced
        ("grey1", 0, 1, False), ("grey2", 0, 2, False), ("grey4", 0, 4, True), ("grey16", 0, 16, False),
        ("greyalpha16", 4, 16, False), ("rgb16", 2, 16, True), ("rgba16", 6, 16, False),
        ("rgb8i", 2, 8, True), ("rgba8i", 6, 8, True), ("pal2i", 3, 2, True),
    ]
    for name, color, depth, interlace in kinds:
        channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color]
        rows = [[rng.randrange(1 << depth) for _ in range(w * channels)] for _ in range(h)]
        extra = b""
        if color == 3:
            table = bytes(rng.randrange(256) for _ in range(3 << depth))
            body = b"PLTE" + table
            extra = struct.pack(">I", len(table)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        png_raw(os.path.join(folder, name + ".png"), w, h, color, depth, rows, interlace, extra)


def pil_cases(folder):
    size = (17, 9)
    grey = noise("L", size, 1)
    rgb = noise("RGB", size, 2)
    rgba = noise("RGBA", size, 3)
    pal = noise("P", size, 4, 200)
    pal.putpalette(list(noise("RGB", (200, 1), 5).tobytes()))
    pal16 = noise("P", size, 6, 16)
    pal16.putpalette(list(noise("RGB", (16, 1), 7).tobytes()))
    files = {
        "grey8.png": (grey, {}),
        "greytrns.png": (grey, {"transparency": 7}),
        "greyalpha8.png": (noise("LA", size, 8), {}),
        "rgb8.png": (rgb, {}),
        "rgbtrns.png": (rgb, {"transparency": tuple(rgb.getpixel((3, 4)))}),
        "rgba8.png": (rgba, {}),
        "pal8trns.png": (pal, {"transparency": bytes(range(0, 250, 5))}),
        "pal4.png": (pal16, {"bits": 4}),
        "bilevel.png": (noise("1", size, 9, 2).convert("1"), {}),
        "bmp1.bmp": (noise("1", size, 10, 2).convert("1"), {}),
        "bmp8.bmp": (pal, {}),
        "bmp8grey.bmp": (grey, {}),
        "bmp24.bmp": (rgb, {}),
        "bmp32.bmp": (rgba, {}),
        "baseline.jpg": (rgb.resize((40, 24)), {"quality": 90}),
        "progressive.jpg": (rgb.resize((40, 24)), {"quality": 90, "progressive": True}),
        "greyscale.jpg": (grey.resize((40, 24)), {"quality": 90}),
        "icon.ico": (noise("RGBA", (32, 32), 11), {"sizes": [(16, 16), (32, 32)]}),
    }
    for name, (im, options) in files.items():
        im.save(os.path.join(folder, name), **options)
    # PIL writes 4-bit BMP only as 8 bits: the rows of 4 and 16 bits here.
    bmp_raw(os.path.join(folder, "bmp4.bmp"), pal16, 4)
    bmp_raw(os.path.join(folder, "bmp16.bmp"), rgb, 16)


def bmp_raw(path, im, bits):
    w, h = im.size
    table = b""
    if bits == 4:
        colors = im.getpalette()[:48]
        table = b"".join(bytes([colors[3 * i + 2], colors[3 * i + 1], colors[3 * i], 0]) for i in range(16))
    stride = (w * bits + 31) // 32 * 4
    rows = bytearray()
    for y in reversed(range(h)):
        row = bytearray()
        if bits == 4:
            px = [im.getpixel((x, y)) for x in range(w)] + [0]
            row += bytes((px[x] << 4) | (px[x + 1] if x + 1 < w else 0) for x in range(0, w, 2))
        else:  # 5-5-5
            for x in range(w):
                r, g, b = im.getpixel((x, y))
                row += struct.pack("<H", ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
        rows += row + b"\0" * (stride - len(row))
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(rows), 2835, 2835, 16 if bits == 4 else 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + table + rows)


def cutout(size, seed):
    """Noise whose pixels are wholly opaque or wholly transparent."""
    im = noise("RGBA", size, seed)
    im.putalpha(noise("L", size, seed + 100, 2).point(lambda v: 255 * v))
    return im


def apng_cases(folder):
    """Three frames that change in part, for each disposal and blend. PIL's
    reader blends a frame by pasting it through its own alpha, which is
    the true "over" only for alpha 0 and 255: those frames hold no other."""
    size = (20, 12)
    first = cutout(size, 20)
    second = first.copy()
    second.paste(cutout((9, 5), 21), (4, 3))
    third = second.copy()
    third.paste(cutout((6, 8), 22), (12, 2))
    for dispose in range(3):
        for blend in range(2):
            path = os.path.join(folder, "apng_d%d_b%d.png" % (dispose, blend))
            first.save(path, save_all=True, append_images=[second, third], duration=[30, 40, 50], disposal=dispose,
                       blend=blend)
    # Half transparent frames over each other: PIL's compositing judges.
    under, over = noise("RGBA", size, 23), noise("RGBA", size, 24)
    path = os.path.join(folder, "apng_over.png")
    under.save(path, save_all=True, append_images=[over], blend=1, disposal=0)
    with open(os.path.join(folder, "apng_over.rgba"), "wb") as out:
        out.write(under.tobytes() + Image.alpha_composite(under, over).tobytes())


def write_shown(folder, name, size=None):
    path = os.path.join(folder, name)
    width, height, pixels = shown(path, size)
    with open(os.path.join(folder, os.path.splitext(name)[0] + ".rgba"), "wb") as out:
        out.write(pixels)


def main():
    if sys.argv[1] == "read":
        for path in sys.argv[2:]:
            width, height, pixels = shown(path)
            with open(path + ".rgba", "wb") as out:
                out.write(pixels)
            print(width, height)
        return
    folder = sys.argv[2]
    raw_cases(folder)
    pil_cases(folder)
    apng_cases(folder)
    for name in sorted(os.listdir(folder)):
        if name.endswith(".ico"):
            write_shown(folder, name, (32, 32))
        elif not name.endswith(".rgba") and name != "apng_over.png":
            write_shown(folder, name)


if __name__ == "__main__":
    main()

"""GIF fixtures for the image tests, with a plain LZW encoder.

gif_make.py DIR  writes the files the GIF tests read.
"""
import struct
import sys


def lzw_literals(pixels, minimum, clears=True):
    """Every pixel as its own code; with clears the table never grows past
    the first code size. Codes are packed least significant bit first."""
    clear = 1 << minimum
    size = minimum + 1
    codes = [(clear, size)]
    free = clear + 2
    first = True
    for p in pixels:
        if clears and not first and free == 2 * clear - 1:
            codes.append((clear, size))
            size, free, first = minimum + 1, clear + 2, True
        codes.append((p, size))
        if not first:
            free += 1
            if free == (1 << size) and size < 12:
                size += 1
        first = False
    codes.append((clear + 1, size))
    out, acc, have = bytearray(), 0, 0
    for code, bits in codes:
        acc |= code << have
        have += bits
        while have >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            have -= 8
    if have:
        out.append(acc)
    return bytes(out)


def blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        part = data[i:i + 255]
        out += bytes([len(part)]) + part
    return bytes(out) + b"\0"


def gif(width, height, palette, background, frames):
    head = b"GIF89a" + struct.pack("<HHBBB", width, height, 0x80 | 1, background, 0)
    head += b"".join(bytes(c) for c in palette)
    body = b""
    for f in frames:
        if f.get("gce") is not None:
            transparent, disposal, delay = f["gce"]
            packed = (disposal << 2) | (1 if transparent >= 0 else 0)
            body += b"\x21\xf9\x04" + struct.pack("<BHB", packed, delay, max(transparent, 0)) + b"\0"
        body += b"\x2c" + struct.pack("<HHHHB", f["left"], f["top"], f["w"], f["h"], 0)
        data = f.get("data") or lzw_literals(f["pixels"], 2)
        body += b"\x02" + blocks(data)
    return head + body + b"\x3b"


def main(folder):
    palette = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 9, 9)]
    # Three frames of 2 x 1, delays 0, 50 and 200 hundredths.
    three = [dict(left=0, top=0, w=2, h=1, pixels=[i % 4, (i + 1) % 4], gce=(-1, 1, d))
             for i, d in enumerate([0, 50, 200])]
    open(folder + "/three.gif", "wb").write(gif(2, 1, palette, 3, three))
    # A 1 x 1 frame on a 2 x 1 screen without graphic control: the rest is
    # the background; then a frame whose transparent pixel keeps the canvas,
    # then, after disposal 2, a fresh canvas of the transparent colour.
    partial = [dict(left=0, top=0, w=1, h=1, pixels=[0]),
               dict(left=0, top=0, w=2, h=1, pixels=[1, 2], gce=(2, 2, 10)),
               dict(left=1, top=0, w=1, h=1, pixels=[1], gce=(2, 0, 10))]
    open(folder + "/partial.gif", "wb").write(gif(2, 1, palette, 3, partial))
    # A table filled without a clear code: the code after the last free
    # entry fails; one code fewer decodes.
    count = 1 + (4096 - 6)
    full = lzw_literals([1] * (count + 1), 2, clears=False)
    fits = lzw_literals([1] * count, 2, clears=False)
    open(folder + "/full.gif", "wb").write(gif(2, 1, palette, 0, [dict(left=0, top=0, w=2, h=1, data=full)]))
    open(folder + "/fits.gif", "wb").write(gif(2, 1, palette, 0, [dict(left=0, top=0, w=2, h=1, data=fits)]))


if __name__ == "__main__":
    main(sys.argv[1])

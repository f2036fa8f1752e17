"""GIF files written by PIL's own LZW encoder, with PIL's reading of them.

gif_pil.py DIR  writes NAME.gif and NAME.rgb (every frame as PIL shows it,
RGB rows one after the other) for each picture below.
"""
import os
import random
import sys

from PIL import Image


def palette(count, seed):
    rng = random.Random(seed)
    return [rng.randrange(256) for _ in range(3 * count)]


def picture(width, height, colors, seed, runs):
    """Noise with runs up to `runs` long, so the encoder's strings reach
    from one index to hundreds."""
    rng = random.Random(seed)
    data = bytearray()
    while len(data) < width * height:
        data += bytes([rng.randrange(colors)]) * rng.randint(1, runs)
    im = Image.frombytes("P", (width, height), bytes(data[:width * height]))
    im.putpalette(palette(colors, seed))
    return im


def save(folder, name, frames, **options):
    path = os.path.join(folder, name + ".gif")
    if len(frames) == 1:
        frames[0].save(path, **options)
    else:
        frames[0].save(path, save_all=True, append_images=frames[1:], **options)
    shown = bytearray()
    with Image.open(path) as im:
        for i in range(im.n_frames):
            im.seek(i)
            shown += im.convert("RGB").tobytes()
    with open(os.path.join(folder, name + ".rgb"), "wb") as out:
        out.write(shown)


def main():
    folder = sys.argv[1]
    # 256 colours of short runs: the table fills and is cleared many times;
    # 97 x 61 is interlaced (PIL's default).
    save(folder, "noise", [picture(97, 61, 256, 1, 3)])
    # Two colours in long runs: strings of hundreds, across the decoder's
    # batches of rows.
    save(folder, "runs", [picture(1203, 70, 2, 2, 400)], interlace=False, optimize=True)
    # Frames that change only in part: PIL writes the changed rectangle,
    # kept on the canvas of the frames before.
    first = picture(120, 90, 16, 3, 12)
    second = first.copy()
    second.paste(picture(37, 23, 16, 4, 9), (50, 41))
    third = second.copy()
    third.paste(picture(120, 7, 16, 5, 30), (0, 83))
    save(folder, "frames", [first, second, third], duration=[40, 70, 100], disposal=1, interlace=False)


if __name__ == "__main__":
    main()

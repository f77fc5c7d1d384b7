#!/usr/bin/python3
"""Writes the benchmark images into a folder and times PIL decoding them.

    /usr/bin/python3 bench/image_peer.py FOLDER
Prints one line per file: "name milliseconds", the best of five decodes.
"""
import os
import sys
import time

from PIL import Image

SIZE = 4096


def photo():
    """Smooth gradients with grain, so the codecs see photo-like data."""
    noise = Image.effect_noise((SIZE, SIZE), 24)
    gradient = Image.linear_gradient("L").resize((SIZE, SIZE))
    radial = Image.radial_gradient("L").resize((SIZE, SIZE))
    red = Image.blend(gradient, noise, 0.3)
    green = Image.blend(radial, noise, 0.2)
    blue = Image.blend(gradient.transpose(Image.Transpose.ROTATE_90), radial, 0.5)
    return Image.merge("RGB", (red, green, blue)), Image.blend(radial, gradient, 0.5)


def main(folder):
    os.makedirs(folder, exist_ok=True)
    rgb, alpha = photo()
    rgba = rgb.copy()
    rgba.putalpha(alpha)
    files = {
        "rgba.png": lambda p: rgba.save(p),
        "photo.jpg": lambda p: rgb.save(p, quality=90),
        "raw.tga": lambda p: rgba.save(p, compression=None),
        "rle.tga": lambda p: rgba.save(p, compression="tga_rle"),
    }
    for name, write in files.items():
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            write(path)
        best = None
        for _ in range(5):
            start = time.perf_counter()
            with Image.open(path) as im:
                im.load()
            elapsed = (time.perf_counter() - start) * 1000
            best = elapsed if best is None else min(best, elapsed)
        print(name, "%.3f" % best)


if __name__ == "__main__":
    main(sys.argv[1])

"""The rows of a sine period drawn into the strip left..right, top..bottom
(inclusive pixels): one line "x y" per column, from numpy's sine table of
8192 samples interpolated linearly.

  viewer_oracle.py left top right bottom
"""
import sys

import numpy as np

N = 8192
left, top, right, bottom = (int(a) for a in sys.argv[1:5])
table = np.sin(2 * np.pi * np.arange(N + 2) / N)
w = right - left + 1 - 8
amp = (bottom - top + 1 - 8) // 2
for x in range(left + 4, right - 3):
    p = (x - left - 4) / w * N
    i = int(np.floor(p))
    f = p - i
    v = table[i] * (1 - f) + table[i + 1] * f
    print(x, (bottom - 4) - (v * amp + amp))

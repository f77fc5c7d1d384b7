"""Reads float32 samples of one channel from a file and prints their RMS
(over the middle, away from the codec's delay and padding) and the frequency
of the strongest rfft bin. Given a split (a sample index), prints one line
for the samples before it and one for those from it on, each measured away
from the split as well."""
import sys

import numpy as np

samples = np.fromfile(sys.argv[1], dtype=np.float32)
rate = float(sys.argv[2])
parts = [samples]
if len(sys.argv) > 3:
    split = int(sys.argv[3])
    parts = [samples[:split], samples[split:]]
for part in parts:
    middle = part[4096:-4096]
    spectrum = np.abs(np.fft.rfft(middle))
    peak = np.argmax(spectrum) * rate / len(middle)
    print(np.sqrt(np.mean(middle.astype(np.float64) ** 2)), peak)

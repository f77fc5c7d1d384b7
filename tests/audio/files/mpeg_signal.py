"""Reads float32 samples of one channel from a file and prints their RMS
(over the middle, away from the codec's delay and padding) and the frequency
of the strongest rfft bin."""
import sys

import numpy as np

samples = np.fromfile(sys.argv[1], dtype=np.float32)
rate = float(sys.argv[2])
middle = samples[4096:-4096]
spectrum = np.abs(np.fft.rfft(middle))
peak = np.argmax(spectrum) * rate / len(middle)
print(np.sqrt(np.mean(middle.astype(np.float64) ** 2)), peak)

"""The integers the FLAC fixtures were encoded from: 4096 stereo frames of
seeded uniform samples of the given depth. With a rate and an output path,
writes them as an extensible WAVE file (containers of whole bytes, the valid
bits named), the encoder's input; otherwise prints them one per line, frame
by frame."""
import struct
import sys

import numpy as np

bits = int(sys.argv[1])
rng = np.random.default_rng(bits)
values = rng.integers(-(1 << (bits - 1)), 1 << (bits - 1), size=(4096, 2), dtype=np.int64)
if len(sys.argv) < 4:
    print("\n".join(str(v) for v in values.reshape(-1).tolist()))
    sys.exit()

rate, path = int(sys.argv[2]), sys.argv[3]
width = (bits + 7) // 8
shift = 8 * width - bits
# 8-bit WAVE samples are unsigned.
offset = 128 if width == 1 else 0
data = b"".join(int((v << shift) + offset).to_bytes(width, "little", signed=width > 1) for v in values.reshape(-1).tolist())
subformat = struct.pack("<IHH8s", 1, 0, 0x10, bytes.fromhex("800000aa00389b71"))
fmt = struct.pack("<HHIIHHHHI", 0xFFFE, 2, rate, rate * 2 * width, 2 * width, 8 * width, 22, bits, 3) + subformat
body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
with open(path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", len(body)) + body)

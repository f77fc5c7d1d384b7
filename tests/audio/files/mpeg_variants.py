"""Writes variants of the MPEG fixtures into the output folder: the Layer III
data in a RIFF WAVE data chunk (followed by a chunk of sync-like bytes),
behind a 300-byte ID3v2 tag, behind 1000 and 2000 bytes of junk without 0xFF,
behind an ID3v2 tag that claims 2^28 - 1 bytes, and the program stream with
its first audio packet claiming more bytes than follow."""
import os
import struct
import sys

import numpy as np

data_dir, out = sys.argv[1], sys.argv[2]
mp3 = open(os.path.join(data_dir, "sine44k_l3.mp3"), "rb").read()
mpg = bytearray(open(os.path.join(data_dir, "sine44k_l3.mpg"), "rb").read())


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


# Format tag 0x55, 2 channels, 44100 Hz, 16000 bytes a second, block 1, no bits.
fmt = struct.pack("<HHIIHH", 0x55, 2, 44100, 16000, 1, 0)
trailer = b"\xff\xfb\x90\x64" * 64
body = (b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(mp3)) + mp3
        + b"junk" + struct.pack("<I", len(trailer)) + trailer)
write("riff.wav", b"RIFF" + struct.pack("<I", len(body)) + body)

# Tag contents that look like frame syncs: only the tag size may pass them.
write("id3.mp3", b"ID3\x03\x00\x00" + syncsafe(290) + (b"\xff\xfb\x90\x64" * 73)[:290] + mp3)
write("id3_huge.mp3", b"ID3\x04\x00\x00\x7f\x7f\x7f\x7f" + mp3)

junk = np.random.default_rng(7).integers(0, 255, size=2000, dtype=np.uint8).tobytes()
write("junk1000.mp3", junk[:1000] + mp3)
write("junk2000.mp3", junk + mp3)

first_audio = mpg.find(b"\x00\x00\x01\xc0")
mpg[first_audio + 4:first_audio + 6] = b"\xff\xff"
write("pes_past_end.mpg", bytes(mpg))

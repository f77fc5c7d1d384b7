"""Writes variants of the MPEG fixtures into the output folder: the Layer III
data in a RIFF WAVE data chunk (followed by a chunk of sync-like bytes),
behind a 300-byte ID3v2 tag, behind 1000 and 2000 bytes of junk without 0xFF,
behind an ID3v2 tag that claims 2^28 - 1 bytes, and the program stream with
its first audio packet claiming more bytes than follow. Also streams whose
format changes after one second: Layer I sines written here (mono then
stereo, stereo then mono, 44.1 kHz then 22.05 kHz)."""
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


def layer1_sine(rate, channels, seconds=1.0, frequency=100.0):
    """MPEG Layer I frames (no CRC, no padding) of a sine carried by subband 0
    alone in every channel. Subband 0 passes up to rate / 64, so the tone
    stays below 344 Hz at every rate used here."""
    mpeg1 = rate in (44100, 48000, 32000)
    rates = (44100, 48000, 32000) if mpeg1 else (22050, 24000, 16000)
    kbps = 128 if mpeg1 else 64
    bitrates = ((32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448) if mpeg1
                else (32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256))
    header = (0xFFF << 20 | (1 if mpeg1 else 0) << 19 | 3 << 17 | 1 << 16
              | (bitrates.index(kbps) + 1) << 12 | rates.index(rate) << 10 | (3 if channels == 1 else 0) << 6)
    frame_bytes = 12 * kbps * 1000 // rate * 4
    bits = 15  # allocation 14
    scalefactor = 3  # 1.0
    frames = -(-int(rate * seconds) // 384)
    n = np.arange(frames * 12)
    codes = []
    for x in 0.5 * np.sin(2 * np.pi * frequency * n / (rate / 32)):
        # The decoder's dequantisation inverted: the code with its top bit flipped is
        # a two's-complement fraction f, and the sample is (f + 2^(1-bits)) * 2^bits / (2^bits - 1).
        f = x * (2**bits - 1) / 2**bits - 2.0 ** (1 - bits)
        signed = int(np.clip(round(f * 2 ** (bits - 1)), -(2 ** (bits - 1)), 2 ** (bits - 1) - 2))
        codes.append((signed % 2**bits) ^ 2 ** (bits - 1))
    data = bytearray()
    for frame in range(frames):
        fields = [(header, 32)]
        fields += [(14 if band == 0 else 0, 4) for band in range(32) for _ in range(channels)]
        fields += [(scalefactor, 6)] * channels
        fields += [(codes[frame * 12 + s], bits) for s in range(12) for _ in range(channels)]
        value = length = 0
        for field, width in fields:
            value, length = value << width | field, length + width
        value <<= frame_bytes * 8 - length
        data += value.to_bytes(frame_bytes, "big")
    return bytes(data)


write("mono_stereo.mp1", layer1_sine(44100, 1) + layer1_sine(44100, 2))
write("stereo_mono.mp1", layer1_sine(44100, 2) + layer1_sine(44100, 1))
write("44k_22k.mp1", layer1_sine(44100, 2) + layer1_sine(22050, 2))

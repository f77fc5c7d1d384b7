"""Writes WAV, AIFF and MAF fixtures into the folder given as the argument.

Integer PCM WAV files come from the standard wave module, AIFF and AIFC files
from aifc, the rest (float WAV, the extensible tag, odd chunks, MAF) are packed
with struct. For every file that must load, <name>.expected holds the samples
the reader must produce, as little-endian float32, channel after channel, and
one line on standard output says

    name channels frames rate bits isFloat peak

Expected floats follow the conversion rules from the same integers.
"""

import math
import os
import struct
import sys
import warnings
import wave

import numpy as np

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import aifc

folder = sys.argv[1]
rng = np.random.default_rng(20261213)
f32 = np.float32


def samples(bits, frames, channels, extremes=()):
    """Random signed integers of the given width, the extremes first."""
    lo, hi = -(1 << (bits - 1)), (1 << (bits - 1)) - 1
    values = rng.integers(lo, hi, size=frames * channels, endpoint=True, dtype=np.int64)
    values[: len(extremes)] = extremes
    return values.reshape(frames, channels)


def integer_floats(values, bits, single_precision=False):
    """The float of every integer sample by the rule of its width."""
    if bits == 8:
        return values.astype(f32) * (f32(1) / f32(127))
    if bits == 16:
        return values.astype(f32) * (f32(1) / f32(32767))
    if bits == 24:
        return values.astype(f32) * (f32(1) / f32(8388607))
    if single_precision:
        return values.astype(f32) * f32(4.656613428188905e-10)
    return (values.astype(np.float64) * 4.656613150633165e-10).astype(f32)


def pcm_bytes(values, bits, order="<"):
    """Interleaved integer samples; 8-bit ones are the values as given."""
    flat = values.reshape(-1)
    if bits == 8:
        return flat.astype(np.uint8 if order == "<" else np.int8).tobytes()
    if bits == 24:
        words = flat.astype("<i4").tobytes()
        little = b"".join(words[i : i + 3] for i in range(0, len(words), 4))
        if order == "<":
            return little
        return b"".join(little[i : i + 3][::-1] for i in range(0, len(little), 3))
    return flat.astype(order + {16: "i2", 32: "i4", 64: "i8"}[bits]).tobytes()


def expect(name, floats, rate, bits, is_float, peak=0.0):
    """Records what loading the file must give; floats is frames x channels."""
    frames, channels = floats.shape
    with open(os.path.join(folder, name + ".expected"), "wb") as f:
        f.write(np.ascontiguousarray(floats.T).astype("<f4").tobytes())
    print(name, channels, frames, rate, bits, int(is_float), repr(float(peak)))


def write(name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Integer PCM WAV through the wave module.
def wave_file(name, values, bits, rate, single_precision=False):
    with wave.open(os.path.join(folder, name), "wb") as w:
        w.setnchannels(values.shape[1])
        w.setsampwidth(bits // 8)
        w.setframerate(rate)
        w.writeframes(pcm_bytes(values + 127 if bits == 8 else values, bits))
    expect(name, integer_floats(values, bits, single_precision), rate, bits, False)


# 8-bit bytes 0, 127, 254, 255 are the values -127, 0, 127, 128 around the offset 127.
wave_file("u8_mono.wav", samples(8, 300, 1, [-127, 0, 127, 128]).clip(-127, 128), 8, 8000)
wave_file("s16_stereo_1000.wav", samples(16, 1000, 2, [-32768, 32767, 0]), 16, 44100)
wave_file("s16_mono.wav", samples(16, 777, 1, [-32768, 32767]), 16, 22050)
wave_file("s24_stereo.wav", samples(24, 500, 2, [-8388608, 8388607, -1]), 24, 48000)
# Mono 32-bit integers go through the single-precision vector path, stereo
# ones through the double factor.
wave_file("s32_mono.wav", samples(32, 600, 1, [-(1 << 31), (1 << 31) - 1, 1 << 30]), 32, 96000, True)
wave_file("s32_stereo.wav", samples(32, 600, 2, [-(1 << 31), (1 << 31) - 1, 1 << 30]), 32, 96000)
# Ten channels: the reader keeps the first eight of every frame.
ten = samples(16, 200, 10)
with wave.open(os.path.join(folder, "s16_ten_channels.wav"), "wb") as w:
    w.setnchannels(10)
    w.setsampwidth(2)
    w.setframerate(44100)
    w.writeframes(pcm_bytes(ten, 16))
expect("s16_ten_channels.wav", integer_floats(ten[:, :8], 16), 44100, 16, False)


# WAV files packed by hand: float data, other tags, other chunks.
def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def chunk(cid, payload, size=None):
    size = len(payload) if size is None else size
    return cid + struct.pack("<I", size) + payload + (b"\0" if len(payload) % 2 else b"")


def fmt(tag, channels, rate, bits, extra=b""):
    block = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits) + extra)


def float_values(frames, channels):
    values = rng.uniform(-1.5, 1.5, size=(frames, channels))
    values[0, 0] = -0.0
    return values


# Float chunks carry the 2-byte extension size, which the reader skips.
mono = float_values(900, 1).astype("<f4")
write("f32_mono.wav", riff(fmt(3, 1, 44100, 32, b"\0\0"), chunk(b"data", mono.tobytes())))
expect("f32_mono.wav", mono, 44100, 32, True)
# More than one 512-frame block of stereo, with a chunk after the data.
stereo = float_values(1300, 2).astype("<f4")
write("f32_stereo.wav", riff(fmt(3, 2, 48000, 32, b"\0\0"), chunk(b"data", stereo.tobytes()), chunk(b"LIST", b"tail")))
expect("f32_stereo.wav", stereo, 48000, 32, True)
doubles = float_values(400, 2)
write("f64_stereo.wav", riff(fmt(3, 2, 44100, 64, b"\0\0"), chunk(b"data", doubles.astype("<f8").tobytes())))
expect("f64_stereo.wav", doubles.astype(f32), 44100, 64, True)

# An odd LIST chunk of 13 bytes is followed by one pad byte.
listed = samples(16, 100, 2)
write("odd_list.wav", riff(fmt(1, 2, 22050, 16), chunk(b"LIST", b"INFOISFT\x01\0\0\0x"), chunk(b"data", pcm_bytes(listed, 16))))
expect("odd_list.wav", integer_floats(listed, 16), 22050, 16, False)
# A data chunk shorter than one frame loads no frames.
write("short_data.wav", riff(fmt(1, 2, 44100, 16), chunk(b"data", b"\1\2")))
expect("short_data.wav", np.zeros((0, 2), dtype=f32), 44100, 16, False)

# Files the WAV reader refuses.
extensible = struct.pack("<HHI", 22, 16, 3) + b"\0\0\0\0\x10\0\x80\0\0\xaa\0\x38\x9b\x71"
write("extensible.wav", riff(fmt(0xFFFE, 2, 44100, 16, extensible), chunk(b"data", b"\0" * 8)))
write("empty_data.wav", riff(fmt(1, 2, 44100, 16), chunk(b"data", b"")))


# AIFF through the aifc module; samples are big-endian and 8-bit ones signed.
def aiff_file(name, values, bits, rate, rounded, single_precision=False):
    with aifc.open(os.path.join(folder, name), "wb") as a:
        a.aiff()
        a.setnchannels(values.shape[1])
        a.setsampwidth(bits // 8)
        a.setframerate(rate)
        a.writeframes(pcm_bytes(values, bits, ">"))
    expect(name, integer_floats(values, bits, single_precision), rounded, bits, False)


aiff_file("s16_stereo.aiff", samples(16, 1000, 2, [-32768, 32767]), 16, 44100.4, 44100)
aiff_file("s8_mono.aiff", samples(8, 300, 1, [-128, 0, 127]), 8, 22050.5, 22051)
aiff_file("s24_mono.aiff", samples(24, 250, 1, [-8388608, 8388607]), 24, 44100, 44100)
aiff_file("s32_mono.aiff", samples(32, 250, 1, [-(1 << 31), 1 << 30]), 32, 48000, 48000, True)
aiff_file("s32_stereo.aiff", samples(32, 250, 2, [-(1 << 31), 1 << 30]), 32, 48000, 48000)
ten = samples(16, 120, 10)
with aifc.open(os.path.join(folder, "s16_ten_channels.aiff"), "wb") as a:
    a.aiff()
    a.setnchannels(10)
    a.setsampwidth(2)
    a.setframerate(32000)
    a.writeframes(pcm_bytes(ten, 16, ">"))
expect("s16_ten_channels.aiff", integer_floats(ten[:, :8], 16), 32000, 16, False)
with aifc.open(os.path.join(folder, "compressed.aifc"), "wb") as a:
    a.aifc()
    a.setnchannels(1)
    a.setsampwidth(2)
    a.setframerate(44100)
    a.writeframes(b"\0\1" * 16)


def extended(x):
    """An 80-bit IEEE extended value, big-endian."""
    mantissa, exponent = math.frexp(x)
    return struct.pack(">HQ", exponent + 16382, int(mantissa * (1 << 64)))


def aiff_chunk(cid, payload):
    return cid + struct.pack(">I", len(payload)) + payload + (b"\0" if len(payload) % 2 else b"")


# An odd chunk before COMM, an SSND offset of 4 bytes and a chunk after the sound data.
packed = samples(16, 64, 2)
body = (
    b"AIFF"
    + aiff_chunk(b"ANNO", b"odd")
    + aiff_chunk(b"COMM", struct.pack(">hIh", 2, 64, 16) + extended(11025.0))
    + aiff_chunk(b"SSND", struct.pack(">II", 4, 0) + b"skip" + pcm_bytes(packed, 16, ">"))
    + aiff_chunk(b"COMT", b"\0\0")
)
write("offset.aiff", b"FORM" + struct.pack(">I", len(body)) + body)
expect("offset.aiff", integer_floats(packed, 16), 11025, 16, False)


# MAF: "MAF1", 32 unused bytes, rate, channels, frames, peak, 8 unused bytes,
# then planar 32-bit samples standing for s * peak / 2147483647.
def maf(name, values, rate, peak, channels=None):
    frames, count = values.shape
    header = b"MAF1" + bytes(32) + struct.pack("<iiif", rate, count if channels is None else channels, frames, peak)
    write(name, header + bytes(8) + np.ascontiguousarray(values.T).astype("<i4").tobytes())


peaked = samples(32, 300, 2, [(1 << 31) - 1, -(1 << 31) + 1, 0])
maf("peak_half.maf", peaked, 44100, 0.5)
scale = np.float64(f32(0.5)) / 2147483647.0
expect("peak_half.maf", (peaked.astype(np.float64) * scale).astype(f32), 44100, 32, True, 0.5)
ten = samples(32, 50, 10)
maf("ten_channels.maf", ten, 8000, 2.0)
expect("ten_channels.maf", (ten[:, :8].astype(np.float64) * (2.0 / 2147483647.0)).astype(f32), 8000, 32, True, 2.0)
maf("no_channels.maf", samples(32, 10, 1), 44100, 1.0, channels=0)

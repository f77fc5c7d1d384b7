#!/usr/bin/python3
"""Blowfish expectations from python3-cryptography's Blowfish.

Prints one case a line, hexadecimal fields:
  ecb <key> <plain> <cipher>    the reference ECB vectors, big-endian halves
  cbc <key56> <plain> <output>  a chained message as the stream writes it:
                                little-endian halves, zero vector, a short final
                                block XORed with the last whole plain block
"""
import random
import warnings

warnings.filterwarnings("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

# The 34 key/plain pairs of the reference vector set.
ECB_INPUTS = """
0000000000000000 0000000000000000
FFFFFFFFFFFFFFFF FFFFFFFFFFFFFFFF
3000000000000000 1000000000000001
1111111111111111 1111111111111111
0123456789ABCDEF 1111111111111111
1111111111111111 0123456789ABCDEF
0000000000000000 0000000000000000
FEDCBA9876543210 0123456789ABCDEF
7CA110454A1A6E57 01A1D6D039776742
0131D9619DC1376E 5CD54CA83DEF57DA
07A1133E4A0B2686 0248D43806F67172
3849674C2602319E 51454B582DDF440A
04B915BA43FEB5B6 42FD443059577FA2
0113B970FD34F2CE 059B5E0851CF143A
0170F175468FB5E6 0756D8E0774761D2
43297FAD38E373FE 762514B829BF486A
07A7137045DA2A16 3BDD119049372802
04689104C2FD3B2F 26955F6835AF609A
37D06BB516CB7546 164D5E404F275232
1F08260D1AC2465E 6B056E18759F5CCA
584023641ABA6176 004BD6EF09176062
025816164629B007 480D39006EE762F2
49793EBC79B3258F 437540C8698F3CFA
4FB05E1515AB73A7 072D43A077075292
49E95D6D4CA229BF 02FE55778117F12A
018310DC409B26D6 1D9D5C5018F728C2
1C587F1C13924FEF 305532286D6F295A
0101010101010101 0123456789ABCDEF
1F1F1F1F0E0E0E0E 0123456789ABCDEF
E0FEE0FEF1FEF1FE 0123456789ABCDEF
0000000000000000 FFFFFFFFFFFFFFFF
FFFFFFFFFFFFFFFF 0000000000000000
0123456789ABCDEF 0000000000000000
FEDCBA9876543210 FFFFFFFFFFFFFFFF
"""


def swap_halves(data):
    """Reverses the bytes of every 4-byte word."""
    return b"".join(data[i:i + 4][::-1] for i in range(0, len(data), 4))


def ecb(key, block):
    encryptor = Cipher(algorithms.Blowfish(key), modes.ECB()).encryptor()
    return encryptor.update(block) + encryptor.finalize()


def stream_output(key56, plain):
    """What the stream writes. Swapping the bytes of each word commutes with
    XOR, so the chain is ordinary CBC over the swapped words."""
    whole = len(plain) // 8 * 8
    encryptor = Cipher(algorithms.Blowfish(key56), modes.CBC(bytes(8))).encryptor()
    head = swap_halves(encryptor.update(swap_halves(plain[:whole])) + encryptor.finalize())
    last_plain = plain[whole - 8:whole] if whole else bytes(8)
    tail = bytes(b ^ m for b, m in zip(plain[whole:], last_plain))
    return head + tail


for line in ECB_INPUTS.split("\n"):
    if line.strip():
        key, plain = (bytes.fromhex(x) for x in line.split())
        print("ecb", key.hex(), plain.hex(), ecb(key, plain).hex())

rng = random.Random(1134)
for key_length in (4, 8, 56):
    key56 = bytes(rng.randrange(256) for _ in range(key_length)).ljust(56, b"\0")
    for length in (0, 3, 8, 13, 16, 17, 100):
        plain = bytes(rng.randrange(256) for _ in range(length))
        print("cbc", key56.hex(), plain.hex() or "-", stream_output(key56, plain).hex() or "-")

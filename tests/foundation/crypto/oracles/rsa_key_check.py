#!/usr/bin/python3
"""Checks an RSA key pair and blocks made with it, using python3's integers.

Reads lines from standard input, bytes in hexadecimal:
  key <key bytes L> <public key> <private key>   as RetrieveKey writes them:
                                                 n then e (or d), little-endian words
  block <plain bytes> <cipher bytes>             numbers least significant byte first
Prints "ok", or the first fault found.
"""
import math
import random
import sys

from miller_rabin import passes_rabin_miller


def number(data):
    return int.from_bytes(data, "little")


def probably_prime(w, rounds=40):
    if w < 4:
        return w in (2, 3)
    return w % 2 == 1 and passes_rabin_miller(w, [random.randrange(2, w - 1) for _ in range(rounds)])


def factor(n, e, d):
    """The factors of n from a key pair: e*d - 1 is a multiple of the group order."""
    k = e * d - 1
    t = k
    while t % 2 == 0:
        t //= 2
    rng = random.Random(1)
    for _ in range(200):
        g = rng.randrange(2, n - 1)
        x = pow(g, t, n)
        while True:
            y = x * x % n
            if y == 1:
                p = math.gcd(x - 1, n)
                if 1 < p < n:
                    return p, n // p
                break
            if y == n - 1 or x == 1:
                break
            x = y
    return None


def fail(text):
    print(text)
    sys.exit(0)


n = e = d = None
for line in sys.stdin:
    fields = line.split()
    if not fields:
        continue
    if fields[0] == "key":
        size = int(fields[1])
        public, private = bytes.fromhex(fields[2]), bytes.fromhex(fields[3])
        if len(public) != 2 * size or len(private) != 2 * size:
            fail("key records are not 2L bytes")
        n, e, d = number(public[:size]), number(public[size:]), number(private[size:])
        if number(private[:size]) != n:
            fail("the two records hold different moduli")
        if n.bit_length() != 8 * size:
            fail("modulus has %d bits, not %d" % (n.bit_length(), 8 * size))
        factors = factor(n, e, d)
        if not factors:
            fail("e*d - 1 is no multiple of the group order")
        p, q = factors
        if not (probably_prime(p) and probably_prime(q)):
            fail("the modulus is not a product of two primes")
        if p.bit_length() != 4 * size or q.bit_length() != 4 * size:
            fail("the primes are not half the modulus length")
        phi = (p - 1) * (q - 1)
        if e * d % phi != 1:
            fail("e*d is not 1 mod phi")
    elif fields[0] == "block":
        x, c = number(bytes.fromhex(fields[1])), number(bytes.fromhex(fields[2]))
        if pow(x, e, n) != c:
            fail("a cipher block is not x^e mod n")
print("ok")

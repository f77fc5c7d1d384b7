#!/usr/bin/python3
"""Big-integer expectations from python3's integers, from a fixed seed.

Prints one case a line, numbers in hexadecimal, operands of 1 to 80 32-bit digits:
  mul <a> <b> <a*b>
  div <a> <b> <a//b> <a%b> <kind>   kind: random, two-corrections, add-back, short
  pow <x> <e> <m> <pow(x, e, m)> [kind]   with e = 1, a division of x by m in 64-bit limbs
  inv <a> <m> <pow(a, -1, m)>
  cmp <a> <extra zero digits of a> <b> <extra zero digits of b> <sign>
  prime <w> <0|1>                   1 when w is prime
"""
import random

from miller_rabin import passes_rabin_miller

rng = random.Random(1135)
B = 1 << 32


def digits_of(v, base=B):
    out = []
    while v:
        out.append(v % base)
        v //= base
    return out or [0]


def number(n_digits):
    """A random number of exactly n digits (top digit non-zero)."""
    return rng.randrange(B ** (n_digits - 1), B ** n_digits)


def corrections(u, v, B=B):
    """Runs the long division with normalisation on u and v (both at least two
    digits of base B, u >= v) and returns (largest number of estimate decrements
    of one quotient digit, whether an add-back happened)."""
    bits = B.bit_length() - 1
    s = bits - digits_of(v, B)[-1].bit_length()
    un, vn = digits_of(u << s, B), digits_of(v << s, B)
    n = len(vn)
    if len(un) == len(digits_of(u, B)):
        un.append(0)
    worst, added_back = 0, False
    for j in range(len(un) - n - 1, -1, -1):
        num = un[j + n] * B + un[j + n - 1]
        qhat, rhat = divmod(num, vn[-1])
        decrements = 0
        while qhat >= B or qhat * vn[-2] > rhat * B + un[j + n - 2]:
            qhat -= 1
            rhat += vn[-1]
            decrements += 1
            if rhat >= B:
                break
        part = sum(d * B ** i for i, d in enumerate(un[j:j + n + 1]))
        rest = part - qhat * (sum(d * B ** i for i, d in enumerate(vn)))
        if rest < 0:
            added_back = True
            rest += sum(d * B ** i for i, d in enumerate(vn))
        worst = max(worst, decrements)
        rd = digits_of(rest, B)
        rd += [0] * (n + 1 - len(rd))
        un[j:j + n + 1] = rd
    return worst, added_back


def is_prime(w):
    if w < 2:
        return False
    for p in range(2, 200):
        if w % p == 0:
            return w == p
    return passes_rabin_miller(w, [2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59, 61, 67, 71])


def show(*fields):
    print(" ".join(f if isinstance(f, str) else format(f, "x") for f in fields))


for _ in range(60):
    a, b = number(rng.randint(1, 80)), number(rng.randint(1, 80))
    show("mul", a, b, a * b)
show("mul", B - 1, B - 1, (B - 1) ** 2)
show("mul", B ** 40 - 1, B ** 40 - 1, (B ** 40 - 1) ** 2)

for _ in range(60):
    a, b = number(rng.randint(1, 80)), number(rng.randint(1, 80))
    a, b = max(a, b), min(a, b)
    show("div", a, b, a // b, a % b, "random")
for a, b in [(5, 7), (B - 1, 1), (B ** 3, B ** 2 + 1), (number(12), 3)]:
    show("div", a, b, a // b, a % b, "short")

def structured_divisions(base, edges, max_extra, count, emit):
    """Emits count divisions in the given digit base of each kind (two-corrections,
    add-back), built from edge digits: divisors whose top digit is small need the
    widest normalising shift; digits close to the top of the range make the
    estimates overshoot."""
    wanted = {"two-corrections": count, "add-back": count}
    while any(wanted.values()):
        nv = rng.randint(2, max_extra + 2)
        v = [rng.choice(edges + [rng.randrange(base)]) for _ in range(nv)]
        v[-1] = v[-1] or 1
        u = [rng.choice(edges + [rng.randrange(base)]) for _ in range(nv + rng.randint(0, max_extra))]
        a = sum(d * base ** i for i, d in enumerate(u))
        b = sum(d * base ** i for i, d in enumerate(v))
        if a < b:
            continue
        worst, added_back = corrections(a, b, base)
        kind = "add-back" if added_back else "two-corrections" if worst == 2 else None
        if kind and wanted[kind]:
            wanted[kind] -= 1
            emit(a, b, kind)


structured_divisions(B, [0, 1, 2, 0x7FFFFFFF, 0x80000000, 0x80000001, 0xFFFFFFFE, 0xFFFFFFFF], 4, 8,
                     lambda a, b, kind: show("div", a, b, a // b, a % b, kind))
# Exponentiation divides in 64-bit limbs; x^1 mod m is one such division.
B64 = B * B
structured_divisions(B64, [0, 1, 2, 2 ** 63 - 1, 2 ** 63, 2 ** 63 + 1, B64 - 2, B64 - 1, B - 1, B], 3, 6,
                     lambda a, b, kind: show("pow", a, 1, b, a % b, kind))

for _ in range(24):
    m = number(rng.randint(1, 24))
    x = number(rng.randint(1, 30))
    e = number(rng.randint(1, 24))
    show("pow", x, e, m, pow(x, e, m))
for x, e, m in [(7, 0, 13), (7, 0, 1), (12345, 1, 100), (2, 65537, number(32) | 1)]:
    show("pow", x, e, m, pow(x, e, m))

count = 0
while count < 30:
    m = number(rng.randint(1, 80))
    a = rng.randrange(1, m) if rng.random() < 0.8 else number(rng.randint(1, 80))
    try:
        show("inv", a, m, pow(a, -1, m))
        count += 1
    except ValueError:
        pass

for a, pa, b, pb in [(5, 0, 5, 2), (5, 2, 5, 0), (5, 1, 6, 0), (B, 0, B - 1, 3), (0, 0, 0, 4)]:
    show("cmp", a, str(pa), b, str(pb), str((a > b) - (a < b)))
for _ in range(10):
    a, b = number(rng.randint(1, 6)), number(rng.randint(1, 6))
    show("cmp", a, str(rng.randint(0, 3)), b, str(rng.randint(0, 3)), str((a > b) - (a < b)))

table = [0, 1, 2, 3, 9, 15, 97, 103, 107, 109, 113, 121, 11449, 11663,
         B - 5, 2 ** 61 - 1, 2 ** 89 - 1, 2 ** 107 - 1, 2 ** 127 - 1, 2 ** 521 - 1, 2 ** 64 + 1, 2 ** 128 + 1,
         (2 ** 61 - 1) * (2 ** 89 - 1), 3215031751, 2152302898747, 3474749660383, 341550071728321]
# Carmichael numbers: small ones (trial division finds a factor) and
# (6k+1)(12k+1)(18k+1) ones whose factors all exceed the trial primes.
table += [561, 1105, 1729, 2465, 2821, 6601, 8911, 41041, 825265]
found = 0
k = 20
while found < 6:
    f = (6 * k + 1, 12 * k + 1, 18 * k + 1)
    if all(is_prime(p) for p in f):
        table.append(f[0] * f[1] * f[2])
        found += 1
    k += 1
while len(table) < 60:
    w = number(rng.randint(1, 8)) | 1
    table.append(w)
    if rng.random() < 0.5:
        while not is_prime(w):
            w += 2
        table.append(w)
# Numbers whose top digit is small: 2^32 + 1 (a composite), 2^32 + 15 and
# 2^64 + 13 (primes); then odd numbers of one to three digits, half of them
# with a top digit below 16, a quarter moved on to the next prime.
table += [B + 1, B + 15, B * B + 13]
for _ in range(300):
    n = rng.randint(1, 3)
    w = number(n) if rng.random() < 0.5 else rng.randrange(1, 16) * B ** (n - 1) + rng.randrange(B ** (n - 1))
    w |= 1
    if rng.random() < 0.25:
        while not is_prime(w):
            w += 2
    table.append(w)
for w in table:
    show("prime", w, "1" if is_prime(w) else "0")

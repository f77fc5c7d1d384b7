"""The Rabin-Miller test shared by the oracle scripts."""


def passes_rabin_miller(w, bases):
    """False when one of the bases proves the odd number w > 3 composite."""
    d, a = w - 1, 0
    while d % 2 == 0:
        d //= 2
        a += 1
    for b in bases:
        z = pow(b, d, w)
        if z in (1, w - 1):
            continue
        for _ in range(a - 1):
            z = z * z % w
            if z == w - 1:
                break
        else:
            return False
    return True

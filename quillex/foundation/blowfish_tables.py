"""Writes Blowfish's initial tables, which are the first hexadecimal digits of the fraction of pi, as C++."""
import sys

P_WORDS = 18
S_WORDS = 4 * 256
BITS = 32 * (P_WORDS + S_WORDS)
GUARD_BITS = 64
ONE = 1 << (BITS + GUARD_BITS)


def arctan_of_inverse(x):
    total, power, n = 0, ONE // x, 1
    while power:
        total += power // n if n % 4 == 1 else -(power // n)
        power //= x * x
        n += 2
    return total


pi = 16 * arctan_of_inverse(5) - 4 * arctan_of_inverse(239)  # Machin's formula
fraction = pi % ONE >> GUARD_BITS
words = [hex(fraction >> shift & 0xFFFFFFFF) for shift in range(BITS - 32, -1, -32)]

with open(sys.argv[1], "w") as source:
    source.write("#include <quillex/foundation/Blowfish.h>\n")
    source.write(f"const unsigned int CBlowFish::scm_auiInitP[] = {{{', '.join(words[:P_WORDS])}}};\n")
    source.write(f"const unsigned int CBlowFish::scm_auiInitS[4][256] = {{{', '.join(words[P_WORDS:])}}};\n")

"""Prints the accent folding expected from the Unicode 3.2 character data.

One line "XXXX YYYY" (hexadecimal) for every character from U+00C0 to U+FFFF
whose canonical decomposition mapping (one step) has two or more characters,
Hangul syllables and U+0344 left out: the character, then the first
character of its canonical decomposition (NFD). Every other character folds
to itself.
"""
import unicodedata

ucd = unicodedata.ucd_3_2_0

for code in range(0xC0, 0x10000):
    if 0xAC00 <= code <= 0xD7A3 or code == 0x0344:
        continue
    mapping = ucd.decomposition(chr(code))
    if mapping.startswith("<") or len(mapping.split()) < 2:
        continue
    print(f"{code:04X} {ord(ucd.normalize('NFD', chr(code))[0]):04X}")

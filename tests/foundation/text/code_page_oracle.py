"""Prints the characters of bytes 0x80..0xFF of each code page named.

Usage: code_page_oracle.py NAME... -- one line per name: the name, a tab,
then 128 hexadecimal character codes separated by blanks; U+FFFD where the
set defines nothing. The names are looked up in Python's codec registry;
where the editions the framework keeps differ from Python's codecs, the
older edition's characters are put in.
"""
import codecs
import sys

UNDEFINED = 0xFFFD

# Names the codec registry does not know.
REGISTRY_NAMES = {"IBM874": "cp874", "Apple Roman": "mac_roman"}

# ISO 8859-7:1987 lacks the three characters of 2003; ISO 8859-8:1988 has the
# overline at 0xAF and no direction marks; HP Roman-8 leaves 0x80..0x9F free.
OLDER_EDITIONS = {
    "iso8859-7": {0xA4: UNDEFINED, 0xA5: UNDEFINED, 0xAA: UNDEFINED},
    "iso8859-8": {0xAF: 0x203E, 0xFD: UNDEFINED, 0xFE: UNDEFINED},
    "hp-roman8": {b: UNDEFINED for b in range(0x80, 0xA0)},
}

for name in sys.argv[1:]:
    info = codecs.lookup(REGISTRY_NAMES.get(name, name))
    text = bytes(range(0x80, 0x100)).decode(info.name, errors="replace")
    assert len(text) == 128, name
    characters = [ord(c) for c in text]
    for byte, character in OLDER_EDITIONS.get(info.name, {}).items():
        characters[byte - 0x80] = character
    print(name + "\t" + " ".join(f"{c:04X}" for c in characters))

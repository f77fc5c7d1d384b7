"""Decodes every compressed preset of a preset file with the standard library
and compares it with the same preset of the uncompressed original.

Usage: compressed_preset_oracle.py ORIGINAL COMPRESSED
Prints "decoded N" when all N presets that were compressed decode back to the
original element, otherwise one line per difference."""

import binascii
import sys
import xml.etree.ElementTree as ET
import zlib

DECLARATION = b'<?xml version="1.0" encoding="utf-8"?>\n'


def canonical(element):
    return (element.tag, sorted(element.attrib.items()), (element.text or "").strip(),
            [canonical(child) for child in element])


def presets(path):
    return [e for e in ET.parse(path).getroot().iter() if e.tag.lower() == "preset"]


def main(original_path, compressed_path):
    problems = []
    decoded = 0
    for original, stored in zip(presets(original_path), presets(compressed_path), strict=True):
        if "compressed" in original.attrib:
            continue
        name = original.get("name")
        text = (stored.text or "").strip()
        if not text.startswith("78DA"):
            problems.append(f"{name}: text does not start with 78DA")
            continue
        data = zlib.decompress(binascii.unhexlify(text))
        if not data.startswith(DECLARATION):
            problems.append(f"{name}: no declaration line")
        if canonical(ET.fromstring(data)) != canonical(original):
            problems.append(f"{name}: decoded element differs from the original")
        expected = {"name": name, "compressed": "1"}
        if original.get("info"):
            expected["info"] = original.get("info")
        if stored.attrib != expected or len(stored):
            problems.append(f"{name}: stored element carries {sorted(stored.attrib.items())}")
        decoded += 1
    print("\n".join(problems) if problems else f"decoded {decoded}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

"""What a stored signal generator document holds, read back with xml.etree.

Usage: generator_xml_oracle.py DOCUMENT. One line per element in document
order: its path from the root ("Generator/Operations/Transform"), a space,
its attributes as "name=value" pairs sorted by name and joined by ";". An
element with text gets a second line: its path followed by "#data" and the
bytes that the text decodes to (hexadecimal digits, then zlib), as lower-case
hexadecimal."""
import binascii
import sys
import xml.etree.ElementTree as ElementTree
import zlib


def walk(element, path):
    path = path + "/" + element.tag if path else element.tag
    print(path, ";".join("%s=%s" % item for item in sorted(element.attrib.items())))
    if element.text and element.text.strip():
        print(path + "#data", zlib.decompress(binascii.unhexlify(element.text.strip())).hex())
    for child in element:
        walk(child, path)


walk(ElementTree.fromstring(sys.argv[1]), "")

"""What an envelope document holds, read back with xml.etree.

Usage: envelope_xml_oracle.py DOCUMENT. The first line lists the root's
attributes, each further line one "Point" element's, in document order; a
line is "name=value" pairs sorted by name and joined by ";"."""
import sys
import xml.etree.ElementTree as ElementTree


def attributes(element):
    return ";".join("%s=%s" % (name, value) for name, value in sorted(element.attrib.items()))


root = ElementTree.fromstring(sys.argv[1])
print(attributes(root))
for point in root.findall("Point"):
    print(attributes(point))

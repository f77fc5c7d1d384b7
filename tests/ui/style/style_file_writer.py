"""Writes a style file independently of the framework: four zero bytes, the
directory size, the data size, the zlib-compressed directory document, then
the items. Arguments: DEFINITION OUTPUT then ID=PATH[:plain] per item; an item
marked plain is stored as it is, every other one as one zlib stream."""
import struct
import sys
import zlib
import xml.etree.ElementTree as ET


def main():
    definition, output = sys.argv[1], sys.argv[2]
    root = ET.parse(definition).getroot()
    resources = root.find("resources")
    if resources is None:
        resources = ET.SubElement(root, "resources")
    data = b""
    for spec in sys.argv[3:]:
        item_id, path = spec.split("=", 1)
        plain = path.endswith(":plain")
        if plain:
            path = path[: -len(":plain")]
        with open(path, "rb") as f:
            raw = f.read()
        stored = raw if plain else zlib.compress(raw)
        element = resources.find("resource" + item_id)
        if element is None:
            element = ET.SubElement(resources, "resource" + item_id)
        element.set("id", item_id)
        element.set("offset", str(len(data)))
        element.set("size", str(len(stored)))
        element.set("compressed", "0" if plain else "1")
        data += stored
    directory = zlib.compress(b'<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root))
    with open(output, "wb") as f:
        f.write(struct.pack("<III", 0, len(directory), len(data)))
        f.write(directory)
        f.write(data)
    print(output)


main()

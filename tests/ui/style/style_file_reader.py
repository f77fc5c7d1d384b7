"""Reads a style file independently of the framework and checks that its
directory's item offsets and sizes tile the data block: prints one line
"id offset size inflated-size compressed" per item in offset order, then
"data SIZE". Exits non-zero when the header, an item's range or its zlib
stream disagrees with the bytes."""
import struct
import sys
import zlib
import xml.etree.ElementTree as ET


def main():
    with open(sys.argv[1], "rb") as f:
        raw = f.read()
    reserved, directory_size, data_size = struct.unpack_from("<III", raw, 0)
    assert reserved == 0, "reserved word"
    assert 12 + directory_size + data_size == len(raw), "sizes against the file"
    root = ET.fromstring(zlib.decompress(raw[12 : 12 + directory_size]))
    assert root.tag == "mstyle", root.tag
    data = raw[12 + directory_size :]
    items = []
    for element in root.find("resources"):
        assert element.tag == "resource" + element.get("id"), element.tag
        items.append((int(element.get("offset")), int(element.get("size")), element.get("id"), element.get("compressed")))
    items.sort()
    end = 0
    for offset, size, item_id, compressed in items:
        assert offset == end, "gap or overlap before " + item_id
        inflated = zlib.decompress(data[offset : offset + size])
        print(item_id, offset, size, len(inflated), compressed)
        end = offset + size
    assert end == len(data), "items end before the data block"
    print("data", len(data))


main()

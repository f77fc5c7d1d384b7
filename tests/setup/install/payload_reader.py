#!/usr/bin/python3
"""Independent reader of a payload: a large resource library, optionally
behind a self-extracting program's trailer. Prints, for every element that
addresses an item, its tag, its "name" and the MD5 digest of the item's bytes,
in document order."""
import bz2
import hashlib
import struct
import sys
import xml.etree.ElementTree as ET
import zlib


def main():
    data = open(sys.argv[1], 'rb').read()
    if data[-16:-8] == b'MSFXMSFX':
        size = struct.unpack('<Q', data[-8:])[0]
        data = data[len(data) - 16 - size:len(data) - 16]
    digest = data[-28:-12]
    directory_size = struct.unpack('<Q', data[-12:-4])[0]
    flags = struct.unpack('<I', data[-4:])[0]
    start = len(data) - 28 - directory_size
    stored = data[start:start + directory_size]

    def decompressor():
        return bz2.BZ2Decompressor() if flags & 4 else zlib.decompressobj()

    text = decompressor().decompress(stored) if flags & 2 else stored
    if hashlib.md5(text).digest() != digest:
        sys.exit('directory digest mismatch')
    for element in ET.fromstring(text).iter():
        if 'filestart' not in element.attrib:
            continue
        offset = int(element.attrib['filestart'])
        size = int(element.attrib['filesize'])
        item = decompressor().decompress(data[offset:start]) if flags & 1 else data[offset:offset + size]
        if len(item) != size:
            sys.exit('item size mismatch at %d' % offset)
        print(element.tag, element.attrib.get('name', ''), hashlib.md5(item).hexdigest())


main()

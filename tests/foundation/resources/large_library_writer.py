"""An independent writer of large resource libraries, for the reader's tests.

usage: large_library_writer.py OUTPUT ITEMS DIRECTORY FILE...
  ITEMS      bz2, zlib or plain: how every item is stored
  DIRECTORY  plain or compressed (with the items' algorithm; bz2 for plain items)
Each FILE becomes an element <file name="..." filestart="..." filesize="..."/>
under the root <install>. Standard library only.
"""
import bz2
import hashlib
import os
import struct
import sys
import zlib
from xml.sax.saxutils import quoteattr


def compress(data, kind):
    if kind == "bz2":
        return bz2.compress(data, 9)
    if kind == "zlib":
        return zlib.compress(data, 9)
    return data


def main():
    output, items, directory_mode = sys.argv[1:4]
    files = sys.argv[4:]
    body = bytearray()
    elements = []
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        start = len(body)
        body += compress(data, items)
        elements.append('\t<file name=%s filestart="%d" filesize="%d"/>\n'
                        % (quoteattr(os.path.basename(path)), start, len(data)))
    text = ('<?xml version="1.0" encoding="utf-8"?>\n<install name="oracle">\n'
            + "".join(elements) + "</install>\n").encode("utf-8")
    algorithm = "zlib" if items == "zlib" else "bz2"
    stored = compress(text, algorithm) if directory_mode == "compressed" else text
    flags = (1 if items != "plain" else 0) | (2 if directory_mode == "compressed" else 0) \
        | (4 if algorithm == "bz2" else 0)
    tail = hashlib.md5(text).digest() + struct.pack("<QI", len(stored), flags)
    with open(output, "wb") as f:
        f.write(bytes(body) + stored + tail)


if __name__ == "__main__":
    main()

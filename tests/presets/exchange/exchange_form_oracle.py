"""Decodes a form post of the preset exchange with the standard library.

Usage: exchange_form_oracle.py REQUEST
REQUEST holds the raw HTTP request. Prints each form field as "name=value"
in order; the "data" field is unhexlified, inflated and parsed, and printed
as its element tree: one element per line, indented by depth, with its
attributes sorted ("LastOnlineExchange" only as present, its value is a
clock's)."""

import binascii
import re
import sys
import urllib.parse
import xml.etree.ElementTree as ET
import zlib


def print_tree(element, depth):
    attributes = []
    for name, value in sorted(element.attrib.items()):
        attributes.append(name + ("=*" if name == "LastOnlineExchange" else "=" + value))
    print(" " * depth + " ".join([element.tag] + attributes))
    for child in element:
        print_tree(child, depth + 1)


def main():
    request = open(sys.argv[1], "rb").read()
    head, body = re.split(rb"\r?\n\r?\n", request, maxsplit=1)
    if not head.startswith(b"POST "):
        sys.exit("not a POST: " + head[:20].decode("latin-1"))
    for name, value in urllib.parse.parse_qsl(body.decode("ascii"), keep_blank_values=True, strict_parsing=True):
        if name != "data":
            print(name + "=" + value)
            continue
        if value != value.upper():
            sys.exit("data is not upper-case hexadecimal")
        document = zlib.decompress(binascii.unhexlify(value))
        if not document.startswith(b'<?xml version="1.0" encoding="utf-8"?>'):
            sys.exit("no declaration")
        if b"\n\t" in document:
            sys.exit("indented")
        print("data:")
        print_tree(ET.fromstring(document), 1)


main()

"""Prints an exported preset directory as one line: tag(name=value ...){children}.

The declaration must name utf-8; compressed presets show as tag(...)+hex."""
import sys
import xml.etree.ElementTree as ET

with open(sys.argv[1], 'rb') as f:
    data = f.read()
if not data.startswith(b'<?xml version="1.0" encoding="utf-8"?>'):
    print('bad declaration: %r' % data[:60])
    sys.exit(0)


def outline(e):
    attributes = ' '.join('%s=%s' % (k, v) for k, v in sorted(e.attrib.items()) if k != 'compressed')
    out = e.tag + ('(' + attributes + ')' if attributes else '')
    if 'compressed' in e.attrib and (e.text or '').strip():
        out += '+hex'
    children = list(e)
    if children:
        out += '{' + ' '.join(outline(c) for c in children) + '}'
    return out


print(outline(ET.fromstring(data)))

"""Copies a TrueType font with every family name record (name ids 1 and 16)
replaced: the name table is rebuilt at the end of the file and the table
directory points at it. Arguments: INPUT OUTPUT FAMILY."""
import struct
import sys


def main():
    source, target, family = sys.argv[1], sys.argv[2], sys.argv[3]
    with open(source, "rb") as f:
        font = bytearray(f.read())
    (count,) = struct.unpack_from(">H", font, 4)
    for i in range(count):
        entry = 12 + 16 * i
        tag, _, offset, length = struct.unpack_from(">4sIII", font, entry)
        if tag == b"name":
            break
    else:
        raise SystemExit("no name table")
    _, record_count, storage = struct.unpack_from(">HHH", font, offset)
    records, strings = [], b""
    for r in range(record_count):
        platform, encoding, language, name_id, size, start = struct.unpack_from(">6H", font, offset + 6 + 12 * r)
        text = font[offset + storage + start : offset + storage + start + size]
        if name_id in (1, 16):
            text = family.encode("utf-16-be") if platform in (0, 3) else family.encode("latin-1")
        records.append((platform, encoding, language, name_id, len(text), len(strings)))
        strings += text
    table = struct.pack(">HHH", 0, record_count, 6 + 12 * record_count)
    table += b"".join(struct.pack(">6H", *record) for record in records) + strings
    while len(font) % 4:
        font.append(0)
    struct.pack_into(">II", font, entry + 8, len(font), len(table))
    font += table
    with open(target, "wb") as f:
        f.write(font)


main()

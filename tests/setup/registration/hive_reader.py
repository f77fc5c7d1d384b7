# Prints the values of one key of a registry store file: "name type text" per
# line, in stored order; strings decoded from UTF-16 without their zero,
# numbers as decimal. Reads the file with the standard XML parser only.
import sys
import xml.etree.ElementTree as ET

store, path = sys.argv[1], sys.argv[2]
node = ET.parse(store).getroot()
for part in path.split("\\"):
    node = next(k for k in node.findall("Key") if k.get("Name").lower() == part.lower())
for value in node.findall("Value"):
    data = bytes.fromhex(value.get("Data"))
    kind = int(value.get("Type"))
    if kind == 1:
        text = data.decode("utf-16-le").rstrip("\0")
    else:
        text = str(int.from_bytes(data, "little"))
    print(value.get("Name"), kind, text)

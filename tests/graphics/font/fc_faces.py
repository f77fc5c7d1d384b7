#!/usr/bin/python3
"""Prints family, style, bold and italic of each font file as fontconfig sees
them: one line per file, "path|family|style|bold|italic"."""
import subprocess
import sys

for path in sys.argv[1:]:
    out = subprocess.run(["fc-scan", "--format", "%{family[0]}|%{style[0]}|%{weight}|%{slant}", path],
                         check=True, capture_output=True, text=True).stdout
    family, style, weight, slant = out.split("|")
    # fontconfig weights: 200 is bold; slants: 100 italic, 110 oblique.
    print("%s|%s|%s|%d|%d" % (path, family, style, int(float(weight)) >= 200, int(float(slant)) > 0))

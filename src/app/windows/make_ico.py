#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""Build tool: packs PNG images into one Windows icon file, each image kept
as PNG (which Windows has read in icons since Vista).
    make_ico.py OUT.ico IN.png...   (each IN a square image)"""
import struct
import sys

out, images = sys.argv[1], [open(path, "rb").read() for path in sys.argv[2:]]
header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
directory, data = b"", b""
for png in images:
    width, height = struct.unpack(">II", png[16:24])  # from the IHDR chunk
    directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(png), offset + len(data))
    data += png
with open(out, "wb") as f:
    f.write(header + directory + data)

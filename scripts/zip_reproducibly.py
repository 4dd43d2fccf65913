#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""Makes a zip that is the same bytes whenever it is made from the same
files: fixed order, times (SOURCE_DATE_EPOCH) and permissions. Text files
(NAME ending in .txt) get Windows line endings, which every Notepad shows.
    zip_reproducibly.py OUT.zip FOLDER-IN-ZIP FILE=NAME..."""
import os
import sys
import time
import zipfile

out, folder, members = sys.argv[1], sys.argv[2], sys.argv[3:]
stamp = time.gmtime(max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800))[:6]
with zipfile.ZipFile(out, "w") as archive:
    for member in sorted(members, key=lambda m: m.split("=", 1)[1]):
        path, name = member.split("=", 1)
        info = zipfile.ZipInfo(f"{folder}/{name}", date_time=stamp)
        info.external_attr = 0o644 << 16
        info.create_system = 3
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(path, "rb") as f:
            data = f.read()
        if name.endswith(".txt"):
            data = data.replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
        archive.writestr(info, data, compresslevel=9)

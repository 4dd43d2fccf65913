#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""Writes the text on using Konvert that comes with one Windows package:
    windows_text.py KIND VERSION NAME OUT
KIND is zip (the text in the zip) or installed (the one the installer puts
beside the program); NAME is win64 or win32. The text names the package's
real files; the packers give it Windows line endings."""
import os
import sys

kind, version, name, out = sys.argv[1:]
here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "windows")


def read(file):
    with open(os.path.join(here, file), encoding="utf-8") as f:
        return f.read()


text = read("README.txt").replace("@ABOUT@\n", read(f"about-{kind}.txt"))
for key, value in {"VERSION": version, "NAME": name, "BITS": {"win64": "64-bit", "win32": "32-bit"}[name]}.items():
    text = text.replace(f"@{key}@", value)
with open(out, "w", encoding="utf-8") as f:
    f.write(text)

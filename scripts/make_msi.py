#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
"""Makes the Windows installer of one architecture from packaging/windows/
konvert.wxs, the same bytes whenever it is made from the same files:
    make_msi.py OUT.msi ARCH VERSION PROGRAM ICON LICENCE README
ARCH is x86_64 or i686. wixl takes the time of its run for the package's
summary and the files' times for its cabinet; so the files are staged with
the times of SOURCE_DATE_EPOCH and wixl runs at that time (faketime, which
leaves the files' own times as they are). No two
different packages share a code: the product code is derived from the
version, the architecture and the program's bytes, and the package code from
the whole database once built. The texts get Windows line endings."""
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import uuid

out, arch, version, program, icon, licence, readme = sys.argv[1:]
epoch = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)
wxs = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "packaging", "windows", "konvert.wxs")

# Konvert's own namespace for name-based codes; the upgrade code is one for
# both architectures, so that one Konvert replaces the other.
namespace = uuid.UUID("5d0c8a8e-2f4b-4b8e-9a53-6b1f0c7e2d41")


def code(*words):
    return str(uuid.uuid5(namespace, " ".join(words))).upper()


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def file_version(path):
    """The version in the program's fixed version information, as a.b.c.d."""
    with open(path, "rb") as f:
        data = f.read()
    # Its signature, followed by the structure's version 1.0; the same four
    # bytes may stand elsewhere in the code or data.
    at = data.find(struct.pack("<II", 0xFEEF04BD, 0x00010000))
    if at < 0:
        sys.exit(f"make_msi.py: {path} has no version information")
    high, low = struct.unpack_from("<II", data, at + 8)
    return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"


platform = {"x86_64": "x64", "i686": "x86"}[arch]
codes = {
    "UpgradeCode": code("upgrade"),
    "ProductCode": code("product", version, arch, digest(program)),
    # Stands in until the database is built and hashed.
    "PackageCode": code("package"),
    "ProgramComponent": code("component", "program", arch),
    "ShortcutComponent": code("component", "shortcut", arch),
    "UserProgramsComponent": code("component", "user programs", arch),
}
with tempfile.TemporaryDirectory() as stage:
    for path, name in ((program, "konvert.exe"), (icon, "konvert.ico"), (licence, "LICENSE.txt"), (readme, "README.txt")):
        target = os.path.join(stage, name)
        if name.endswith(".txt"):
            with open(path, "rb") as f:
                text = f.read().replace(b"\r\n", b"\n").replace(b"\n", b"\r\n")
            with open(target, "wb") as f:
                f.write(text)
        else:
            shutil.copyfile(path, target)
        os.utime(target, (epoch, epoch))
    # Only the clock is faked: newer libfaketime fakes the times stat()
    # reports as well, which would give the cabinet the time of each run.
    clock = {**os.environ, "TZ": "UTC", "NO_FAKE_STAT": "1"}
    at = ["faketime", "-f", time.strftime("@%Y-%m-%d %H:%M:%S", time.gmtime(epoch))]
    defines = [arg for key, value in {"Version": version, **codes}.items() for arg in ("-D", f"{key}={value}")]
    built = os.path.join(stage, "konvert.msi")
    subprocess.run([*at, "wixl", "-a", platform, *defines, "-o", built, os.path.abspath(wxs)], cwd=stage, env=clock,
                   check=True)
    # Through the installer database, what wixl does not write: the versions
    # it replaces include this one (of the other architecture: 768 is a
    # minimum and a maximum that are both inclusive); the program's version
    # and language, so that Windows Installer compares versions when it
    # replaces the program; and the package code.
    for query in ("DELETE FROM `Upgrade` WHERE `ActionProperty` = 'EARLIER_KONVERT'",
                  "INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMin`, `VersionMax`, `Attributes`, `ActionProperty`) "
                  f"VALUES ('{{{codes['UpgradeCode']}}}', '0.0.0', '{version}', 768, 'EARLIER_KONVERT')",
                  f"UPDATE `File` SET `Version` = '{file_version(program)}', `Language` = '1033' "
                  "WHERE `File` = 'konvert.exe'"):
        subprocess.run([*at, "msibuild", built, "-q", query], env=clock, check=True)
    # Any difference in the database (a file, a table, a code) gives
    # another package code; the same files give the same one. wixl's
    # summary holds a random code, so the summary is written before the
    # database is hashed, and again with the code.
    def summary(package_code):
        subprocess.run([*at, "msibuild", built, "-s", f"Konvert {version}", "The Konvert developers",
                        f"{'x64' if platform == 'x64' else 'Intel'};1033", "{" + package_code + "}"],
                       env=clock, check=True)

    summary(codes["PackageCode"])
    summary(code("package", digest(built)))
    shutil.copyfile(built, out)

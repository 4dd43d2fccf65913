#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# The Windows zips of one commit, made from copies of the tree in two folders,
# are the same bytes, and each holds the program, its licence and its text.
#   check_zips.sh SOURCE
set -eu
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null || date -r "$source/CMakeLists.txt" +%s)
for copy in first second; do
    mkdir -p "$work/$copy/konvert"
    tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=./.cache -cf - . | tar -C "$work/$copy/konvert" -xf -
done
for copy in first second; do
    (cd "$work/$copy/konvert" && SOURCE_DATE_EPOCH=$epoch scripts/package-windows "$work/$copy/out" >/dev/null)
done
version=$(sed -n 's/^project(Konvert VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
for name in win32 win64; do
    zip=konvert-$version-$name.zip
    cmp "$work/first/out/$zip" "$work/second/out/$zip" || { echo "$zip differs between two builds"; exit 1; }
    listed=$(python3 -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$work/first/out/$zip")
    wanted="konvert-$version-$name/LICENSE.txt konvert-$version-$name/README.txt konvert-$version-$name/konvert.exe"
    [ "$listed" = "$wanted" ] || { echo "$zip holds $listed"; exit 1; }
    echo "$zip: the same bytes twice; $listed"
done

#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Installs a build into a scratch DESTDIR and checks what lands there, then
# builds the .deb and checks its dependencies and contents.
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=org.konvert.Konvert

DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root=$work/root/usr
for file in bin/konvert share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg share/man/man1/konvert.1; do
    [ -f "$root/$file" ] || { echo "not installed: $file"; exit 1; }
done
desktop-file-validate "$root/share/applications/$id.desktop"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml"
warnings=$(MANWIDTH=80 man --warnings -l "$root/share/man/man1/konvert.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page: $warnings"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null
deb=$(ls "$work"/deb/konvert_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6; do
    echo "$depends" | grep -q "$package" || { echo "the package does not depend on $package"; exit 1; }
done
dpkg-deb -c "$deb" | grep -q "\./usr/bin/konvert$" || { echo "no /usr/bin/konvert in the package"; exit 1; }
dpkg-deb -c "$deb" | grep -q "\./usr/share/applications/$id.desktop$" || { echo "no desktop entry in the package"; exit 1; }
echo "packaging checks passed"

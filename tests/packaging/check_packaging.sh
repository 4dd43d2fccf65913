#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Checks what a build installs, the source tree's licensing and the Debian
# package: two packages of one commit, built in two folders at two times,
# must be byte for byte the same, lintian-clean and hardened.
#   check_packaging.sh BUILD SOURCE
set -eu
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
id=org.konvert.Konvert
fail() {
    echo "packaging: $*" >&2
    exit 1
}

# The installed tree.
DESTDIR="$work/root" cmake --install "$build" --prefix /usr >/dev/null
root=$work/root/usr
for file in bin/konvert share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
            share/icons/hicolor/scalable/apps/$id.svg share/man/man1/konvert.1.gz \
            share/doc/konvert/copyright share/doc/konvert/changelog.gz; do
    [ -f "$root/$file" ] || fail "not installed: $file"
done
desktop-file-validate "$root/share/applications/$id.desktop" || fail "the desktop entry does not validate"
# The homepage is the publisher's to set (KONVERT_HOMEPAGE); without one,
# AppStream 1.0 warns that there is none, and that warning alone is let pass
# (AppStream 0.16 neither warns nor knows the tag).
metainfo=$root/share/metainfo/$id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1 ||
    { ! grep -q '<url type="homepage">' "$metainfo" &&
        appstreamcli validate --no-net --override url-homepage-missing=info "$metainfo" >/dev/null 2>&1; } ||
    { appstreamcli validate --no-net "$metainfo"; fail "the metainfo does not validate"; }
warnings=$(MANWIDTH=80 man --warnings -l "$root/share/man/man1/konvert.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the man page does not format cleanly at 80 columns: $warnings"

# Every file of the source says its copyright and licence.
if ! lint=$(cd "$source" && reuse lint 2>&1); then
    echo "$lint"
    fail "reuse lint: the source tree is not REUSE-compliant"
fi

# Two packages of the same commit, from copies of the tree in two folders.
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null || date -r "$source/CMakeLists.txt" +%s)
for copy in first second; do
    mkdir -p "$work/$copy/konvert"
    tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=./.cache -cf - . | tar -C "$work/$copy/konvert" -xf -
done
for copy in first second; do
    SOURCE_DATE_EPOCH=$epoch "$work/$copy/konvert/scripts/package" "$work/$copy/out" >/dev/null ||
        fail "scripts/package failed in $copy folder"
done
deb=$(ls "$work"/first/out/konvert_*.deb)
name=$(basename "$deb")
cmp "$deb" "$work/second/out/$name" || fail "two builds of one commit gave different packages"

report=$(lintian --pedantic "$deb" 2>/dev/null)
# Newer lintian runs AppStream's validation too, which fails on the missing
# homepage alone under AppStream 1.0; the metainfo has passed it above with
# just that let pass.
if ! grep -q '<url type="homepage">' "$metainfo"; then
    report=$(echo "$report" | grep -v ': appstream-metadata-validation-failed ' || true)
fi
[ -z "$report" ] || echo "$report"
if echo "$report" | grep -q '^[EW]: '; then
    fail "lintian --pedantic reports errors or warnings"
fi

mkdir "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
# Debian 12's C start files carry no control flow protection mark, so no
# program linked there can; branch protection, which the newer
# hardening-check asks for, is an arm64 feature that no amd64 program has
# (Debian 13's own /usr/bin/ls fails it). Every other protection must be there.
skip=--nocfprotection
if hardening-check --help 2>&1 | grep -q -- --nobranchprotection; then
    skip="$skip --nobranchprotection"
fi
# shellcheck disable=SC2086 # two options, split on purpose
hardening-check $skip "$work/unpacked/usr/bin/konvert" || fail "hardening-check: a protection is missing"
if readelf -S "$work/unpacked/usr/bin/konvert" | grep -q '\.comment'; then
    fail "the program still has its .comment section"
fi
for file in usr/share/doc/konvert/copyright usr/share/doc/konvert/changelog.gz usr/share/man/man1/konvert.1.gz; do
    [ -f "$work/unpacked/$file" ] || fail "not in the package: $file"
done
[ "$(dpkg-deb -f "$deb" Section)" = math ] || fail "the package's section is not math"
if dpkg-deb -I "$deb" | grep -q 'konvert\.org' || grep -rq 'konvert\.org' "$work/unpacked"; then
    fail "the package names konvert.org, a domain that is not ours"
fi
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6gui6 libqt6core6 libstdc++6; do
    echo "$depends" | grep -q "$package" || fail "the package does not depend on $package"
done
echo "packaging checks passed"

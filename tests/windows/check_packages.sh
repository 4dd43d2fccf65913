#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# The Windows zips and installers of one commit:
#   check_packages.sh SOURCE [WINE DRIVER]
# - made from copies of the tree in two folders, they are the same bytes;
# - each zip holds the program, its licence and its text, the texts with
#   Windows line endings; each installer is for its architecture and says
#   what it upgrades;
# - signed with a certificate made for the test, every program and installer
#   verifies against it, and a program with its signature removed is the
#   unsigned program;
# - with WINE (64-bit only: these machines run no 32-bit code, though Wine's
#   installer installs a 32-bit package), in a Wine prefix of its own: the
#   64-bit installer installs for the user with a Start-menu shortcut and an
#   uninstall entry, the program installed is the zip's and the driver
#   (DRIVER) finds it working; the 32-bit one of the same version replaces
#   it, a later version replaces that, an earlier one is refused, and
#   uninstalling leaves nothing behind.
set -euo pipefail
source=$1 wine=${2:-} driver=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL $*"; exit 1; }
epoch=$(git -C "$source" log -1 --format=%ct 2>/dev/null || date -r "$source/CMakeLists.txt" +%s)
for copy in first second; do
    mkdir -p "$work/$copy/konvert"
    tar -C "$source" --exclude=./.git --exclude='./build*' --exclude=./.cache -cf - . | tar -C "$work/$copy/konvert" -xf -
done
for copy in first second; do
    (cd "$work/$copy/konvert" && SOURCE_DATE_EPOCH=$epoch scripts/package-windows "$work/$copy/out" >/dev/null)
done
version=$(sed -n 's/^project(Konvert VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
out=$work/first/out
for name in win32 win64; do
    for kind in zip msi; do
        file=konvert-$version-$name.$kind
        cmp "$out/$file" "$work/second/out/$file" || fail "$file differs between two builds"
    done
    zip=$out/konvert-$version-$name.zip
    listed=$(python3 -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip")
    wanted="konvert-$version-$name/LICENSE.txt konvert-$version-$name/README.txt konvert-$version-$name/konvert.exe"
    [ "$listed" = "$wanted" ] || fail "$zip holds $listed"
    python3 - "$zip" <<'PY' || fail "$zip: a text without Windows line endings"
import sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
texts = [archive.read(name) for name in archive.namelist() if name.endswith(".txt")]
sys.exit(0 if all(b"\r\n" in t and b"\n" not in t.replace(b"\r\n", b"") for t in texts) else 1)
PY
    msi=$out/konvert-$version-$name.msi
    platform=$([ $name = win64 ] && echo x64 || echo Intel)
    msiinfo suminfo "$msi" | grep -qx "Template: $platform;1033" || fail "$msi is not for $platform"
    upgrades=$(msiinfo export "$msi" Upgrade | tr -d '\r' | awk -F'\t' 'NR > 3 { print $2 "-" $3 ":" $5 ":" $7 }' | sort | tr '\n' ' ')
    [ "$upgrades" = "0.0.0-$version:768:EARLIER_KONVERT $version-:2:LATER_KONVERT " ] || fail "$msi upgrades $upgrades"
    msiinfo export "$msi" Property | tr -d '\r' | grep -qx "ARPPRODUCTICON	konvert.ico" || fail "$msi has no icon in Apps & features"
    echo "$name: zip and installer the same bytes twice; $listed; installer for $platform, upgrading $upgrades"
done

# Signed with a certificate of the test's own.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Konvert test signer" -keyout "$work/key.pem" \
    -out "$work/cert.pem" 2>/dev/null
(cd "$work/first/konvert" && SOURCE_DATE_EPOCH=$epoch KONVERT_SIGN_CERT="$work/cert.pem" KONVERT_SIGN_KEY="$work/key.pem" \
    scripts/package-windows "$work/signed" >/dev/null)
for name in win32 win64; do
    for packed in "$out:unsigned" "$work/signed:signed"; do
        python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' \
            "${packed%%:*}/konvert-$version-$name.zip" "$work/${packed##*:}-$name"
    done
    program=konvert-$version-$name/konvert.exe
    for file in "$work/signed-$name/$program" "$work/signed/konvert-$version-$name.msi"; do
        osslsigncode verify -CAfile "$work/cert.pem" -in "$file" >/dev/null 2>&1 || fail "$file: no valid signature"
    done
    osslsigncode verify -CAfile "$work/cert.pem" -in "$work/unsigned-$name/$program" >/dev/null 2>&1 &&
        fail "the unsigned $name program has a signature"
    osslsigncode remove-signature -in "$work/signed-$name/$program" -out "$work/stripped-$name.exe" >/dev/null
    cmp "$work/stripped-$name.exe" "$work/unsigned-$name/$program" || fail "$name: the signed program less its signature is not the unsigned one"
    echo "$name: program and installer signed and verified; without its signature, the program is the unsigned one"
done

[ -n "$wine" ] || exit 0
# Installed under Wine, with no menu files written into the real home folder.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
wineserver=$(dirname "$wine")/wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot --init >/dev/null 2>&1
windows() { "$wine" winepath -w "$1" 2>/dev/null; }
install() { "$wine" msiexec "$@" /qn >/dev/null 2>&1; }
# The uninstall entries of Konvert, as "name version publisher", in both
# registry views.
entries() {
    for key in 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
        'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall' \
        'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
        "$wine" reg query "$key" /s 2>/dev/null | tr -d '\r' | awk '
            /^HKEY/ { if (name == "Konvert") print name, version, publisher; name = version = publisher = "" }
            $1 == "DisplayName" { name = $3 } $1 == "DisplayVersion" { version = $3 }
            $1 == "Publisher" { publisher = $3 " " $4 " " $5 }
            END { if (name == "Konvert") print name, version, publisher }'
    done
}
profile=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
folder=$profile/AppData/Local/Programs/Konvert
shortcut="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Konvert.lnk"
msi() { windows "$out/konvert-$version-$1.msi"; }

install /i "$(msi win64)" || fail "the 64-bit installer did not install"
[ -f "$folder/LICENSE.txt" ] && [ -f "$folder/README.txt" ] || fail "the texts are not installed"
cmp "$folder/konvert.exe" "$work/unsigned-win64/konvert-$version-win64/konvert.exe" || fail "the program installed is not the zip's"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
[ "$(entries)" = "Konvert $version The Konvert developers" ] || fail "uninstall entries: $(entries)"
echo "win64: installed for the user with its shortcut and one uninstall entry; the program is the zip's"
# Wine's desktop, started so far without a display, starts again with one.
program=$(windows "$folder/konvert.exe")
"$wineserver" -k 2>/dev/null || true
(
    . "$source/scripts/xsession.sh"
    start_x_session 1024x768 openbox
    timeout 120 "$wine" "$driver" "$program" >"$work/driver.log" 2>&1
) || { cat "$work/driver.log"; fail "the driver found the installed program not working"; }
"$wineserver" -k 2>/dev/null || true
echo "win64: the driver, against the installed program: $(grep -E "passed, [0-9]+ failed" "$work/driver.log")"

install /i "$(msi win32)" || fail "the 32-bit installer did not install over the 64-bit one"
cmp "$folder/konvert.exe" "$work/unsigned-win32/konvert-$version-win32/konvert.exe" || fail "the 32-bit program is not installed"
[ "$(entries)" = "Konvert $version The Konvert developers" ] || fail "after the 32-bit one, uninstall entries: $(entries)"
echo "win32: replaces the 64-bit one of the same version; one uninstall entry"

later=$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 }')
(cd "$work/first/konvert" && SOURCE_DATE_EPOCH=$epoch python3 scripts/make_msi.py "$work/later.msi" x86_64 "$later" \
    "$work/unsigned-win64/konvert-$version-win64/konvert.exe" build/package-win64/src/app/konvert.ico LICENSES/MIT.txt \
    packaging/windows/README.txt)
install /i "$(windows "$work/later.msi")" || fail "version $later did not install"
[ "$(entries)" = "Konvert $later The Konvert developers" ] || fail "after version $later, uninstall entries: $(entries)"
install /i "$(msi win64)" && fail "version $version installed over $later"
[ "$(entries)" = "Konvert $later The Konvert developers" ] || fail "after the refused downgrade, uninstall entries: $(entries)"
echo "win64: version $later replaces $version, one uninstall entry; $version is then refused"

install /x "$(windows "$work/later.msi")" || fail "uninstalling failed"
[ -z "$(entries)" ] || fail "left behind: uninstall entries $(entries)"
[ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
[ ! -e "$shortcut" ] || fail "left behind: the shortcut"
"$wine" reg query 'HKCU\Software\Konvert' >/dev/null 2>&1 && fail "left behind: HKCU\\Software\\Konvert"
echo "uninstalled: no file, shortcut or registry entry left"

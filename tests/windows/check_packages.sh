#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# The Windows zips and installers of one commit:
#   check_packages.sh SOURCE [WINE DRIVER [ARCH]]
# - made from copies of the tree in two folders, they are the same bytes;
# - each zip holds the program, its licence and its text, the texts with
#   Windows line endings, each naming its own package's files; each
#   installer is for its architecture, says what it upgrades, gives the
#   program's version, closes a running Konvert, refuses to install for all
#   users and removes the folders it made;
# - signed with a certificate made for the test, every program and installer
#   verifies against it, and a program with its signature removed is the
#   unsigned program; the signed installer, another package of the same
#   version, has codes of its own;
# - the next version, built from a copy that differs only in its version,
#   has a manifest of that version;
# - with WINE, in a Wine prefix of its own: the installer of ARCH installs
#   for the user with a Start-menu shortcut and an uninstall entry, the
#   program installed is the zip's and the driver (DRIVER) finds it
#   working; another build of the same version replaces it, the 32-bit one
#   of the same version replaces that (where ARCH is x86_64), a later version
#   replaces that, an earlier one is refused; a request to install for all
#   users is refused; installed into a folder of the user's choosing, it is
#   repaired, upgraded and uninstalled there; and when all is uninstalled,
#   no file, folder or registry entry is left that was not there before.
set -euo pipefail
source=$1 wine=${2:-} driver=${3:-} arch=${4:-x86_64}
# The packages installed under Wine are of ARCH, the architecture of WINE
# and DRIVER (x86_64 or i686); the 32-bit one also goes over the 64-bit
# one, which only a 64-bit Wine installs.
case $arch in
    x86_64) main=win64 ;;
    i686) main=win32 ;;
    *) echo "check_packages.sh: no architecture $arch" >&2; exit 2 ;;
esac
triplet=$arch-w64-mingw32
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
version=$(cmake -DSOURCE="$source" -P "$source/cmake/version.cmake")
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
    table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }
    table Property | grep -qx "ARPPRODUCTICON	konvert.ico" || fail "$msi has no icon in Apps & features"
    # Windows Installer compares the program's version with an installed one's.
    given=$(table File | awk -F'\t' '$1 == "konvert.exe" { print $5 " " $6 }')
    [ "$given" = "$version.0 1033" ] || fail "$msi gives konvert.exe version and language '$given'"
    table Property | grep -qx "MSIRMSHUTDOWN	1" || fail "$msi does not close a running Konvert"
    table LaunchCondition | grep -qF "NOT ALLUSERS OR (ALLUSERS = 2 AND MSIINSTALLPERUSER = 1)	" || fail "$msi does not refuse to install for all users"
    removed=$(table RemoveFile | cut -f4 | sort | tr '\n' ' ')
    [ "$removed" = "INSTALLDIR UserPrograms " ] || fail "$msi removes the folders $removed"
    # Each text names its own package's files.
    zipped=$(python3 -c 'import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())' \
        "$zip" "konvert-$version-$name/README.txt" | tr '\r\n' '  ' | tr -s ' ')
    msiextract -C "$work/extracted-$name" "$msi" >/dev/null
    installed=$(find "$work/extracted-$name" -name README.txt -exec cat {} + | tr '\r\n' '  ' | tr -s ' ')
    for text in zipped installed; do
        case ${!text} in *@*) fail "the $text text of $name has a placeholder left" ;; esac
    done
    for phrase in "unzip konvert-$version-$name.zip" "konvert-$version-$name.msi" "konvert-$version-win32 for 32-bit Windows" \
        "delete the folder"; do
        grep -qF "$phrase" <<<"$zipped" || fail "the zip's text of $name does not say '$phrase'"
    done
    for phrase in "msiexec /x konvert-$version-$name.msi" '"Programs and Features" (Windows 7, 8 and 8.1)' \
        '"Apps & features" (Windows 10 and 11'; do
        grep -qF "$phrase" <<<"$installed" || fail "the installed text of $name does not say '$phrase'"
    done
    grep -qiE "delete the folder|unzip" <<<"$installed" && fail "the installed text of $name speaks of the zip"
    echo "$name: zip and installer the same bytes twice; $listed; installer for $platform, upgrading $upgrades," \
        "konvert.exe $given, closing a running Konvert, per user only, removing $removed; each text names its package"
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
# Two different packages never share a code: the signed installer holds
# another program of the same version.
codes() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'
    msiinfo suminfo "$1" | sed -n 's/^Revision number (UUID): //p'
}
for name in win32 win64; do
    unsigned=$(codes "$out/konvert-$version-$name.msi" | tr '\n' ' ') signed=$(codes "$work/signed/konvert-$version-$name.msi" | tr '\n' ' ')
    for code in $signed; do
        case $unsigned in *"$code"*) fail "$name: the signed and the unsigned installer share the code $code" ;; esac
    done
done
echo "the signed and the unsigned installers have product and package codes of their own"

# The next version, from a copy that differs only in the version it names.
later=$(echo "$version" | awk -F. '{ print $1 "." $2 "." $3 + 1 }')
sed -i "s/^project(Konvert VERSION $version /project(Konvert VERSION $later /" "$work/second/konvert/CMakeLists.txt"
# Only the one installed is checked, so only it is built.
(cd "$work/second/konvert" && SOURCE_DATE_EPOCH=$epoch KONVERT_WINDOWS_ONLY=$main scripts/package-windows "$work/later" >/dev/null)
later_program=$work/second/konvert/build/package-$main/package/konvert.exe
resources=$(sh "$source/tests/windows/check_pe.sh" "$later_program" "$triplet-objdump" "$arch" "$triplet-windres" | tail -n 1)
[ "$resources" = "resources: icon, version $later.0, and a manifest of the same version" ] || fail "version $later: $resources"
msiinfo export "$work/later/konvert-$later-$main.msi" File | tr -d '\r' | grep -q "^konvert.exe	.*	$later.0	1033	" ||
    fail "the installer of version $later does not give the program's version"
echo "version $later: program, manifest and installer all say $later.0"

[ -n "$wine" ] || exit 0
# Installed under Wine, with no menu files written into the real home folder.
export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d;mscoree=d;mshtml=d"
wineserver=$(dirname "$wine")/wineserver
trap '"$wineserver" -k 2>/dev/null || true; rm -rf "$work"' EXIT
"$wine" wineboot --init >/dev/null 2>&1
windows() { "$wine" winepath -w "$1" 2>/dev/null; }
# An install that fails prints its exit code and the end of msiexec's log;
# one that must be refused prints nothing.
refused() { ! "$wine" msiexec "$@" /qn >/dev/null 2>&1; }
install() {
    local log=$work/msiexec.log code=0
    rm -f "$log"
    "$wine" msiexec "$@" /qn /l*v "$(windows "$log")" >/dev/null 2>&1 || code=$?
    if [ "$code" -ne 0 ]; then
        echo "msiexec $* ended with $code; the end of its log:"
        tail -n 30 "$log" 2>/dev/null | tr -d '\r' || true
    fi
    return "$code"
}
# The uninstall entries of Konvert, as "name version publisher", in both
# registry views (a 32-bit reg sees the 32-bit one alone, under either name).
entries() {
    local views=('HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
        'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall')
    [ $main = win32 ] || views+=('HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall')
    for key in "${views[@]}"; do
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
# What an install could leave: every file and folder of drive C: but for
# Windows' own (less the installer's cache) and the temporary ones, and
# every registry key and value,
# less what Wine rewrites at each start (its devices, under either name of
# the control set), Windows Installer's
# own folder and empty keys, and the empty list of uninstall entries of the
# 32-bit view, which Wine makes for the 32-bit package and Windows always
# has.
snapshot() {
    "$wineserver" -w
    (cd "$WINEPREFIX/drive_c" && { find . \( -path ./windows -o -path '*/Temp' \) -prune -o -print; find ./windows/Installer 2>/dev/null || true; } |
        grep -v -e '/AppData/Roaming/Microsoft/Installer$' -e '^./windows/Installer$' | sort)
    for hive in user.reg system.reg; do
        sed -e '/^#time=/d' -e 's/^\(\[.*\]\) [0-9]*$/\1/' "$WINEPREFIX/$hive" |
            awk -v hive=$hive '/^\[/ { key = $0; print hive, key; next } NF { print hive, key, $0 }'
    done | grep -v -e 'ControlSet[0-9]*\\\\Control\\\\Class\\\\' -e '\\\\NetworkCards' \
        -e '\\\\Installer\\\\\(.*\\\\\)\?\(Features\|Products\|UpgradeCodes\|Components\)\]$' \
        -e '\\\\CurrentVersion\\\\Uninstall\]$' | sort
}
snapshot >"$work/before.txt"

install /i "$(msi $main)" || fail "the $main installer did not install"
[ -f "$folder/LICENSE.txt" ] && [ -f "$folder/README.txt" ] || fail "the texts are not installed"
cmp "$folder/konvert.exe" "$work/unsigned-$main/konvert-$version-$main/konvert.exe" || fail "the program installed is not the zip's"
[ -f "$shortcut" ] || fail "no Start-menu shortcut"
[ "$(entries)" = "Konvert $version The Konvert developers" ] || fail "uninstall entries: $(entries)"
echo "$main: installed for the user with its shortcut and one uninstall entry; the program is the zip's"
# Wine's desktop, started so far without a display, starts again with one.
program=$(windows "$folder/konvert.exe")
"$wineserver" -k 2>/dev/null || true
(
    . "$source/scripts/xsession.sh"
    start_x_session 1024x768 openbox
    timeout 240 "$wine" "$driver" "$program" >"$work/driver.log" 2>&1
) || { cat "$work/driver.log"; fail "the driver found the installed program not working"; }
"$wineserver" -k 2>/dev/null || true
echo "$main: the driver, against the installed program: $(grep -E '^\[  PASSED  \] [0-9]+ test' "$work/driver.log")"

install /i "$(windows "$work/signed/konvert-$version-$main.msi")" || fail "another build of $version did not install"
cmp "$folder/konvert.exe" "$work/signed-$main/konvert-$version-$main/konvert.exe" || fail "another build of $version left the first one's program"
[ "$(entries)" = "Konvert $version The Konvert developers" ] || fail "after another build, uninstall entries: $(entries)"
echo "$main: another build of $version replaces the first; one uninstall entry"

if [ $main = win64 ]; then
    install /i "$(msi win32)" || fail "the 32-bit installer did not install over the 64-bit one"
    cmp "$folder/konvert.exe" "$work/unsigned-win32/konvert-$version-win32/konvert.exe" || fail "the 32-bit program is not installed"
    [ "$(entries)" = "Konvert $version The Konvert developers" ] || fail "after the 32-bit one, uninstall entries: $(entries)"
    echo "win32: replaces the 64-bit one of the same version; one uninstall entry"
fi

later_msi=$(windows "$work/later/konvert-$later-$main.msi")
install /i "$later_msi" || fail "version $later did not install"
cmp "$folder/konvert.exe" "$later_program" || fail "version $later did not replace the program"
[ "$(entries)" = "Konvert $later The Konvert developers" ] || fail "after version $later, uninstall entries: $(entries)"
refused /i "$(msi $main)" || fail "version $version installed over $later"
[ "$(entries)" = "Konvert $later The Konvert developers" ] || fail "after the refused downgrade, uninstall entries: $(entries)"
echo "$main: version $later replaces $version, one uninstall entry; $version is then refused"

install /x "$later_msi" || fail "uninstalling failed"
[ -z "$(entries)" ] || fail "left behind: uninstall entries $(entries)"
[ ! -e "$folder" ] || fail "left behind: $(find "$folder")"
[ ! -e "$shortcut" ] || fail "left behind: the shortcut"
"$wine" reg query 'HKCU\Software\Konvert' >/dev/null 2>&1 && fail "left behind: HKCU\\Software\\Konvert"
echo "uninstalled: no file, shortcut or registry entry left"

# Asked to install for all users, the per-user package refuses.
for all in "ALLUSERS=1" "ALLUSERS=2 MSIINSTALLPERUSER="; do
    refused /i "$(msi $main)" $all || fail "installed with $all"
    [ -z "$(entries)" ] && [ ! -e "$folder" ] || fail "$all left an install behind"
done
echo "$main: refused with ALLUSERS=1 and with ALLUSERS=2 MSIINSTALLPERUSER="

# Into a folder of the user's own (in the folder where they keep tools): a
# repair, an upgrade and the uninstall act there.
tools=$WINEPREFIX/drive_c/Tools
mkdir "$tools"
install /i "$(msi $main)" 'INSTALLDIR=C:\Tools\Konvert' || fail "installing into C:\\Tools\\Konvert failed"
cmp "$tools/Konvert/konvert.exe" "$work/unsigned-$main/konvert-$version-$main/konvert.exe" || fail "not installed into C:\\Tools\\Konvert"
install /i "$(msi $main)" REINSTALL=ALL || fail "the repair failed"
[ ! -e "$folder" ] || fail "the repair made a second copy in $folder"
install /i "$(msi $main)" REINSTALL=ALL 'INSTALLDIR=C:\Elsewhere' || fail "the repair told of another folder failed"
[ ! -e "$WINEPREFIX/drive_c/Elsewhere" ] || fail "the repair, told of another folder, made a copy there"
install /i "$later_msi" || fail "version $later did not install over C:\\Tools\\Konvert"
cmp "$tools/Konvert/konvert.exe" "$later_program" || fail "version $later did not replace the program in C:\\Tools\\Konvert"
[ ! -e "$folder" ] || fail "version $later made a second copy in $folder"
# The uninstall, told of another folder, still acts where Konvert is.
install /x "$later_msi" 'INSTALLDIR=C:\Elsewhere' || fail "uninstalling from C:\\Tools\\Konvert failed"
[ -z "$(ls -A "$tools")" ] || fail "left behind in C:\\Tools: $(ls -A "$tools")"
rmdir "$tools"
echo "$main: installed into C:\\Tools\\Konvert, repaired, upgraded and uninstalled there"

snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/left.txt" || { cat "$work/left.txt"; fail "left behind, or taken away"; }
echo "all uninstalled: every file, folder, registry key and value as before the first install"

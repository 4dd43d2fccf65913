#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# check_pe.sh PROGRAM OBJDUMP ARCH [WINDRES]: PROGRAM is a Windows executable
# for ARCH (x86_64 or i686) whose DLLs all come with Windows; with WINDRES,
# it is the program itself, hardened (address space layout randomisation,
# no execution of data, the stack protector and fortified functions, the
# Windows it needs in its header as in its manifest) and with its resources:
# the icon "MAINICON" at five sizes, its version and a manifest of the same
# version for themed controls, per-monitor DPI and the rights of whoever
# starts it.
set -eu
program=$1 objdump=$2 arch=$3 windres=${4:-}
case $arch in
    x86_64) format="PE32+ executable" objformat=pei-x86-64 ;;
    i686) format="PE32 executable" objformat=pei-i386 ;;
    *) echo "unknown architecture $arch"; exit 2 ;;
esac
description=$(file -b "$program")
case $description in
    "$format"*) ;;
    *) echo "not a $format: $description"; exit 1 ;;
esac
"$objdump" -f "$program" | grep -q "file format $objformat" || { echo "not $objformat"; exit 1; }
# The system's own DLLs, and nothing of MinGW's (libstdc++, libgcc, winpthread).
dlls=$("$objdump" -p "$program" | sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u)
echo "imports:" $dlls
for dll in $dlls; do
    case $dll in
        kernel32.dll|user32.dll|gdi32.dll|comctl32.dll|comdlg32.dll|shell32.dll|ole32.dll|oleaut32.dll|oleacc.dll|imm32.dll|advapi32.dll|msvcrt.dll|uxtheme.dll|shcore.dll|api-ms-win-*) ;;
        *) echo "needs $dll, which Windows does not have"; exit 1 ;;
    esac
done
[ -n "$windres" ] || exit 0
header=$("$objdump" -p "$program")
field() { printf '%s\n' "$header" | awk -v name="$1" '$1 == name { print $2 }'; }
flags="DYNAMIC_BASE NX_COMPAT"
[ "$arch" = x86_64 ] && flags="$flags HIGH_ENTROPY_VA"
for flag in $flags; do
    printf '%s\n' "$header" | grep -qx "[[:space:]]*$flag" || { echo "not $flag"; exit 1; }
done
# Windows 7, the oldest the manifest names, in both version fields.
for version in Subsystem OSystem; do
    [ "$(field Major${version}Version).$(field Minor${version}Version)" = 6.1 ] ||
        { echo "$version version $(field Major${version}Version).$(field Minor${version}Version), not 6.1"; exit 1; }
done
# The runtime of the stack protector and of the fortified functions is
# linked in only when the program uses it.
for message in "stack smashing detected" "buffer overflow detected"; do
    grep -qa "\*\*\* $message \*\*\*" "$program" || { echo "no '$message' runtime: not hardened"; exit 1; }
done
echo "hardened: $flags, Windows 6.1, stack protector, fortify"
resources=$("$windres" -i "$program" -O rc)
check() {
    count=$(printf '%s\n' "$resources" | grep -c -- "$1" || true)
    [ "$count" -ge "$2" ] || { echo "resources: fewer than $2 of '$1'"; exit 1; }
}
check '/\* RT_ICON \*/' 5
check '"MAINICON" 14 /\* RT_GROUP_ICON \*/' 1
check 'VALUE "ProductName", "Konvert"' 1
check 'Microsoft.Windows.Common-Controls"" version=""6.0.0.0' 1
check 'PerMonitorV2' 1
check 'requestedExecutionLevel level=""asInvoker""' 1
# The manifest names the program's own version.
fileversion=$(printf '%s\n' "$resources" | sed -n 's/^ *FILEVERSION \([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1.\2.\3.\4/p')
manifested=$(printf '%s\n' "$resources" | sed -n 's/.*name=""org.konvert.Konvert"" version=""\([0-9.]*\)"".*/\1/p')
[ -n "$fileversion" ] && [ "$fileversion" = "$manifested" ] ||
    { echo "the manifest names version '$manifested', the version resource '$fileversion'"; exit 1; }
echo "resources: icon, version $fileversion, and a manifest of the same version"

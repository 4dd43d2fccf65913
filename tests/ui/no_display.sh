#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Without a usable display the program says what it tried and the platform's
# own reason, in two lines, and exits with 1.   no_display.sh KONVERT
set -u
konvert=$1
runtime=$(mktemp -d)  # a runtime folder with no compositor in it
trap 'rmdir "$runtime"' EXIT
failed=0

# expect WHAT REASON [VARIABLE=VALUE ...]: the second line must hold REASON.
expect() {
    what=$1 reason=$2
    shift 2
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" "$@" "$konvert" 2>&1)
    code=$?
    printf '%s:\n%s\n' "$what" "$out"
    lines=$(printf '%s\n' "$out" | grep -c .)
    second=$(printf '%s\n' "$out" | sed -n 2p)
    if [ $code -ne 1 ] || [ "$lines" -ne 2 ] || ! printf '%s' "$second" | grep -qF "$reason"; then
        echo "FAIL $what: exit code $code, $lines lines, wanted 1 and 2 with \"$reason\" in the second"
        failed=1
    fi
}

expect "no display at all" "could not connect to display"
expect "an X display that is not there" "could not connect to display :9876" DISPLAY=:9876
expect "a platform that does not exist" '"nosuchplugin"' QT_QPA_PLATFORM=nosuchplugin
expect "Wayland with no compositor" "wayland" QT_QPA_PLATFORM=wayland DISPLAY=:0
exit $failed

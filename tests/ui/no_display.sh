#!/bin/sh
# SPDX-FileCopyrightText: 2026 The Konvert developers
# SPDX-License-Identifier: MIT
# Without a usable display the program says what it tried and the platform's
# own reason, in two lines, and exits with 1. Its command line is answered
# before any display is looked for: --help and --version on standard output
# with 0, any argument but Qt's -platform, -display and -session refused on
# standard error with 2; those three reach Qt.   no_display.sh KONVERT VERSION
set -u
konvert=$1
version=$2
runtime=$(mktemp -d)  # a runtime folder with no compositor in it
errors=$(mktemp)
trap 'rmdir "$runtime"; rm -f "$errors"' EXIT
failed=0

# expect WHAT REASON [VARIABLE=VALUE ...] [-- ARGUMENT ...]: the second line
# must hold REASON.
expect() {
    what=$1 reason=$2
    shift 2
    variables=
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        variables="$variables $1"
        shift
    done
    [ $# -gt 0 ] && shift
    # shellcheck disable=SC2086 # VARIABLE=VALUE words, split on purpose
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" $variables "$konvert" "$@" 2>&1)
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

# The program with no display, as every case here runs it.
run_program() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" "$konvert" "$@"
}
. "$(dirname "$0")/../shared/answers.sh"

answers "--version" 0 "konvert $version" "" --version
answers "--help, before an option it would refuse" 0 "Usage: konvert [OPTION]..." "" --help -reverse
answers "--version after a kept option, before Qt" 0 "konvert $version" "" -platform nosuchplugin --version
for refused in -qwindowtitle -reverse --reverse -style -qwindowgeometry -stylesheet -help; do
    answers "$refused" 2 "" "konvert: unknown option '$refused'
Try 'konvert --help'." "$refused" X
done
answers "a word" 2 "" "konvert: unexpected argument '12'
Try 'konvert --help'." 12
answers "-platform without its value" 2 "" "konvert: option '-platform' needs a value
Try 'konvert --help'." -platform
if ! env -u DISPLAY -u WAYLAND_DISPLAY "$konvert" --help 2>&1 | grep -q -- '^  -platform NAME  '; then
    echo "FAIL --help does not list -platform"
    failed=1
fi
# The kept options reach Qt, which then finds no display by them.
expect "-platform that does not exist" '"nosuchplugin"' -- -platform nosuchplugin
expect "--display that is not there" "could not connect to display :9876" -- --display :9876
exit $failed

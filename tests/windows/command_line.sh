#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# The Windows program's command line, answered before any window: --help and
# --version on standard output with 0, any other argument (Qt's -platform
# too, which no system option stands for here) refused on standard error
# with 2.   command_line.sh WINE KONVERT.EXE VERSION
set -u
wine=$1 konvert=$2 version=$3
wineserver=$(dirname "$wine")/wineserver
errors=$(mktemp)
# A runtime folder of its own, with no compositor in it: without one, Wine 10
# says so on standard error.
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
# The prefix's Wine server ends with the test, as every Wine test's does: one
# left behind keeps a desktop made without a display, which the next test's
# windows would then be shown on.
trap '"$wineserver" -k 2>/dev/null; rm -rf "$errors" "$XDG_RUNTIME_DIR"' EXIT
failed=0

# The program under Wine, as every case here runs it.
run_program() {
    "$wine" "$konvert" "$@"
}
. "$(dirname "$0")/../shared/answers.sh"

answers "--version" 0 "konvert $version" "" --version
answers "--help" 0 "Usage: konvert [OPTION]...
Shows a 16-bit word in four notations at once, in a window.

  --help     show this help and exit" "" --help
for refused in -platform -qwindowtitle -reverse; do
    answers "$refused" 2 "" "konvert: unknown option '$refused'
Try 'konvert --help'." "$refused" X
done
exit $failed

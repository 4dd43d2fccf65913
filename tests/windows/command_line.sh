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

# answers WHAT STATUS OUT ERR ARGUMENT...: exit status STATUS, standard output
# starting with OUT (nothing when empty), standard error exactly ERR.
answers() {
    what=$1 status=$2 want_out=$3 want_err=$4
    shift 4
    out=$("$wine" "$konvert" "$@" 2>"$errors" </dev/null)
    code=$?
    out=$(printf '%s' "$out" | tr -d '\r')
    err=$(tr -d '\r' <"$errors")
    printf '%s:\n%s%s\n' "$what" "$out" "$err"
    ok=true
    [ "$code" -eq "$status" ] && [ "$err" = "$want_err" ] || ok=false
    case $out in
        "$want_out"*) [ -n "$want_out" ] || [ -z "$out" ] || ok=false ;;
        *) ok=false ;;
    esac
    if ! $ok; then
        echo "FAIL $what: exit code $code, wanted $status; standard output should start with \"$want_out\", standard error be \"$want_err\""
        failed=1
    fi
}

answers "--version" 0 "konvert $version" "" --version
answers "--help" 0 "Usage: konvert [OPTION]...
Shows a 16-bit word in four notations at once, in a window.

  --help     show this help and exit" "" --help
for refused in -platform -qwindowtitle -reverse; do
    answers "$refused" 2 "" "konvert: unknown option '$refused'
Try 'konvert --help'." "$refused" X
done
exit $failed

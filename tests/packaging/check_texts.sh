#!/bin/sh
# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# The texts a user reads say what the program does: the man page gives the
# program's version, the options its --help lists, the keys of the README's
# keyboard table, the paste limit and as many lines on standard error as the
# program writes when it exits with 1 or 2; the Windows text gives the paste
# limit too.   check_texts.sh KONVERT SOURCE
set -u
konvert=$1
source=$2
runtime=$(mktemp -d)  # a runtime folder with no compositor in it
trap 'rmdir "$runtime"' EXIT
failed=0
fail() {
    echo "FAIL $*"
    failed=1
}

# The man page as a reader sees it, each section on one line.
man=$(MANWIDTH=200 man -l "$source/packaging/konvert.1" 2>/dev/null | awk '
    /^[A-Z]/ { if (line != "") print line; line = $0; next }
    { gsub(/^ +| +$/, ""); gsub(/  +/, " "); if ($0 != "") line = line " " $0 }
    END { print line }')
section() { printf '%s\n' "$man" | grep "^$1 " ; }

version=$("$konvert" --version)
printf '%s\n' "$man" | tail -n 1 | grep -qF "Konvert ${version#konvert }" ||
    fail "the man page is not of $version: $(printf '%s\n' "$man" | tail -n 1)"

listed=$("$konvert" --help | sed -n 's/^  \(-[-a-z]*\) .*/\1/p' | sort | tr '\n' ' ')
documented=$(MANWIDTH=200 man -l "$source/packaging/konvert.1" 2>/dev/null |
    sed -n '/^OPTIONS/,/^[A-Z]/s/^       \(-[-a-z]*\).*/\1/p' | sort | tr '\n' ' ')
[ "$listed" = "$documented" ] || fail "--help lists the options '$listed', the man page '$documented'"

limit=$(sed -n 's/.*PasteLimit = \([0-9]*\);.*/\1/p' "$source/src/forms/form_types.h")
[ -n "$limit" ] || fail "no PasteLimit in form_types.h"
section DESCRIPTION | grep -qF "more than $limit characters" || fail "the man page does not give the paste limit, $limit"
tr '\r\n' '  ' <"$source/packaging/windows/README.txt" | tr -s ' ' | grep -qF "more than $limit characters" ||
    fail "the Windows text does not give the paste limit, $limit"

keys=$(sed -n '/^| keys |/,/^[^|]/p' "$source/README.md" | grep -oE '(Ctrl|Shift|Alt)\+[A-Za-z0-9]+' | sort -u)
[ -n "$keys" ] || fail "no keyboard table in README.md"
for key in $keys; do
    section KEYBOARD | grep -qF "$key" || fail "the man page's KEYBOARD does not name $key, which the README's table does"
done

# lines STATUS ARGUMENT...: how many lines the program writes on standard
# error, without a display, where it must exit with STATUS.
for case in "1" "2 -reverse"; do
    # shellcheck disable=SC2086 # a status and its arguments, split on purpose
    set -- $case
    status=$1
    shift
    errors=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" "$konvert" "$@" 2>&1 >/dev/null)
    code=$?
    [ $code -eq "$status" ] || fail "konvert $* exits with $code, not $status"
    count=$(printf '%s\n' "$errors" | grep -c .)
    case $count in 1) word=one ;; 2) word=two ;; 3) word=three ;; *) word=$count ;; esac
    section "EXIT STATUS" | grep -qE " $status [^0-9]*$word lines? on standard error" ||
        fail "the man page does not say that $word lines go to standard error with exit status $status"
done
[ $failed -eq 0 ] && echo "the man page and the Windows text agree with the program"
exit $failed

# SPDX-FileCopyrightText: 2027 The Konvert developers
# SPDX-License-Identifier: MIT
# Sourced by the tests of a program's command line, which define
# run_program ARGUMENT... (the program run with ARGUMENTs, as that test runs
# it), errors (a scratch file) and failed.
#
# answers WHAT STATUS OUT ERR ARGUMENT...: the program answers ARGUMENTs with
# exit status STATUS, standard output starting with OUT (nothing when OUT is
# empty) and standard error exactly ERR, carriage returns left out of both
# (a Windows program ends its lines with them). A wrong answer says so and
# sets failed to 1.
answers() {
    what=$1 status=$2 want_out=$3 want_err=$4
    shift 4
    out=$(run_program "$@" 2>"$errors" </dev/null)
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

#!/usr/bin/env bash
# The command line: --help answers 0 with the options and exit codes on standard output; an
# unknown option answers 2 with the usage line on standard error only.
set -u
bin=$1
fail() { echo "$*"; exit 1; }

help=$("$bin" --help) || fail "--help exited $?"
[[ $help == "usage: "*"--serve"*"--port N"*"--help"* ]] || fail "help text: $help"
[[ $help == *"3 when Corvello is already running with this data folder"* ]] || fail "help lists no exit code 3: $help"

errfile=$(mktemp)
out=$("$bin" --bogus 2>"$errfile")
code=$?
err=$(cat "$errfile")
rm -f "$errfile"
[[ $code -eq 2 && -z $out && $err == "usage: "* ]] || fail "--bogus: exit $code, stdout [$out], stderr [$err]"

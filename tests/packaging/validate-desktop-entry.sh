#!/bin/sh
# The desktop entry passes desktop-file-validate without errors or warnings
# (hints are allowed).
. "$(dirname "$0")/common.sh"
need desktop-file-validate desktop-file-utils
[ -f "$1" ] || fail "no desktop entry at $1"
out=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate: $out"
echo "$out"
echo "$out" | grep -E ": (error|warning):" && fail "desktop entry has errors or warnings"
echo "ok: $1"

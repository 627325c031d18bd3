#!/bin/sh
# The package passes lintian: no error and no warning. Lintian's notes
# (info, pedantic) are printed but do not fail the test. No tag is let
# through: everything lintian warns about in a CPack-built package can be
# fixed in the project's own files.
. "$(dirname "$0")/common.sh"
need lintian lintian
deb=$(the_deb "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Lintian says so when it runs as root, as CI does; that is no finding.
lintian --display-info --fail-on error,warning "$deb" >"$tmp/out" 2>"$tmp/err"
status=$?
grep -v '^running with root privileges is not recommended!$' "$tmp/err" >&2
cat "$tmp/out"
[ $status -eq 0 ] || fail "lintian found errors or warnings in $deb (status $status)"
echo "ok: lintian passes $deb"

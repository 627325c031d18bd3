#!/bin/sh
# The AppStream metainfo passes appstreamcli's validation (offline).
. "$(dirname "$0")/common.sh"
need appstreamcli appstream
[ -f "$1" ] || fail "no metainfo at $1"
appstreamcli validate --no-net --explain "$1" || fail "appstreamcli validate"
echo "ok: $1"

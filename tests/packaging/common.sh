# Shared by the packaging test scripts.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# need TOOL PACKAGE: skip the test when TOOL is missing.
need() {
    command -v "$1" >/dev/null 2>&1 && return 0
    echo "SKIP: $1 is not installed (Debian package $2)"
    exit 77
}

# the_deb DIR: the one .deb in DIR.
the_deb() {
    set -- "$1"/*.deb
    [ $# -eq 1 ] && [ -f "$1" ] || fail "expected exactly one .deb, found: $*"
    echo "$1"
}

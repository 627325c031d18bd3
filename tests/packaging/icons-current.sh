#!/bin/sh
# The committed theme icons are what scripts/scale-icon.py makes from the
# program icon now: a redrawn resources/mainicon.png needs them redrawn too.
. "$(dirname "$0")/common.sh"
need python3 python3
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 "$src/scripts/scale-icon.py" "$src/resources/mainicon.png" "$tmp" || fail "scale-icon.py"
diff -r "$tmp/hicolor" "$src/packaging/icons/hicolor" \
    || fail "packaging/icons is out of date: run scripts/scale-icon.py"
echo "ok: $(find "$tmp" -name '*.png' | wc -l) icons match"

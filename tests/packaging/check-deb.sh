#!/bin/sh
# What the package holds: the program, its man page (which man finds and
# renders), the desktop entry, the metainfo, the demo recording (found by the unpacked binary beside itself) and the
# icon in every hicolor size, wired to each other by the application id,
# the licence (LICENSE) in Debian's copyright file and in the metainfo, and
# library dependencies worked out from the binary.
. "$(dirname "$0")/common.sh"
need dpkg-deb dpkg
need appstreamcli appstream
deb=$(the_deb "$1")
id=$2
license=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

dpkg-deb --contents "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' >"$tmp/files"
missing=0
for f in /usr/bin/quivermark \
         /usr/share/man/man1/quivermark.1.gz \
         /usr/share/doc/quivermark/changelog.gz \
         /usr/share/applications/$id.desktop \
         /usr/share/metainfo/$id.metainfo.xml \
         /usr/share/doc/quivermark/copyright \
         /usr/share/quivermark/flightstick.evemu; do
    grep -qx "$f" "$tmp/files" || { echo "missing from package: $f" >&2; missing=1; }
done
for size in 16 22 24 32 48 64 128 256; do
    f=/usr/share/icons/hicolor/${size}x$size/apps/$id.png
    grep -qx "$f" "$tmp/files" || { echo "missing from package: $f" >&2; missing=1; }
done
[ $missing -eq 0 ] || fail "package file list incomplete"

# Without dpkg-shlibdeps only the hand-written dependency would be listed.
depends=$(dpkg-deb --field "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libevdev2 libudev1; do
    echo "$depends" | grep -Eq "(^|, )$lib( |,|$)" || fail "Depends lacks $lib"
done

dpkg-deb -x "$deb" "$tmp/root"
root=$tmp/root
[ -x "$root/usr/bin/quivermark" ] || fail "/usr/bin/quivermark is not executable"
if command -v file >/dev/null 2>&1; then
    file "$root/usr/bin/quivermark" | grep -q "ELF.*, stripped" \
        || fail "binary is not a stripped ELF: $(file "$root/usr/bin/quivermark")"
fi
if command -v readelf >/dev/null 2>&1; then
    # Only system libraries are linked: a search path of its own is a leftover.
    readelf -d "$root/usr/bin/quivermark" | grep -E "\((RPATH|RUNPATH)\)" \
        && fail "the installed binary carries a library search path"
fi

# `man quivermark` once installed: man finds the page under the package's
# man folder, and it reads as the program's.
command -v man >/dev/null 2>&1 || fail "man (Debian package man-db) is needed to read the man page"
gzip -t "$root/usr/share/man/man1/quivermark.1.gz" || fail "the man page is not gzipped"
MANWIDTH=80 man -M "$root/usr/share/man" -P cat quivermark >"$tmp/man.txt" 2>&1 \
    || fail "man quivermark from the package: $(cat "$tmp/man.txt")"
grep -q "^ *quivermark - judge a joystick" "$tmp/man.txt" || fail "man quivermark shows another page: $(head -5 "$tmp/man.txt")"

# --demo finds the recording where the package put it, wherever that is
# unpacked (no display needed for a report of it). A package of another
# architecture runs under qemu, as its tests do.
runner=
arch=$(dpkg-deb -f "$deb" Architecture)
if [ "$arch" != "$(dpkg --print-architecture)" ]; then
    case "$arch" in
    arm64) runner="qemu-aarch64 -L /" ;;
    *) fail "no way to run a $arch binary here" ;;
    esac
    command -v "${runner%% *}" >/dev/null 2>&1 || fail "${runner%% *} is needed to run the $arch binary"
fi
$runner "$root/usr/bin/quivermark" --demo --report 0 --seconds 1 >"$tmp/demo.txt" 2>&1 \
    || fail "--demo --report from the package: $(cat "$tmp/demo.txt")"
grep -qxF "Event node:     $root/usr/share/quivermark/flightstick.evemu" "$tmp/demo.txt" \
    || fail "--demo did not take the package's recording: $(cat "$tmp/demo.txt")"

# The menu entry starts a program the package installs and shows its icon.
desktop=$root/usr/share/applications/$id.desktop
exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$root/usr/bin/$exec_cmd" ] || fail "desktop entry runs '$exec_cmd', not in /usr/bin of the package"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ "$icon" = "$id" ] || fail "desktop entry icon '$icon' is not the application id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo does not launch $id.desktop"
grep -q "<id>$id</id>" "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo id is not $id"
appstreamcli validate-tree --no-net "$root/usr" || fail "appstreamcli validate-tree"

# The licence: MIT (Debian calls it Expat), with the very text of LICENSE.
head -n1 "$license" | grep -qx "MIT License" || fail "$license is not the MIT licence"
grep -q "<project_license>MIT</project_license>" "$root/usr/share/metainfo/$id.metainfo.xml" \
    || fail "metainfo lacks project_license MIT"
copyright=$root/usr/share/doc/quivermark/copyright
head -n1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" \
    || fail "copyright file is not in the machine-readable format"
holder=$(sed -n 's/^Copyright (c) //p' "$license")
awk '/^Files: \*$/ { f = 1 } f && /^$/ { exit } f' "$copyright" >"$tmp/files-stanza"
grep -qx "Copyright: $holder" "$tmp/files-stanza" || fail "copyright file does not name '$holder'"
grep -qx "License: Expat" "$tmp/files-stanza" || fail "copyright file does not license the files as Expat"
# The stand-alone licence paragraph, its lines unindented and "." made blank.
awk 'p && /^[^ ]/ { exit } p { print } /^License: Expat$/ && seen++ { p = 1 }' "$copyright" \
    | sed 's/^ //; s/^\.$//' >"$tmp/licence-text"
sed -n '/^Permission/,$p' "$license" | diff - "$tmp/licence-text" \
    || fail "the licence text in the copyright file differs from $license"

echo "ok: $deb"

#!/bin/sh
# Builds the Debian package from the finished build into OUTDIR.
. "$(dirname "$0")/common.sh"
need cpack cmake
need dpkg-deb dpkg
need dpkg-shlibdeps dpkg-dev
need file file
config=$1 out=$2
rm -rf "$out"
cpack -G DEB --config "$config" -B "$out" || fail "cpack"
deb=$(the_deb "$out")
dpkg-deb --info "$deb"
echo "size: $(stat -c %s "$deb") bytes"

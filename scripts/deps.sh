#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages Quivermark needs to build, test and
# run, or the packages named on the command line. Installs only what is
# missing: as root with apt-get, otherwise through sudo. Elsewhere it prints
# the list and stops. A package of another architecture (NAME:arm64) turns
# that architecture on first. apt may upgrade what is installed, never
# remove it.
set -euo pipefail

packages=(
    build-essential cmake pkgconf
    qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
    libevdev-dev libudev-dev
    umockdev libumockdev-dev udev evemu-tools
    xvfb xauth x11-utils xdotool imagemagick openbox
    fonts-liberation
    libbenchmark-dev
    clang libclang-rt-14-dev
    desktop-file-utils appstream dpkg-dev file python3
    groff-base man-db lintian
)
[ $# -eq 0 ] || packages=("$@")

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "This is not a Debian or Ubuntu system. Install these packages (or their" >&2
    echo "equivalents) by hand, then run this command again:" >&2
    echo "  ${packages[*]}" >&2
    exit 1
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    sudo=()
elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
else
    echo "Not root and no sudo: install these packages, then run this again:" >&2
    echo "  ${missing[*]}" >&2
    exit 1
fi
for p in "${missing[@]}"; do
    arch=${p#*:}
    [ "$arch" != "$p" ] || continue
    if [ "$arch" != "$(dpkg --print-architecture)" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
        "${sudo[@]}" dpkg --add-architecture "$arch"
    fi
done
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends --no-remove "${missing[@]}"

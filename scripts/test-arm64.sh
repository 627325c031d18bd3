#!/usr/bin/env bash
# Cross-builds Quivermark for arm64 (preset "arm64", into build-arm64/), runs
# the unit and widget tests under qemu-aarch64, then builds the arm64 Debian
# package and checks what it holds. Installs what is missing first: the
# native tools (scripts/deps.sh), the aarch64 compiler, qemu and the :arm64
# development packages.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
phase_start=$SECONDS
times=()
phase_done() {
    times+=("$1 $((SECONDS - phase_start)) s")
    phase_start=$SECONDS
}

scripts/deps.sh
scripts/deps.sh g++-aarch64-linux-gnu qemu-user \
    qt6-base-dev:arm64 libgl-dev:arm64 libevdev-dev:arm64 libudev-dev:arm64
phase_done packages

# Qt wants a private runtime directory; CI shells may not have one.
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    export XDG_RUNTIME_DIR="$(mktemp -d)"
fi

cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j"$jobs"
phase_done build
ctest --preset arm64 -j"$jobs"
phase_done tests

# Into build-arm64/deb/; dpkg-shlibdeps takes the dependencies from the
# arm64 libraries the binary links.
rm -rf build-arm64/deb
(cd build-arm64 && cpack -G DEB -B deb)
sh tests/packaging/check-deb.sh build-arm64/deb io.github.quivermark.Quivermark LICENSE
phase_done package

echo "arm64 times: ${times[*]}"

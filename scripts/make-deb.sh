#!/usr/bin/env bash
# Builds the Debian package: a Release build installed under /usr, packed by
# CPack with the runtime libraries' packages as its dependencies
# (dpkg-shlibdeps). The .deb lands in build-deb/. Install it with
# `sudo apt install ./build-deb/korvath_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVATH_BUILD_TESTS=OFF -DKORVATH_BUILD_BENCHMARKS=OFF
cmake --build build-deb -j "${KORVATH_JOBS:-$(nproc)}"
(cd build-deb && cpack -G DEB)
ls build-deb/*.deb

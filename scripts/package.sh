#!/usr/bin/env bash
# Builds the Debian package (release build, stripped) in build-deb/ and checks
# it with lintian. Prints the path of the .deb.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${TAVELIN_DEB_BUILD_DIR:-$ROOT/build-deb}
JOBS=${TAVELIN_JOBS:-$(nproc)}

"$ROOT/scripts/deps.sh" package
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DBUILD_TESTING=OFF -DTAVELIN_BENCHMARKS=OFF
ninja -C "$BUILD" -j"$JOBS"
(cd "$BUILD" && cpack -G DEB)
deb=$(ls -t "$BUILD"/tavelin_*.deb | head -n1)
# Errors fail the build; warnings are printed for the packager.
lintian --fail-on error "$deb"
echo "$deb"

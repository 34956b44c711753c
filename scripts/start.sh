#!/usr/bin/env bash
# Installs what is missing, builds Tavelin in build/ and starts it from the
# built program folder. Arguments are passed to the program.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${TAVELIN_BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/deps.sh" run
cmake -S "$ROOT" -B "$BUILD" -G Ninja
ninja -C "$BUILD" -j"$(nproc)" tavelin tavelin_data
exec "$BUILD/app/tavelin" "$@"

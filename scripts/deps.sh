#!/usr/bin/env bash
# Installs the Debian 12 packages that Tavelin needs and that are missing.
# (qt6-declarative-dev only because the CMake files of qt6-speech-dev ask for it.)
#   scripts/deps.sh run    to build and run the program
#   scripts/deps.sh test   also what the tests use (X and sound servers, tools)
#   scripts/deps.sh package   what building the Debian package needs
# Nothing is fetched when everything is already installed.
set -euo pipefail

RUN=(
    build-essential cmake ninja-build pkg-config lld
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-serialport-dev
    qt6-charts-dev libqt6opengl6-dev libqt6sql6-sqlite libqt6sql6-psql qt6-translations-l10n libsqlite3-dev qt6-speech-dev qt6-declarative-dev qt6-speech-speechd-plugin speech-dispatcher espeak-ng libsndfile1-dev libopus-dev libogg-dev libbenchmark-dev
    fonts-liberation pulseaudio-utils
)
PACKAGE=(
    dpkg-dev lintian appstream desktop-file-utils groff-base
)
TEST=(
    xvfb xauth x11-utils xdotool imagemagick
    at-spi2-core python3-gi gir1.2-atspi-2.0 dbus-x11
    pulseaudio sox libsox-fmt-base ebook2cw socat sqlite3 postgresql openssl
)

case "${1:-run}" in
run) packages=("${RUN[@]}") ;;
test) packages=("${RUN[@]}" "${TEST[@]}" "${PACKAGE[@]}") ;;
package) packages=("${RUN[@]}" "${PACKAGE[@]}") ;;
*)
    echo "usage: $0 [run|test|package]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: everything is installed"
    exit 0
fi

echo "deps: installing ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" </dev/null

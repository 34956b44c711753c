#!/usr/bin/env bash
# Installs what is missing, builds Tavelin in build/ and starts it from the
# built program folder. Arguments are passed to the program.
#
# Run as root (to install packages), it starts the program as the desktop's
# user when one is logged in: root reaches no desktop sound server.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${TAVELIN_BUILD_DIR:-$ROOT/build}

"$ROOT/scripts/deps.sh" run
cmake -S "$ROOT" -B "$BUILD" -G Ninja
ninja -C "$BUILD" -j"$(nproc)" tavelin tavelin_data

# The user whose session holds a sound server socket: sudo's caller first,
# then the first user with a PulseAudio or PipeWire socket.
desktop_user() {
    if [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        echo "$SUDO_USER"
        return
    fi
    for dir in /run/user/[0-9]*; do
        [ -S "$dir/pulse/native" ] || [ -S "$dir/pipewire-0" ] || continue
        uid=${dir##*/}
        [ "$uid" -ne 0 ] || continue
        id -nu "$uid" 2>/dev/null && return
    done
}

if [ "$(id -u)" -ne 0 ]; then
    timeout 5 pactl info >/dev/null 2>&1 ||
        echo "start.sh : aucun serveur de son ne répond ; le programme jouera sans son." \
            "Démarrez-en un (« pulseaudio --start », ou PipeWire avec pipewire-pulse)." >&2
    exec "$BUILD/app/tavelin" "$@"
fi

user=$(desktop_user || true)
if [ -z "$user" ]; then
    echo "start.sh : lancé en root sans session de bureau ouverte par un utilisateur :" \
        "root n'atteint aucun serveur de son, le programme jouera sans son." \
        "Lancez plutôt ./scripts/start.sh depuis votre session, sans root." >&2
    exec "$BUILD/app/tavelin" "$@"
fi

if ! runuser -u "$user" -- test -x "$BUILD/app/tavelin"; then
    echo "start.sh : $user ne peut pas lancer $BUILD/app/tavelin (dossier fermé aux autres" \
        "utilisateurs) ; le programme démarre en root, sans son." \
        "Construisez Tavelin dans un dossier que $user peut lire." >&2
    exec "$BUILD/app/tavelin" "$@"
fi

# The user gets a program folder of their own, filled from the built one
# without replacing what they changed; the program itself stays in build/.
uid=$(id -u "$user")
home=$(getent passwd "$user" | cut -d: -f6)
folder="$home/.local/share/tavelin"
for dir in "$home/.local" "$home/.local/share" "$folder"; do
    [ -d "$dir" ] || { mkdir "$dir" && chown "$user:" "$dir"; }
done
for dir in db doc import qrm tmp wav textes; do
    if [ -d "$BUILD/app/$dir" ]; then cp -rn "$BUILD/app/$dir" "$folder/"; fi
done
chown -R "$user:" "$folder"
echo "start.sh : Tavelin démarre en tant que $user (dossier $folder), pour atteindre son serveur de son." >&2
exec runuser -u "$user" -- env DISPLAY="${DISPLAY:-:0}" \
    XAUTHORITY="${XAUTHORITY:-$home/.Xauthority}" XDG_RUNTIME_DIR="/run/user/$uid" \
    "$BUILD/app/tavelin" --appdir "$folder" "$@"

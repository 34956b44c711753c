#!/usr/bin/env bash
# Installs what is missing, builds Tavelin in build/, starts an X server (Xvfb)
# and a sound server (PulseAudio with the null sink tavelin_null), runs every
# test with CTest, stops the servers and exits with CTest's status.
# Arguments are passed to ctest (for instance: -L e2e).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${TAVELIN_BUILD_DIR:-$ROOT/build}
# TAVELIN_JOBS caps the build and the tests on a shared machine.
JOBS=${TAVELIN_JOBS:-$(nproc)}

"$ROOT/scripts/deps.sh" test
cmake -S "$ROOT" -B "$BUILD" -G Ninja
ninja -C "$BUILD" -j"$JOBS"

RUNTIME=$(mktemp -d "${TMPDIR:-/tmp}/tavelin-test.XXXXXX")
chmod 700 "$RUNTIME"
XVFB_PID=
PULSE_PID=
stop_servers() {
    for pid in $PULSE_PID $XVFB_PID; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in $PULSE_PID $XVFB_PID; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
    done
    rm -rf "$RUNTIME"
}
trap stop_servers EXIT

# X server on a display nobody uses; it writes the number it took.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$RUNTIME/display" \
    >"$RUNTIME/xvfb.log" 2>&1 </dev/null &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$RUNTIME/display" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
done
if [ ! -s "$RUNTIME/display" ]; then
    cat "$RUNTIME/xvfb.log" >&2
    echo "test.sh: Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$RUNTIME/display")"

# Sound server of our own, also as root: no system or user configuration, a
# private socket, and a null sink whose monitor the tests record.
mkdir -p "$RUNTIME/pulse" "$RUNTIME/xdg"
chmod 700 "$RUNTIME/pulse" "$RUNTIME/xdg"
cat >"$RUNTIME/pulse/tavelin.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$RUNTIME/pulse/native
# No rewinds: a rewound start of a stream would never reach the monitor.
load-module module-null-sink sink_name=tavelin_null norewinds=1 sink_properties=device.description=tavelin_null
set-default-sink tavelin_null
set-default-source tavelin_null.monitor
PA
HOME="$RUNTIME/pulse" XDG_RUNTIME_DIR="$RUNTIME/pulse" XDG_CONFIG_HOME="$RUNTIME/pulse" \
    pulseaudio --daemonize=no -n -F "$RUNTIME/pulse/tavelin.pa" --exit-idle-time=-1 \
    --disallow-exit --use-pid-file=no --realtime=no --high-priority=no \
    --log-target=file:"$RUNTIME/pulse.log" >/dev/null 2>&1 </dev/null &
PULSE_PID=$!
export TAVELIN_E2E_PULSE_PID=$PULSE_PID # a test may freeze it (and must let it go)
export PULSE_SERVER="unix:$RUNTIME/pulse/native" TAVELIN_E2E_SINK=tavelin_null
export XDG_RUNTIME_DIR="$RUNTIME/xdg"
for _ in $(seq 100); do
    timeout 5 pactl info >/dev/null 2>&1 && break
    kill -0 "$PULSE_PID" 2>/dev/null || break
    sleep 0.1
done
if ! timeout 5 pactl info >/dev/null 2>&1; then
    cat "$RUNTIME/pulse.log" >&2 || true
    echo "test.sh: PulseAudio did not start" >&2
    exit 1
fi
echo "test.sh: DISPLAY=$DISPLAY PULSE_SERVER=$PULSE_SERVER"

rc=0
(cd "$BUILD" && ctest --output-on-failure -j"$JOBS" "$@") </dev/null || rc=$?
[ -d "$BUILD/e2e-artifacts" ] && echo "test.sh: screenshots in $BUILD/e2e-artifacts"
exit $rc

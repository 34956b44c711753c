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
PG_CTL=
stop_servers() {
    [ -z "$PG_CTL" ] || "$PG_CTL" stop -m immediate >/dev/null 2>&1 || true
    [ -z "${PG_ROOT:-}" ] || rm -rf "$PG_ROOT"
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

# A throwaway PostgreSQL cluster for the club's tests: a private Unix socket
# only, run by an unprivileged user. The administrator role connects without
# a password over that socket; every other role needs its password.
# TAVELIN_PG_CTL stops and starts it (the tests that cut the server);
# TAVELIN_PG_BIN and TAVELIN_PG_RUNAS let a test start a server of its own.
PG_BIN=/usr/lib/postgresql/15/bin
if [ -x "$PG_BIN/initdb" ]; then
    PG_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tavelin-pg.XXXXXX")
    mkdir -p "$PG_ROOT/socket"
    pg_run=""
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres: "$PG_ROOT"
        pg_run="runuser -u postgres --"
    fi
    chmod 700 "$PG_ROOT"
    $pg_run "$PG_BIN/initdb" -D "$PG_ROOT/data" -U tavelin_admin -A trust -E UTF8 --locale=C.UTF-8 \
        >"$PG_ROOT/initdb.log" 2>&1 || { cat "$PG_ROOT/initdb.log" >&2; exit 1; }
    printf 'local all tavelin_admin trust\nlocal all all scram-sha-256\n' >"$PG_ROOT/data/pg_hba.conf"
    cat >"$PG_ROOT/pgctl" <<PGCTL
#!/bin/sh
exec $pg_run "$PG_BIN/pg_ctl" -D "$PG_ROOT/data" -l "$PG_ROOT/server.log" -w -t 30 \\
    -o "-c listen_addresses='' -c unix_socket_directories='$PG_ROOT/socket' -c port=5432 -c fsync=off -c max_connections=40" "\$@"
PGCTL
    chmod 755 "$PG_ROOT/pgctl"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$PG_ROOT/data/pg_hba.conf"
    if "$PG_ROOT/pgctl" start >/dev/null; then
        PG_CTL="$PG_ROOT/pgctl"
        export TAVELIN_PG_SOCKET="$PG_ROOT/socket" TAVELIN_PG_PORT=5432 TAVELIN_PG_ADMIN=tavelin_admin \
            TAVELIN_PG_CTL="$PG_CTL" TAVELIN_PG_BIN="$PG_BIN" TAVELIN_PG_RUNAS="${pg_run:+postgres}"
        echo "test.sh: PostgreSQL on $TAVELIN_PG_SOCKET"
    else
        cat "$PG_ROOT/server.log" >&2 || true
        echo "test.sh: PostgreSQL did not start" >&2
        exit 1
    fi
fi

rc=0
(cd "$BUILD" && ctest --output-on-failure -j"$JOBS" "$@") </dev/null || rc=$?
[ -d "$BUILD/e2e-artifacts" ] && echo "test.sh: screenshots in $BUILD/e2e-artifacts"
exit $rc

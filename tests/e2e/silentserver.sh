#!/usr/bin/env bash
# A sound server that accepts the connection and never answers: the window
# comes up at once, says so once, and stays usable while the multimedia layer
# waits for the server (30 s) and tries again (every 3 s).
E2E_NAME=silentserver
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound # the harness's servers: never drive a real desktop
command -v python3 >/dev/null || skip "python3 not installed"
fresh_program_folder

# Listens and never accepts: the kernel takes the connection, nobody answers.
SILENT="$WORK/silent.sock"
python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.bind(sys.argv[1]); s.listen(64)
time.sleep(600)' "$SILENT" &
E2E_PIDS+=($!)
for _ in $(seq 50); do
    [ -S "$SILENT" ] && break
    sleep 0.1
done
[ -S "$SILENT" ] || fail "the silent server did not start"

started=$SECONDS
PULSE_SERVER="unix:$SILENT" start_program
wait_window 10
log "main window after $((SECONDS - started)) s"
COPY="$APP/tmp/test.txt"
wait_file_change "$COPY" "" 15 || fail "no $COPY after start-up"

wait_message
[ -n "$BOX" ] || fail "the silent server is not reported"
screenshot silentserver-message.png
close_message

# The window answers the keyboard before, across and after the first 30 s
# wait and the retries: each Ctrl+J writes new groups within seconds.
for at in 5 20 38; do
    while [ $((SECONDS - started)) -lt $at ]; do sleep 0.5; done
    before=$(cat "$COPY")
    keys ctrl+j
    wait_file_change "$COPY" "$before" 5 ||
        fail "Ctrl+J did nothing within 5 s, $((SECONDS - started)) s after the start"
done
[ -z "$(other_windows)" ] || fail "the silent server is reported more than once"
reports=$(grep -c "Le serveur de son ne répond pas" "$WORK/program.log" || true)
[ "$reports" -eq 1 ] || fail "reported $reports times on standard error"
quit_program
pass

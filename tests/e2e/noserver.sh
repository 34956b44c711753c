#!/usr/bin/env bash
# No sound server at all: the window comes up, says once in French that there
# is none and how to start one, and stays usable without sound.
E2E_NAME=noserver
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound # the harness's servers: never drive a real desktop
fresh_program_folder

# A socket path where nothing listens, and no fallback to a desktop server.
started=$SECONDS
PULSE_SERVER="unix:$WORK/absent.sock" PULSE_RUNTIME_PATH="$WORK/absent" start_program
wait_window 15
log "main window after $((SECONDS - started)) s"
COPY="$APP/tmp/test.txt"
wait_file_change "$COPY" "" 15 || fail "no $COPY after start-up"

wait_message
[ -n "$BOX" ] || fail "the missing sound server is not reported"
screenshot noserver-message.png
close_message
grep -q "Aucun serveur de son n'est joignable" "$WORK/program.log" ||
    fail "the report does not say there is no sound server: $(tail -n 5 "$WORK/program.log")"
grep -q "pulseaudio --start" "$WORK/program.log" || fail "the report does not say how to start one"

# Usable without sound, and said only once.
for _ in 1 2; do
    before=$(cat "$COPY")
    keys ctrl+j
    wait_file_change "$COPY" "$before" 5 || fail "Ctrl+J did nothing without a sound server"
done
sleep 1
[ -z "$(other_windows)" ] || fail "the missing sound server is reported more than once"
reports=$(grep -c "Aucun serveur de son" "$WORK/program.log" || true)
[ "$reports" -eq 1 ] || fail "the missing sound server is reported $reports times"
quit_program
pass

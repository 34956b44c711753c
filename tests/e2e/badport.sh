#!/usr/bin/env bash
# Keying on a port that does not exist: a message box, and the program goes on.
E2E_NAME=badport
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound # the harness's servers: never drive a real desktop
fresh_program_folder
settings défaut activecom=1 ncom=/dev/ttyNOPE fcorrection=0 cdelai=1

start_program
wait_window 30
wait_file_change "$APP/tmp/test.txt" "" 15 || fail "no tmp/test.txt after start-up"
[ -z "$(other_windows)" ] || fail "a window is open before playing"

# Correction replay keys the transmitter for each character.
keys ctrl+F1
wait_message
[ -n "$BOX" ] || fail "no message when the port cannot be opened"
log "message window: $(timeout 5 xdotool getwindowname "$BOX" || true)"
screenshot badport-message.png
program_running || fail "program ended when the port could not be opened"

close_message
# The replay goes on without keying: the same failure is not told again for
# every character.
sleep 3
[ -z "$(other_windows)" ] || fail "the message comes back for the next characters"
keys ctrl+F3 # "Stopper"
program_running || fail "program ended after the message"
quit_program
pass

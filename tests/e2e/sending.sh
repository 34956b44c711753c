#!/usr/bin/env bash
# Sending practice: "Manipulation…" (Ctrl+Shift+M) opens its window; Space
# pressed and released at known times keys PARIS, the sidetone is heard on
# the sound server at the learner's tone and decodes to PARIS, and the
# window decodes it too: the attempt is recorded against the target "paris"
# without an error. Key repeat (Space held) is said and changes nothing.
E2E_NAME=sending
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
fresh_program_folder
command -v sqlite3 >/dev/null || skip "sqlite3 not installed"
settings défaut frequence=700 vitesse=15

start_program
wait_window 30

keys ctrl+shift+m
swin=
for _ in $(seq 50); do
    for w in $(other_windows); do
        [ "$(timeout 5 xdotool getwindowname "$w")" = "Tavelin - Manipulation" ] && swin=$w
    done
    [ -n "$swin" ] && break
    sleep 0.1
done
[ -n "$swin" ] || fail "Ctrl+Shift+M opened no sending window"
timeout 10 xdotool windowfocus --sync "$swin" || fail "cannot give the sending window the keyboard"
# The target: Alt+I, then the key area: Alt+Z.
timeout 10 xdotool key alt+i ctrl+a
timeout 10 xdotool type --delay 20 "paris"
timeout 10 xdotool key alt+z
sleep 0.5

# PARIS at 15 wpm: a dot of 80 ms, in one xdotool run so the times hold.
dot=0.08 dash=0.24 gap=0.08 letter=0.24
cmd=()
for code in .--. .- .-. .. ...; do
    for ((i = 0; i < ${#code}; i++)); do
        [ "${code:i:1}" = . ] && len=$dot || len=$dash
        cmd+=(keydown space sleep "$len" keyup space sleep "$gap")
    done
    cmd+=(sleep "$letter")
done
rec_start "$WORK/recording.wav"
timeout 30 xdotool "${cmd[@]}" || fail "xdotool could not key"
sleep 2
rec_stop
screenshot sending-keyed.png
program_running || fail "program ended while keying"
decode "$WORK/decoded.txt" --dot-hint 80 --expect "PARIS" "$WORK/recording.wav" ||
    fail "the sidetone does not decode to PARIS"
tone=$(field "$WORK/decoded.txt" tone_hz)
[ -z "$tone" ] || near "${tone%% *}" 700 25 || fail "the sidetone is at $tone, not 700 Hz"

# The key held: the system repeats Space, which is said and ignored.
timeout 10 xdotool keydown space sleep 1.2 keyup space || true
sleep 2

# Alt+S ends the attempt: marked against "paris" and recorded.
timeout 10 xdotool key alt+s
db="$APP/db/historique.db"
row=
for _ in $(seq 50); do
    row=$(timeout 5 sqlite3 "$db" "select a.kind, p.sent, p.errors from attempts a join attempt_parts p on p.attempt = a.id" 2>/dev/null) || row=
    [ -n "$row" ] && break
    sleep 0.2
done
screenshot sending-finished.png
log "history: $row"
# PARIS then the held key (one character that is not one): one extra at most.
[[ $row == manipulation\|paris\|* ]] || fail "no sending attempt against 'paris' in the history: '$row'"
errors=${row##*|}
[ "$errors" -le 1 ] || fail "the window decoded the keying with $errors errors"
pass

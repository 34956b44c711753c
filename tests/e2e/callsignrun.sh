#!/usr/bin/env bash
# "Course aux indicatifs" (Ctrl+Shift+I) from 20 wpm: three calls, each
# heard, decoded and typed back, the second one wrong. The speed rises by one
# step after a right call and falls after a wrong one; the run kept in the
# history scores each right call by its speed times its length.
E2E_NAME=callsignrun
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
command -v sqlite3 >/dev/null || skip "sqlite3 not installed"
fresh_program_folder
settings défaut coursevitesse=20

start_program
wait_window 30
wait_file_change "$APP/tmp/test.txt" "" 15 || fail "no start-up sound"
keys ctrl+shift+i
await_window '^Course aux indicatifs$' 50 || fail "Ctrl+Shift+I opened no window"
drill=$FOUND
focus_window "$drill"

python3 "$(dirname "$0")/drills_listen.py" callsigns "$E2E_SINK" "$drill" 3 2 "$MORSE_DECODE" \
    >"$WORK/calls.txt" 2>"$WORK/listen.log" &
listener=$!
E2E_PIDS+=("$listener")
for _ in $(seq 50); do
    grep -q ready "$WORK/calls.txt" 2>/dev/null && break
    sleep 0.1
done
sleep 2.5 # the monitor is silent for a while after a recorder connects
timeout 10 xdotool windowfocus --sync "$drill"
timeout 5 xdotool key alt+c
for _ in $(seq 300); do
    kill -0 "$listener" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$listener" 2>/dev/null && fail "the three calls were not all heard: $(cat "$WORK/calls.txt")"
sed "s/^/[$E2E_NAME]   heard, typed: /" "$WORK/calls.txt"
timeout 10 xdotool windowfocus --sync "$drill"
timeout 5 xdotool key Escape
sleep 0.5
program_running || fail "the program ended during the run"

mapfile -t calls < <(grep -v ready "$WORK/calls.txt" | awk '{print $1}')
[ "${#calls[@]}" -eq 3 ] || fail "${#calls[@]} calls heard"
row=$(timeout 10 sqlite3 -separator ' ' "$APP/db/historique.db" \
    "select start_wpm, score, copied, calls, top_wpm, complete from callsign_runs")
want="20 $((20 * ${#calls[0]} + 20 * ${#calls[2]})) 2 3 20 0"
log "kept: $row"
[ "$row" = "$want" ] || fail "the run kept is '$row', not '$want'"
pass

#!/usr/bin/env bash
# The filter box under X: a filter typed into it with the keyboard, then
# Enter, is applied: the banner shows the count of the filtered view.
E2E_NAME=filter
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound # the harness's servers: never drive a real desktop
fresh_program_folder

start_program
wait_window 30
wait_banner 30
before=$TITLE
log "title: $before"

# The filter box: the wide box right of the table chooser, at the top of the
# fixed-size window. Its text is replaced by typing, as a learner does.
filter="len(mot) = 5"
timeout 10 xdotool windowfocus --sync "$WIN" || fail "cannot give the window the keyboard"
timeout 5 xdotool mousemove --window "$WIN" 250 60 click 1
timeout 5 xdotool mousemove 4000 4000 || true
timeout 10 xdotool key --clearmodifiers End shift+Home BackSpace
timeout 10 xdotool type --delay 20 "$filter"
screenshot filter-typed.png
timeout 10 xdotool key --clearmodifiers Return

if command -v sqlite3 >/dev/null; then
    n=$(timeout 10 sqlite3 "$APP/db/tvmot.db" "select count(*) from mot where length(mot) = 5")
    want="Tavelin Version 3.2.5, Table : mot ($n),   Utilisateur=défaut"
else
    want=
fi
for _ in $(seq 50); do
    title=$(timeout 5 xdotool getwindowname "$WIN")
    [ "$title" != "$before" ] && break
    sleep 0.1
done
log "title after Enter: $title"
screenshot filter-applied.png
[ "$title" != "$before" ] || fail "Enter did not apply the typed filter: the banner is still '$title'"
if [ -n "$want" ]; then
    [ "$title" = "$want" ] || fail "title is '$title', expected '$want'"
else
    [[ $title =~ ^"Tavelin Version 3.2.5, Table : mot ("[1-9][0-9]*"),   Utilisateur=défaut"$ ]] ||
        fail "unexpected title '$title'"
fi
program_running || fail "program ended after the filter"
quit_program
pass

#!/usr/bin/env bash
# The program on a fresh program folder under X: banner, welcome text, a
# shortcut that reaches its handler, a screenshot, and "Quitter".
E2E_NAME=window
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound # the harness's servers: never drive a real desktop
fresh_program_folder

start_program
wait_window 30
wait_banner 30
title=$TITLE
log "title: $title"
if command -v sqlite3 >/dev/null; then
    n=$(timeout 10 sqlite3 "$APP/db/tvmot.db" "select count(*) from mot")
    want="Tavelin Version 3.2.5, Table : mot ($n),   Utilisateur=défaut"
    [ "$title" = "$want" ] || fail "title is '$title', expected '$want'"
else
    [[ $title =~ ^"Tavelin Version 3.2.5, Table : mot ("[1-9][0-9]*"),   Utilisateur=défaut"$ ]] ||
        fail "unexpected title '$title'"
fi

# The welcome text is prepared at start-up; its copy keeps the CR LF breaks.
COPY="$APP/tmp/test.txt"
wait_file_change "$COPY" "" 15 || fail "no $COPY after start-up"
CR=$'\r'
welcome="73 défaut de F5QZX. ${CR}
si vous n'etes pas défaut${CR}
identifiez vous en utilisant le menu Parametre,Utilisateur,Changer ${CR}
ce-ci à fin d'utiliser vos propres paramètres. et de ne pas modifier les paramètres de défaut Merci."
got=$(as_utf8 "$COPY")
[ "$got" = "$welcome" ] || {
    log "test.txt holds:"
    od -c "$COPY" | head -n 20
    fail "tmp/test.txt does not hold the welcome text"
}
screenshot main-window.png
log "resident memory after start-up: $(awk '/^VmRSS:/ { print $2, $3 }' "/proc/$PROG_PID/status")"

# "Chiffres" (Ctrl+J): 36 groups of five digits, and a new sound.
digits_again
groups=$(as_utf8 "$COPY")
[[ $groups =~ ^([0-9]{5}\ ){35}[0-9]{5}$ ]] || fail "Ctrl+J gave '$groups'"
screenshot main-window-digits.png
program_running || fail "program ended after Ctrl+J"
[ "$(timeout 5 xdotool getwindowname "$WIN")" = "$title" ] || fail "banner changed after Ctrl+J"

quit_program
pass

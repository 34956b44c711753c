#!/usr/bin/env bash
# The word tools through the real window: export (Shift+F4), import
# (Shift+F3) and a new table (Shift+F1), checked in the files and the database.
E2E_NAME=wordtools
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound # the harness's servers: never drive a real desktop
command -v sqlite3 >/dev/null || skip "sqlite3 not installed"
fresh_program_folder
DB="$APP/db/tvmot.db"
IMPORT="$APP/import"

sql() { timeout 10 sqlite3 "$DB" "$1"; }

# wait_other_window SECONDS: sets BOX to a shown window of the program other
# than the main window.
wait_other_window() {
    local deadline=$((SECONDS + $1))
    BOX=
    while [ $SECONDS -lt $deadline ]; do
        BOX=$(other_windows | head -n1)
        [ -n "$BOX" ] && return 0
        program_running || fail "program ended: $(tail -n 20 "$WORK/program.log")"
        sleep 0.2
    done
    return 1
}

# answer_boxes N: N message boxes in turn, each closed with Enter.
answer_boxes() {
    local i
    for i in $(seq "$1"); do
        wait_other_window 20 || fail "message box $i of $1 did not come"
        timeout 10 xdotool windowfocus --sync "$BOX" || fail "cannot focus box $i"
        timeout 5 xdotool key --clearmodifiers Return
        local deadline=$((SECONDS + 10))
        while [ $SECONDS -lt $deadline ] && other_windows | grep -qx "$BOX"; do sleep 0.1; done
        if other_windows | grep -qx "$BOX"; then fail "message box $i of $1 stayed open"; fi
    done
}

# backups: the export files of table mot, oldest first.
backups() { ls -1tr "$IMPORT" | grep -E '^mot[0-9]{2}-[0-9]{2}_[0-9]{6}\.txt$' || true; }

sorted_words() { sql "select mot from mot" | LC_ALL=C sort; }

start_program
wait_window 30
words=$(sql "select count(*) from mot")
[ "$words" -gt 1000 ] || fail "the shipped table holds $words words"

# Export: its two boxes, then a file of every word, one per CR LF line.
keys shift+F4
answer_boxes 2
[ "$(backups | wc -l)" -eq 1 ] || fail "Shift+F4 wrote no backup file: $(ls "$IMPORT")"
exported="$IMPORT/$(backups | tail -n1)"
[ "$(tr -cd '\n' <"$exported" | wc -c)" -eq "$words" ] || fail "the export has not $words lines"
[ "$(tr -cd '\r' <"$exported" | wc -c)" -eq "$words" ] || fail "the export's lines do not end with CR LF"
diff <(as_utf8 "$exported" | tr -d '\r' | LC_ALL=C sort) <(sorted_words) >/dev/null ||
    fail "the export does not hold the table's words"
log "exported $words words to $(basename "$exported")"

# Import: a new word, a word already there, a blank line and a last word
# with no line end. Backup first, then the words, then the counts.
existing=$(sql "select mot from mot limit 1")
printf 'zzimport\r\n%s\r\n  \r\nzzdernier' "$existing" >"$IMPORT/mot.txt"
sleep 1 # a backup name of its own
keys shift+F3
answer_boxes 5 # "Avant l'import", the export's two, "placez...", the counts
[ "$(backups | wc -l)" -eq 2 ] || fail "Shift+F3 wrote no backup first"
[ "$(sql "select count(*) from mot")" -eq $((words + 2)) ] ||
    fail "the import left $(sql "select count(*) from mot") words, expected $((words + 2))"
[ "$(sql "select count(*) from mot where mot collate binary in ('zzimport', 'zzdernier')")" -eq 2 ] ||
    fail "the new words are not in the table"
[ "$(sql "select count(*) from mot where trim(mot) = ''")" -eq 0 ] || fail "a blank word stayed"
title=$(timeout 5 xdotool getwindowname "$WIN")
[ "$title" = "Tavelin Version 3.2.5, Table : mot ($((words + 2))),   Utilisateur=défaut" ] ||
    fail "title after the import: '$title'"

# New table: the name box, then the grid opens on the empty table.
keys shift+F1
wait_other_window 20 || fail "no name box"
timeout 10 xdotool windowfocus --sync "$BOX"
timeout 10 xdotool type --delay 20 "essai"
timeout 5 xdotool key --clearmodifiers Return
deadline=$((SECONDS + 20))
GRID=
while [ $SECONDS -lt $deadline ] && [ -z "$GRID" ]; do
    GRID=$(timeout 5 xdotool search --all --onlyvisible --pid "$PROG_PID" \
        --name '^Tavelin Version 3.2.5 Table : essai \(0\)$' 2>/dev/null | head -n1) || true
    sleep 0.2
done
[ -n "$GRID" ] || fail "the grid did not open on the new table"
[ "$(sql "select count(*) from sqlite_master where type = 'table' and name = 'essai'")" -eq 1 ] ||
    fail "table essai is not in the database"
screenshot wordtools-grid.png
timeout 10 xdotool windowfocus --sync "$GRID"
timeout 5 xdotool key --clearmodifiers alt+f # "&Fermer"
deadline=$((SECONDS + 10))
while [ $SECONDS -lt $deadline ] && other_windows | grep -qx "$GRID"; do sleep 0.1; done
if other_windows | grep -qx "$GRID"; then fail "\"&Fermer\" did not close the grid"; fi
title=$(timeout 5 xdotool getwindowname "$WIN")
[ "$title" = "Tavelin Version 3.2.5 Table : essai (0)" ] || fail "title after the grid: '$title'"

quit_program
pass

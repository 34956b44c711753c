#!/usr/bin/env bash
# A short exam by a Swiss profile at 20 wpm in the real program: an
# instructor's copy of the Swiss profile with a half-minute contact, chosen
# in "Passer l'examen…" (Ctrl+Shift+E); the recording of the null sink
# decodes to the sent contact (KA, AR and SK each one sign); the copy typed
# with 4 errors is admitted and recorded with its profile; then --noter
# --profil marks the same contact at 4 and 5 errors.
E2E_NAME=profile
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
command -v sqlite3 >/dev/null || skip "sqlite3 not installed"
command -v python3 >/dev/null || skip "python3 not installed"
fresh_program_folder
settings défaut vitesse=14 fcorrection=0 debfin=0

# The Swiss profile as the program ships it, its contact shortened.
mkdir -p "$XDG_DATA_HOME/tavelin/profils"
python3 - "$APP/db/profils.json" "$XDG_DATA_HOME/tavelin/profils/suisse-court.json" <<'PY'
import json, sys
shipped = json.load(open(sys.argv[1], encoding="utf-8"))
p = next(p for p in shipped["profils"] if p["identifiant"] == "suisse-hb9aw")
p.update(identifiant="suisse-court", nom="Suisse, court", vitesses=[20],
         parties=[{"genre": "qso", "minutes": 0.5}])
json.dump({"format": 1, "profils": [p]}, open(sys.argv[2], "w", encoding="utf-8"), ensure_ascii=False)
PY

# with_errors SENT N OUT: the sent text with its first N letters or digits copied wrong.
with_errors() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8").read()
n = int(sys.argv[2])
out = []
for c in text:
    if n > 0 and c.isalnum():
        c = "T" if c.upper() == "E" else "E"
        n -= 1
    out.append(c)
open(sys.argv[3], "w", encoding="utf-8").write("".join(out))
PY
}

start_program
wait_window 30
COPY="$APP/tmp/test.txt"
wait_file_change "$COPY" "" 15 || fail "no $COPY after start-up"
before=$(cat "$COPY")

keys ctrl+shift+e
await_window '^Examen$' 100 || fail "Ctrl+Shift+E opened no exam window"
ew=$FOUND
focus_window "$ew"
# The profile box has the keyboard; the instructor's profile comes last, its speed first.
timeout 5 xdotool key --clearmodifiers End
sleep 0.3
screenshot profile-chosen.png
rec_start "$WORK/recording.wav"
timeout 5 xdotool key --clearmodifiers alt+c
wait_file_change "$COPY" "$before" 20 || {
    screenshot profile-not-started.png
    fail "the exam wrote no text"
}
as_utf8 "$COPY" | tr -d '\r\n' >"$WORK/sent.txt"
sent=$(cat "$WORK/sent.txt")
log "sent: $sent"
[[ $sent =~ ^\[\ .*\ 73\ \<$ ]] || fail "the exam sent no contact of the Swiss profile: '$sent'"
with_errors "$WORK/sent.txt" 4 "$WORK/copy-4.txt"
with_errors "$WORK/sent.txt" 5 "$WORK/copy-5.txt"
# Typed in the sheet while it plays.
timeout 60 xdotool type --delay 5 "$(cat "$WORK/copy-4.txt")"
await_window '^Examen — ' 900 || fail "the exam's sound did not end"
sleep 1
rec_stop

# 20 wpm with PARIS: 1000 dot units a minute, a dot of 60 ms.
table=$(code_table "$APP")
# The countdown's five short beeps come first, each heard as one short mark.
{ printf 'e e e e e '; cat "$WORK/sent.txt"; } >"$WORK/heard.txt"
decode "$WORK/decoded.txt" --table "$table" --dot-hint 60 --expect-file "$WORK/heard.txt" \
    "$WORK/recording.wav" || fail "the recording does not decode to the countdown and the sent contact"
dot=$(field "$WORK/decoded.txt" dot_ms)
near "$dot" 60 6 || fail "dot of $dot ms, not the 60 ms of 20 wpm"

focus_window "$ew"
timeout 5 xdotool key --clearmodifiers alt+r
if ! await_window '^Copie not.* Admis' 100; then
    screenshot profile-marking.png
    fail "4 errors: no marking window saying Admis"
fi
log "marking window: $(timeout 5 xdotool getwindowname "$FOUND")"
screenshot profile-marked.png
row=$(timeout 10 sqlite3 "$APP/db/historique.db" \
    "select a.kind, a.profile, a.admitted, p.errors from attempts a join attempt_parts p on p.attempt = a.id order by a.id")
log "history: $row"
[ "$row" = "examen|suisse-court|1|4" ] || fail "history holds '$row'"
quit_program

# The same contact marked from the command line, by the user's profile and the shipped one.
for case in "suisse-court 4 0 Admis" "suisse-court 5 1 Ajourné" "suisse-hb9aw 5 1 Ajourné"; do
    read -r profile errors want verdict <<<"$case"
    rc=0
    "$TAVELIN_BIN" --noter "$WORK/sent.txt" "$WORK/copy-$errors.txt" --profil "$profile" \
        >"$WORK/noter.txt" 2>&1 || rc=$?
    [ "$rc" -eq "$want" ] && grep -q "Résultat : $verdict" "$WORK/noter.txt" ||
        fail "--noter --profil $profile, $errors errors: status $rc, $(cat "$WORK/noter.txt")"
done
pass

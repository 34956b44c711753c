#!/usr/bin/env bash
# The exam (Ctrl+Shift+E) sat twice in the real program, the copy typed in
# its sheet while the parts play: 3 errors in the groups give "Admis", 5 give
# "Ajourné", both recorded in db/historique.db; then --noter on copy files.
# The speed is raised (a dot of about 3 ms) so that both sittings take
# seconds: the paths are those of an exam at any speed, and each part still
# plays longer than the copy takes to type.
E2E_NAME=exam
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
command -v sqlite3 >/dev/null || skip "sqlite3 not installed"
command -v python3 >/dev/null || skip "python3 not installed"
fresh_program_folder
settings défaut vitesse=400 fcorrection=0 debfin=0

# copy_with_errors TEXT_FILE N OUT: the sent text with the first N characters
# of its groups copied wrong; the plain text exact.
copy_with_errors() {
    python3 - "$1" "$2" "$3" <<'PY'
import sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read().replace("\r\n", "\n")
groups, plain = text.split("\n\n", 1)
n = int(sys.argv[2])
out = []
for c in groups:
    if n > 0 and not c.isspace():
        c = "T" if c.upper() == "E" else "E"
        n -= 1
    out.append(c)
open(sys.argv[3], "w", encoding="utf-8").write("".join(out) + "\n\n" + plain)
PY
}

# part FILE INDEX: one part of a copy file, on one line, for typing.
part() {
    python3 -c 'import sys; print(open(sys.argv[1]).read().split("\n\n", 1)[int(sys.argv[2])].replace("\n", " "))' "$1" "$2"
}

# sit ERRORS VERDICT [toggle_trial]: one exam, its copy typed, handed in.
sit() {
    local errors=$1 verdict=$2 before ew
    before=$(cat "$COPY")
    keys ctrl+shift+e
    await_window '^Examen$' 100 || fail "Ctrl+Shift+E opened no exam window"
    ew=$FOUND
    focus_window "$ew"
    if [ "${3:-}" = toggle_trial ]; then
        timeout 5 xdotool key --clearmodifiers alt+t # no trial text: it is not marked
    fi
    timeout 5 xdotool key --clearmodifiers alt+c
    wait_file_change "$COPY" "$before" 20 || {
        screenshot exam-not-started.png
        fail "the exam wrote no text"
    }
    as_utf8 "$COPY" >"$WORK/sent-$errors.txt"
    copy_with_errors "$WORK/sent-$errors.txt" "$errors" "$WORK/copy-$errors.txt"
    # Typed while the parts play: the groups, then the plain text in the second box.
    timeout 60 xdotool type --delay 5 "$(part "$WORK/copy-$errors.txt" 0)"
    timeout 5 xdotool key --clearmodifiers Tab
    timeout 60 xdotool type --delay 5 "$(part "$WORK/copy-$errors.txt" 1)"
    # The copy can be handed in once both parts have played: the window says so in its title.
    await_window '^Examen — ' 1200 || fail "the exam's sound did not end"
    focus_window "$ew"
    timeout 5 xdotool key --clearmodifiers alt+r
    # The marking window is the same from one copy to the next: its title gives this verdict.
    if ! await_window "^Copie not.* ${verdict:0:5}" 100; then
        screenshot "exam-$errors.png"
        fail "$errors errors: no marking window saying $verdict ($(window_named '^Copie not' |
            xargs -r xdotool getwindowname))"
    fi
    log "marking window: $(timeout 5 xdotool getwindowname "$FOUND")"
    screenshot "exam-$errors.png"
}

start_program
wait_window 30
COPY="$APP/tmp/test.txt"
wait_file_change "$COPY" "" 15 || fail "no $COPY after start-up"

sit 3 Admis toggle_trial
sit 5 Ajourné

rows=$(timeout 10 sqlite3 "$APP/db/historique.db" \
    "select a.kind, a.admitted, p.errors from attempts a join attempt_parts p on p.attempt = a.id and p.part = 0 order by a.id")
log "history: $(echo "$rows" | tr '\n' ' ')"
[ "$rows" = "$(printf 'examen|1|3\nexamen|0|5')" ] || fail "history holds '$rows'"
quit_program

# The same copies marked from the command line.
rc=0
"$TAVELIN_BIN" --noter "$WORK/sent-3.txt" "$WORK/copy-3.txt" >"$WORK/noter-3.txt" 2>&1 || rc=$?
[ "$rc" -eq 0 ] && grep -q "Résultat : Admis" "$WORK/noter-3.txt" ||
    fail "--noter, 3 errors: status $rc, $(cat "$WORK/noter-3.txt")"
rc=0
"$TAVELIN_BIN" --noter "$WORK/sent-5.txt" "$WORK/copy-5.txt" >"$WORK/noter-5.txt" 2>&1 || rc=$?
[ "$rc" -eq 1 ] && grep -q "Partie 1 : 5 erreurs — Ajourné" "$WORK/noter-5.txt" ||
    fail "--noter, 5 errors: status $rc, $(cat "$WORK/noter-5.txt")"
rc=0
"$TAVELIN_BIN" --noter "$WORK/absent.txt" "$WORK/copy-5.txt" >"$WORK/noter-absent.txt" 2>&1 || rc=$?
[ "$rc" -eq 2 ] || fail "--noter on a missing file: status $rc"
# The stored error limit marks there as in the window; --limite overrides it.
settings défaut limiteerreurs=2
rc=0
"$TAVELIN_BIN" --noter "$WORK/sent-3.txt" "$WORK/copy-3.txt" >"$WORK/noter-stored.txt" 2>&1 || rc=$?
[ "$rc" -eq 1 ] && grep -q "au plus 2 erreurs" "$WORK/noter-stored.txt" ||
    fail "--noter with a stored limit of 2: status $rc, $(cat "$WORK/noter-stored.txt")"
rc=0
"$TAVELIN_BIN" --noter "$WORK/sent-3.txt" "$WORK/copy-3.txt" --limite 4 >"$WORK/noter-4.txt" 2>&1 || rc=$?
[ "$rc" -eq 0 ] || fail "--noter --limite 4 over a stored 2: status $rc, $(cat "$WORK/noter-4.txt")"
pass

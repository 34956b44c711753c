#!/usr/bin/env bash
# A copy marked while another program holds the history (sqlite3 in "begin
# exclusive"): it waits in the journal beside the history, the quit says it
# is still waiting, and the next start writes it into the history (and
# removes the temporary that a killed sound build left).
E2E_NAME=journal
. "$(dirname "$0")/lib.sh"

need_program
need_display
command -v sqlite3 >/dev/null || skip "sqlite3 not installed"
fresh_program_folder
settings défaut fcorrection=0

HISTORY="$APP/db/historique.db"
JOURNAL="$HISTORY.attente"
sqlite3 "$HISTORY" "pragma user_version = 0" || fail "cannot make $HISTORY"

# The other program: sqlite3 reading its statements from a pipe.
mkfifo "$WORK/locker"
sqlite3 "$HISTORY" <"$WORK/locker" >"$WORK/locker.log" 2>&1 &
E2E_PIDS+=($!)
exec 3>"$WORK/locker"
echo "begin exclusive;" >&3

# boxes_answered TENTHS: Return on each message box as it comes, until none
# has come for TENTHS × 0.1 s; sets ANSWERED to how many were answered.
boxes_answered() {
    local quiet=0 box
    ANSWERED=0
    while [ "$quiet" -lt "$1" ] && [ "$ANSWERED" -lt 10 ]; do
        box=
        for w in $(other_windows); do
            [[ $(timeout 5 xdotool getwindowname "$w" 2>/dev/null) =~ ^(Copie|Noter) ]] && continue
            box=$w
            break
        done
        if [ -n "$box" ]; then
            timeout 10 xdotool windowfocus --sync "$box" && timeout 5 xdotool key Return
            ANSWERED=$((ANSWERED + 1))
            log "box answered: $(timeout 5 xdotool getwindowname "$box" 2>/dev/null)"
            quiet=0
            sleep 0.3
        else
            program_running || return 0
            quiet=$((quiet + 1))
            sleep 0.1
        fi
    done
}

log "history locked"
start_program
wait_window 30
log "window up"
keys ctrl+shift+n
sheet=
for _ in $(seq 50); do
    sheet=$(timeout 5 xdotool search --onlyvisible --pid "$PROG_PID" --name '^Noter ma copie$' 2>/dev/null |
        head -n1) || sheet=
    [ -n "$sheet" ] && break
    sleep 0.1
done
[ -n "$sheet" ] || fail "Ctrl+Shift+N opened no copy sheet"
timeout 10 xdotool windowfocus --sync "$sheet"
sleep 0.3
# A click in the copy box (without a window manager, Qt takes it as activation).
timeout 5 xdotool mousemove --window "$sheet" 200 200 click 1
timeout 5 xdotool mousemove 4000 4000 || true
sleep 0.3
timeout 20 xdotool type --delay 5 "73 test"
timeout 5 xdotool key --clearmodifiers alt+n
boxes_answered 30
[ "$ANSWERED" -ge 1 ] || fail "the history's lock was not said"
[ -s "$JOURNAL" ] || fail "no journal $JOURNAL while the history is locked"
grep -q '"attempts"' "$JOURNAL" || fail "the journal holds $(cat "$JOURNAL")"

# Quitting while the history is still locked: said once more, nothing removed.
keys ctrl+b
boxes_answered 30
[ "$ANSWERED" -ge 1 ] || fail "the quit did not say that a copy is still waiting"
for _ in $(seq 100); do
    program_running || break
    sleep 0.1
done
program_running && fail "Ctrl+B (Quitter) did not end the program"
rc=0
wait "$PROG_PID" || rc=$?
PROG_PID=
[ "$rc" -eq 0 ] || fail "program ended with status $rc"
[ -s "$JOURNAL" ] || fail "the journal is gone though the history is still locked"

echo "rollback;" >&3
exec 3>&-
sleep 0.5
# A sound build killed with SIGKILL left its temporary: the start removes it.
STALE="$APP/tmp/test.wav.0123abcd.part"
head -c 100000 /dev/zero >"$STALE"

start_program
wait_window 30
boxes_answered 30
[ "$ANSWERED" -eq 1 ] || fail "$ANSWERED boxes at the start that wrote the waiting copy"
rows=$(timeout 10 sqlite3 "$HISTORY" "select count(*) from attempts")
[ "$rows" = 1 ] || fail "the history holds $rows attempts after the restart"
[ -e "$JOURNAL" ] && fail "the journal is still there once its copy is in the history"
[ -e "$STALE" ] && fail "the stale temporary $STALE survived the start"
quit_program
pass

#!/usr/bin/env bash
# The program's windows as a screen reader sees them: each window is opened
# from the keyboard and walked on the accessibility bus (AT-SPI); the walk
# fails on a focusable control without a name or role, on a label that names
# a control without being tied to it, on two controls sharing a mnemonic.
E2E_NAME=a11y
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
command -v dbus-launch >/dev/null || skip "dbus-launch not installed (dbus-x11)"
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    skip "python3-gi with Atspi not installed"
fresh_program_folder
settings défaut vitesse=400 fcorrection=0 debfin=0

# A private session bus: the accessibility bus is started on it when asked for.
eval "$(dbus-launch --sh-syntax)"
E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
WALK="$(dirname "$0")/a11y_walk.py"
REPORT="$WORK/walk.txt"

# walk WHAT [TITLE]: the program's shown windows (those of that title) walked;
# WHAT names them in the log.
walk() {
    local out rc=0
    sleep 1
    out=$(timeout 60 /usr/bin/python3 -W ignore::DeprecationWarning "$WALK" ${2:+--title "$2"} \
        tavelin-fenetre tavelin Tavelin ${A11Y_DUMP:+--dump} 2>&1) || rc=$?
    printf '%s\n' "--- $1" "$out" >>"$REPORT"
    printf '%s\n' "$out" | sed "s/^/[$E2E_NAME] $1: /"
    [ $rc -eq 0 ] || FAULTY+=("$1")
}
FAULTY=()

start_program
wait_window 30
wait_banner 30
walk "fenêtre principale" "$TITLE"


# open KEY WHAT: a new window of the program after KEY, walked with the others.
open() {
    local before after
    before=$(other_windows | sort)
    focus_window "$WIN"
    # shellcheck disable=SC2086 # "alt+a t": a menu, then its entry
    keys $1
    for _ in $(seq 50); do
        after=$(other_windows | sort)
        NEW=$(comm -13 <(printf '%s\n' "$before") <(printf '%s\n' "$after") | head -n1)
        [ -n "$NEW" ] && break
        sleep 0.2
    done
    if [ -z "$NEW" ]; then
        log "no window after $1 ($2)"
        FAULTY+=("$2 (not opened)")
        return 1
    fi
    focus_window "$NEW"
    walk "$2" "$(timeout 5 xdotool getwindowname "$NEW")"
}

open ctrl+shift+p "progrès" || true
open ctrl+v "requête" || true
if open F9 "à propos"; then
    timeout 5 xdotool key --clearmodifiers Escape
    sleep 0.5
fi
open ctrl+shift+n "noter ma copie" || true
open ctrl+shift+c "club" || true
open ctrl+shift+m "manipulation" || true
open "alt+a t" "grille" || true
if open "alt+f e" "exporter le son"; then
    timeout 5 xdotool key --clearmodifiers Escape
    sleep 0.5
fi
open ctrl+shift+e "examen" || true

focus_window "$WIN"
keys ctrl+F4 # Réglages: the settings panel in the main window
walk "réglages" "$TITLE"
# The keyboard window hides the main window: walked in a second run.
kill -TERM "$PROG_PID"
wait "$PROG_PID" 2>/dev/null || true
start_program
wait_window 30
wait_banner 30
open ctrl+w "clavier" || true

cp "$REPORT" "$E2E_ARTIFACTS/a11y-walk.txt" 2>/dev/null || true
[ ${#FAULTY[@]} -eq 0 ] || fail "accessibility faults in: ${FAULTY[*]}"
pass

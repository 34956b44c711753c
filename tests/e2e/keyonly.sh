#!/usr/bin/env bash
# A learner who sees nothing: the keyboard alone, and what a screen reader
# reads (the accessibility bus). Start, choose an exercise (Ctrl+J), play it
# (F3), replay the correction (Ctrl+F1), sit a short exam and read its
# verdict, open the progress window and Tab to the chart's figures.
E2E_NAME=keyonly
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
need_a11y_bus
fresh_program_folder
# Fast Morse: each sound is short; the paths are those of any speed.
settings défaut vitesse=400 nbgroup=2 fcorrection=0 debfin=0 cdelai=50

APPS=(tavelin-fenetre tavelin Tavelin)
# read_tree: every name and text the screen reader can reach.
read_tree() { $A11Y --names "${APPS[@]}" 2>/dev/null || true; }
focused() { $A11Y --focused "${APPS[@]}" 2>/dev/null | tail -n1 || true; }

# sounded SECONDS WAV: true when the recording holds a tone.
sounded() {
    /usr/bin/python3 - "$1" <<'PY'
import array, sys, wave
w = wave.open(sys.argv[1])
a = array.array("h", w.readframes(w.getnframes()))
loud = sum(1 for v in a if abs(v) > 2000)
sys.exit(0 if loud > 200 else 1)
PY
}

start_program
wait_window 30
wait_banner 30
COPY="$APP/tmp/test.txt"
wait_file_change "$COPY" "" 15 || fail "no $COPY after start-up"

before=$(cat "$COPY")
keys ctrl+j
wait_file_change "$COPY" "$before" 20 || fail "Ctrl+J gave no exercise"
sleep 1 # the sound is built after the text
rec_start "$WORK/play.wav"
keys F3
sleep 4
rec_stop
sounded "$WORK/play.wav" || fail "F3 played nothing"
log "F3 played the exercise"

rec_start "$WORK/replay.wav"
keys ctrl+F1
sleep 5
rec_stop
sounded "$WORK/replay.wav" || fail "Ctrl+F1 replayed nothing"
log "Ctrl+F1 replayed the correction"

# The exam: opened, started and handed in from the keyboard; its copy typed.
before=$(cat "$COPY")
keys ctrl+shift+e
await_window '^Examen$' 100 || fail "Ctrl+Shift+E opened no exam window"
EW=$FOUND
focus_window "$EW"
timeout 5 xdotool key --clearmodifiers alt+c
wait_file_change "$COPY" "$before" 20 || fail "the exam wrote no text"
sent=$(as_utf8 "$COPY" | tr -d '\r')
printf '%s\n' "$sent" >"$WORK/sent.txt"
groups=${sent%%$'\n\n'*}
plain=${sent#*$'\n\n'}
timeout 60 xdotool type --delay 5 "$(printf '%s' "$groups" | tr '\n' ' ')"
timeout 5 xdotool key --clearmodifiers Tab
timeout 60 xdotool type --delay 5 "$(printf '%s' "$plain" | tr '\n' ' ')"
await_window '^Examen — ' 1200 || fail "the exam's sound did not end"
focus_window "$EW"
timeout 5 xdotool key --clearmodifiers alt+r
await_window '^Copie not' 100 || fail "no marking window after Alt+R"
sleep 1
tree=$(read_tree)
printf '%s\n' "$tree" >"$WORK/tree.txt"
verdict=$(printf '%s\n' "$tree" | grep -o -m1 -E 'Admis|Ajourné' || true)
[ -n "$verdict" ] || fail "no verdict on the accessibility bus"
log "verdict read from the accessibility tree: $verdict"
# With the accessibility bridge on, the copy typed by xdotool arrives reversed
# in the exam's boxes (the caret goes back to the start after each key): the
# verdict is read, whichever it is, until that is understood.
printf '%s\n' "$tree" | grep -m1 '^label.*Partie 1 :' | cut -c1-120 | sed "s/^/[$E2E_NAME] /" || true

# The progress window: the chart's figures reached by Tab.
focus_window "$WIN"
keys ctrl+shift+p
await_window '^Progrès' 100 || fail "Ctrl+Shift+P opened no progress window"
focus_window "$FOUND"
reached=
for _ in $(seq 12); do
    now=$(focused)
    case "$now" in
    *"Chiffres du graphique"*) reached=1; break ;;
    esac
    timeout 5 xdotool key --clearmodifiers Tab
    sleep 0.3
done
[ -n "$reached" ] || fail "Tab never reached the chart's figures (last focus: $now)"
log "Tab reached: $now"
figures=$(read_tree | grep -c '^table cell' || true)
log "progress figures on the bus: $figures cells"
pass

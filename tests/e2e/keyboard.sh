#!/usr/bin/env bash
# The query builder opens with Ctrl+V; the Morse keyboard opens with Ctrl+W
# in place of the main window, and a letter typed on it is heard at once,
# without the start and end signs.
E2E_NAME=keyboard
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
fresh_program_folder
# 20 wpm with "PARIS": 1000 dot units a minute, a dot of 60 ms.
settings défaut vitesse=20 debfin=1 fcorrection=0

start_program
wait_window 30
COPY="$APP/tmp/test.txt"
wait_file_change "$COPY" "" 15 || fail "no $COPY after start-up"
banner=$(timeout 5 xdotool getwindowname "$WIN")

# "Requêtte" (Ctrl+V): the builder, titled with the banner.
keys ctrl+v
fsql=
for _ in $(seq 50); do
    fsql=$(other_windows | head -n1)
    [ -n "$fsql" ] && break
    sleep 0.1
done
[ -n "$fsql" ] || fail "Ctrl+V opened no window"
[ "$(timeout 5 xdotool getwindowname "$fsql")" = "$banner" ] || fail "the builder is not titled '$banner'"
screenshot query-builder.png

# "Clavier" (Ctrl+W): the keyboard, and the main window hidden.
keys ctrl+w
kwin=
for _ in $(seq 50); do
    # By its exact caption: a search by name also matches other windows.
    for w in $(other_windows); do
        [ "$(timeout 5 xdotool getwindowname "$w")" = "Tavelin Version 3 - Clavier" ] && kwin=$w
    done
    [ -n "$kwin" ] && break
    sleep 0.1
done
[ -n "$kwin" ] || fail "Ctrl+W opened no keyboard window"
if timeout 5 xdotool search --onlyvisible --pid "$PROG_PID" '' 2>/dev/null | grep -qx "$WIN"; then
    fail "the main window stays shown beside the keyboard"
fi
screenshot keyboard.png

rec_start "$WORK/recording.wav"
timeout 10 xdotool windowfocus --sync "$kwin" || fail "cannot give the keyboard window the keyboard"
before=$(cat "$COPY")
timeout 10 xdotool key --clearmodifiers k
wait_file_change "$COPY" "$before" 10 || { screenshot keyboard-after-key.png; fail "the typed key made no sound"; }
[ "$(as_utf8 "$COPY")" = "k" ] || fail "the sound was made of '$(as_utf8 "$COPY")', not 'k'"
sleep 2
rec_stop
program_running || fail "program ended after the key"
decode "$WORK/decoded.txt" --dot-hint 60 --expect "K" "$WORK/recording.wav" ||
    fail "the recording does not decode to the typed K alone"
pass

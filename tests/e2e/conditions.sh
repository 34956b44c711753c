#!/usr/bin/env bash
# Band conditions through the real window: in the settings panel (Ctrl+F4),
# Alt+P, Down, Alt+Q apply the preset "Moyennes", stored at once; "Valider"
# prepares a sound that the command line renders alike from the stored
# settings; the sound played, heard through a listener's CW filter (sox),
# still decodes to the groups.
E2E_NAME=conditions
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
command -v sox >/dev/null || skip "sox not installed"
fresh_program_folder
settings défaut vitesse=12 nbgroup=4 fcorrection=0 debfin=1

start_with_digit_groups
groups=$(as_utf8 "$COPY")
[[ $groups =~ ^([0-9]{5}\ ){3}[0-9]{5}$ ]] || fail "Ctrl+J gave '$groups'"
sound="$APP/tmp/test.wav"
clean=$(md5sum <"$sound")

keys ctrl+F4
sleep 0.5
keys alt+p Down alt+q
sleep 0.5
grep -qx 'conditions=1' "$SETTINGS_FILE" || fail "the preset did not switch the conditions on"
grep -qx 'qsbprofondeur=6' "$SETTINGS_FILE" || fail "the preset's fading was not stored"
screenshot conditions-panel.png

# "Valider", the first button under the sound options (no key of its own).
timeout 10 xdotool windowfocus --sync "$WIN" || fail "cannot give the window the keyboard"
timeout 5 xdotool mousemove --window "$WIN" 150 414 click 1
timeout 5 xdotool mousemove 4000 4000 || true
for _ in $(seq 50); do
    [ "$(md5sum <"$sound")" != "$clean" ] && break
    sleep 0.2
done
[ "$(md5sum <"$sound")" != "$clean" ] || fail "Valider prepared no new sound"
sleep 0.3

# The command line reads the same stored settings: the same sound.
"$TAVELIN_BIN" --render "$WORK/cli.wav" --appdir "$APP" --text "$groups" >"$WORK/cli.log" 2>&1 ||
    fail "--render failed: $(cat "$WORK/cli.log")"
cmp -s "$WORK/cli.wav" "$sound" || fail "the window and --render give different sounds"

secs=$(wav_seconds "$sound")
log "groups: $groups ($secs s, Moyennes)"
rec_start "$WORK/recording.wav"
keys F3
sleep "$(awk -v s="$secs" 'BEGIN { print s + 2 }')"
rec_stop
program_running || fail "program ended while playing"
# The other station lies 300 Hz up and the crashes spread wide: a filter
# 160 Hz wide around the tone keeps the signal, as a receiver's would.
sox "$WORK/recording.wav" "$WORK/filtered.wav" sinc 620-780 2>"$WORK/sox.log" ||
    fail "sox: $(cat "$WORK/sox.log")"
decode "$WORK/decoded.txt" --expect "VVV $groups +" "$WORK/filtered.wav" ||
    fail "the filtered recording does not decode to the exercise"

quit_program
pass

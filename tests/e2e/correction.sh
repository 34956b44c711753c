#!/usr/bin/env bash
# Correction replay (Ctrl+F1): the exercise is heard again one character at a
# time, from each character's own sound file, with the chosen delay between.
E2E_NAME=correction
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
fresh_program_folder
# One group; half a second between characters keeps them apart in the recording.
settings défaut nbgroup=1 cdelai=500 fcorrection=0

start_with_digit_groups
group=$(as_utf8 "$COPY")
[[ $group =~ ^[0-9]{5}$ ]] || fail "Ctrl+J gave '$group'"
log "group: $group"

rec_start "$WORK/recording.wav"
keys ctrl+F1
# Five digits of at most 2 s each, and the delays.
sleep 14
rec_stop
program_running || fail "program ended during the correction"
spaced=$(echo "$group" | sed 's/./& /g')
# The character sounds are sent at 12 wpm; a group of zeros holds no dot.
decode "$WORK/decoded.txt" --dot-hint 97 --expect "$spaced" "$WORK/recording.wav" ||
    fail "the correction does not replay the exercise character by character"
# Between two characters: the letter gap that ends each sound (3 dots of
# 100 ms at 12 wpm), the delay, and the start of the next sound.
gap=$(field "$WORK/decoded.txt" word_gap_ms)
awk -v g="$gap" 'BEGIN { exit !(g >= 795 && g < 1000) }' ||
    fail "$gap ms between characters, the delay is 500 ms after a letter gap of 300 ms"
quit_program
pass

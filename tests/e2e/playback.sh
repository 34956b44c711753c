#!/usr/bin/env bash
# The program plays what it generated: Ctrl+J ("Chiffres"), F3 ("Jouer"); the
# recording of the null sink decodes to the groups framed by VVV and +.
E2E_NAME=playback
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
fresh_program_folder
# 6 groups at 25 wpm keep the sound short; no correction replay after it.
# 25 wpm with "PARIS": 1291 dot units a minute, a dot of 46 ms.
settings défaut vitesse=25 nbgroup=6 fcorrection=0 debfin=1
DOT=46

start_with_digit_groups
groups=$(as_utf8 "$COPY")
[[ $groups =~ ^([0-9]{5}\ ){5}[0-9]{5}$ ]] || fail "Ctrl+J gave '$groups'"
sound="$APP/tmp/test.wav"
[ -s "$sound" ] || fail "no $sound"
secs=$(wav_seconds "$sound")
log "groups: $groups ($secs s)"

rec_start "$WORK/recording.wav"
keys F3
sleep "$(awk -v s="$secs" 'BEGIN { print s + 2 }')"
rec_stop
program_running || fail "program ended while playing"
decode "$WORK/decoded.txt" --expect "VVV $groups +" "$WORK/recording.wav" ||
    fail "the recording does not decode to the exercise"
dot=$(field "$WORK/decoded.txt" dot_ms)
dash=$(field "$WORK/decoded.txt" dash_ms)
near "$dot" $DOT 3 || fail "dot $dot ms, expected $DOT"
near "$dash" $((3 * DOT)) 3 || fail "dash $dash ms, expected $((3 * DOT))"
# V begins with a dot and + ends with one: neither end of the sound is cut.
first=$(field "$WORK/decoded.txt" first_tone_len_ms)
last=$(field "$WORK/decoded.txt" last_tone_len_ms)
near "$first" $DOT 3 || fail "first dot lasts $first ms: the start of the sound is cut"
near "$last" $DOT 3 || fail "last dot lasts $last ms: the end of the sound is cut"

quit_program
pass

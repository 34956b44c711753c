#!/usr/bin/env bash
# The command-line render: `tavelin --render OUT --text TEXT --debfin 0`.
#   render.sh file    decodes the file itself (timing and tone of the synthesis)
#   render.sh played  plays it through the sound server and decodes the recording
MODE=${1:-file}
E2E_NAME=render_$MODE
. "$(dirname "$0")/lib.sh"

need_program
[ "$MODE" = played ] && need_sound
fresh_program_folder

TEXT="CQ DE F5QZX 73 PARIS"
# Defaults: 12 wpm with "PARIS", 700, dash 3, letter gap 3, word gap 9 dots.
DOT=97
timeout 60 env QT_QPA_PLATFORM=offscreen "$TAVELIN_BIN" --appdir "$APP" \
    --render "$WORK/out.wav" --text "$TEXT" --debfin 0 >"$WORK/program.log" 2>&1 ||
    fail "render failed: $(tail -n 20 "$WORK/program.log")"
[ -s "$WORK/out.wav" ] || fail "render wrote no file"
# 8000 Hz, mono, 8 bits: bytes 22-23, 24-27 and 34-35 of the header.
header=$(od -An -tu1 -j22 -N14 "$WORK/out.wav" | tr -s ' ' | sed 's/^ //')
[ "$header" = "1 0 64 31 0 0 64 31 0 0 1 0 8 0" ] || fail "not 8000 Hz mono 8-bit: $header"

if [ "$MODE" = file ]; then
    decode "$WORK/decoded.txt" --expect "$TEXT" "$WORK/out.wav" || fail "decoded text differs"
    # Measured on the file, the gaps are exact up to the fade of each tone.
    TOL=2
else
    secs=$(wav_seconds "$WORK/out.wav")
    rec_start "$WORK/recording.wav"
    timeout "$(awk -v s="$secs" 'BEGIN { print int(s + 20) }')" paplay "$WORK/out.wav" ||
        fail "paplay failed"
    sleep 0.5
    rec_stop
    decode "$WORK/decoded.txt" --expect "$TEXT" "$WORK/recording.wav" ||
        fail "what the sound server played decodes differently"
    TOL=3
fi

dot=$(field "$WORK/decoded.txt" dot_ms)
dash=$(field "$WORK/decoded.txt" dash_ms)
letter=$(field "$WORK/decoded.txt" letter_gap_ms)
word=$(field "$WORK/decoded.txt" word_gap_ms)
hz=$(field "$WORK/decoded.txt" tone_hz)
near "$dot" $DOT $TOL || fail "dot $dot ms, expected $DOT"
near "$dash" $((3 * DOT)) $TOL || fail "dash $dash ms, expected $((3 * DOT))"
near "$letter" $((3 * DOT)) $((TOL + 2)) || fail "letter gap $letter ms, expected $((3 * DOT))"
near "$word" $((9 * DOT)) $((TOL + 2)) || fail "word gap $word ms, expected $((9 * DOT))"
# The tone heard is the frequency shown.
near "$hz" 700 10 || fail "tone $hz Hz, expected 700"
pass

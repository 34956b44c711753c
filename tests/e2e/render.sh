#!/usr/bin/env bash
# The command-line render: `tavelin --render OUT --text TEXT --debfin 0 ...`.
#   render.sh file    decodes the files themselves (timing and tone of the synthesis)
#   render.sh played  plays one through the sound server and decodes the recording
MODE=${1:-file}
E2E_NAME=render_$MODE
. "$(dirname "$0")/lib.sh"

need_program
[ "$MODE" = played ] && need_sound
fresh_program_folder

TEXT="CQ DE F5QZX 73 PARIS"

# render NAME OPTIONS...: OUT is $WORK/NAME.wav, checked to be 8000 Hz mono 8-bit.
render() {
    local out="$WORK/$1.wav"
    shift
    timeout 60 env QT_QPA_PLATFORM=offscreen "$TAVELIN_BIN" --appdir "$APP" \
        --render "$out" --text "$TEXT" --debfin 0 "$@" >"$WORK/program.log" 2>&1 </dev/null ||
        fail "render $* failed: $(tail -n 20 "$WORK/program.log")"
    [ -s "$out" ] || fail "render $* wrote no file"
    # Bytes 22-23 channels, 24-27 rate, 28-31 bytes per second, 32-35 frame and bits.
    local header
    header=$(od -An -tu1 -j22 -N14 "$out" | tr -s ' ' | sed 's/^ //')
    [ "$header" = "1 0 64 31 0 0 64 31 0 0 1 0 8 0" ] || fail "not 8000 Hz mono 8-bit: $header"
}

# check DECODED DOT LETTER WORD HZ TOLERANCE: timings heard against those wanted.
check() {
    local d=$1 tol=$6 dot dash letter word hz
    dot=$(field "$d" dot_ms)
    dash=$(field "$d" dash_ms)
    letter=$(field "$d" letter_gap_ms)
    word=$(field "$d" word_gap_ms)
    hz=$(field "$d" tone_hz)
    near "$dot" "$2" "$tol" || fail "dot $dot ms, expected $2"
    near "$dash" $((3 * $2)) "$tol" || fail "dash $dash ms, expected $((3 * $2))"
    near "$letter" "$3" $((tol + 2)) || fail "letter gap $letter ms, expected $3"
    near "$word" "$4" $((tol + 2)) || fail "word gap $word ms, expected $4"
    # The tone heard is the frequency shown.
    near "$hz" "$5" 10 || fail "tone $hz Hz, expected $5"
}

if [ "$MODE" = file ]; then
    # name | options | dot | letter gap | word gap | tone. With "PARIS", 12 wpm
    # is a dot of 97 ms and 20 wpm one of 58 ms; the multiplier lengthens only
    # the gaps between letters and words.
    while IFS='|' read -r name options dot letter word hz; do
        # shellcheck disable=SC2086 # the options are words
        render "$name" $options
        decode "$WORK/$name.txt" --expect "$TEXT" "$WORK/$name.wav" ||
            fail "$name: decoded text differs"
        check "$WORK/$name.txt" "$dot" "$letter" "$word" "$hz" 2
        log "$name: ok"
    done <<'CASES'
defaults||97|291|873|700
overrides|--vitesse 20 --frequence 600 --sup 2|58|348|1044|600
CASES
else
    render out
    secs=$(wav_seconds "$WORK/out.wav")
    rec_start "$WORK/recording.wav"
    timeout "$(awk -v s="$secs" 'BEGIN { print int(s + 20) }')" paplay "$WORK/out.wav" ||
        fail "paplay failed"
    sleep 0.5
    rec_stop
    decode "$WORK/decoded.txt" --expect "$TEXT" "$WORK/recording.wav" ||
        fail "what the sound server played decodes differently"
    check "$WORK/decoded.txt" 97 291 873 700 3
fi
pass

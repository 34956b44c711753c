#!/usr/bin/env bash
# "Reconnaissance instantanée" (Ctrl+Shift+R) on a progression of one
# character: five answers typed at known delays. The recording hears each
# character's true end and the next one's start, which the key brings: the
# silence between them is the reaction plus the latency from the key to the
# next sound at the server, the same for every answer. Each reaction time the
# history keeps is within 60 ms of the silence heard less that latency (the
# run's median difference), and the latency is within -60..60 ms.
E2E_NAME=recognition
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
command -v sqlite3 >/dev/null || skip "sqlite3 not installed"
fresh_program_folder
settings défaut progress=K reconvitesse=25 reconlimite=1500

start_program
wait_window 30
wait_file_change "$APP/tmp/test.txt" "" 15 || fail "no start-up sound"
rec_start "$WORK/recording.wav"
keys ctrl+shift+r
await_window '^Reconnaissance instantanée$' 50 || fail "Ctrl+Shift+R opened no window"
drill=$FOUND
timeout 10 xdotool windowfocus --sync "$drill" || fail "cannot focus the drill"
# K at 25 wpm lasts 432 ms: each key comes after its sound's end.
delays=(1.2 0.8 1.0 0.7 0.9)
for d in "${delays[@]}"; do
    sleep "$d"
    timeout 5 xdotool key k
done
sleep 0.8 # the sixth character sounds to its end
timeout 5 xdotool key Escape
sleep 1
rec_stop
program_running || fail "the program ended during the run"

python3 "$(dirname "$0")/drills_listen.py" tones "$WORK/recording.wav" >"$WORK/tones.txt"
sed "s/^/[$E2E_NAME]   heard /" "$WORK/tones.txt"
# The start-up may have sounded before: the drill's characters are the last six or so.
mapfile -t heard < <(awk '$2 - $1 > 380 && $2 - $1 < 480' "$WORK/tones.txt")
[ "${#heard[@]}" -ge 6 ] || fail "${#heard[@]} characters heard, not 6"
mapfile -t reactions < <(timeout 10 sqlite3 "$APP/db/historique.db" \
    "select reaction_ms from recognition_answers order by taken_at, position")
[ "${#reactions[@]}" -eq 5 ] || fail "${#reactions[@]} answers kept, not 5"
first=$((${#heard[@]} - 6))
gaps=()
for i in 0 1 2 3 4; do
    end=$(echo "${heard[$((first + i))]}" | awk '{print $2}')
    next=$(echo "${heard[$((first + i + 1))]}" | awk '{print $1}')
    gaps+=("$(awk -v a="$end" -v b="$next" 'BEGIN { printf "%.0f", b - a }')")
done
latency=$(for i in 0 1 2 3 4; do echo $((gaps[i] - reactions[i])); done | sort -n | sed -n 3p)
log "latency from the key to the next sound: ${latency} ms"
bad=
for i in 0 1 2 3 4; do
    truth=$((gaps[i] - latency))
    log "answer $((i + 1)): kept ${reactions[$i]} ms, true ${truth} ms (silence heard ${gaps[$i]} ms)"
    near "${reactions[$i]}" "$truth" 60 || bad="$bad $((i + 1))"
done
# A loaded machine can hold one answer's key back: one more whole run is
# made then, in a fresh program folder, and its answers must all hold.
timing_fail() {
    if [ -n "${RECOGNITION_RETRIED:-}" ]; then
        fail "$1"
    fi
    log "$1; once more"
    e2e_cleanup
    trap - EXIT
    RECOGNITION_RETRIED=1 exec bash "$0"
}
# The end of a sound is dated from the stream's played position, which runs
# ahead of the null sink's own buffer: the offset left is within ±60 ms.
[ "$latency" -ge -60 ] && [ "$latency" -le 60 ] || timing_fail "the key's latency to the next sound is ${latency} ms"
[ -z "$bad" ] || timing_fail "answers$bad: the time kept is more than 60 ms from the true one"
pass

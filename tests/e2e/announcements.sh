#!/usr/bin/env bash
# Spoken announcements (speech-dispatcher and espeak-ng through the sound
# server): the correction replay names each character after its sound. The
# recording holds, after each character's tone, a sound that is not the tone
# (the voice), and never the voice during a tone.
E2E_NAME=announcements
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
command -v speech-dispatcher >/dev/null || skip "speech-dispatcher not installed"
command -v espeak-ng >/dev/null || skip "espeak-ng not installed"
fresh_program_folder
settings défaut nbgroup=1 cdelai=1200 fcorrection=0 annoncesvocales=1

start_with_digit_groups
group=$(as_utf8 "$COPY")
[[ $group =~ ^[0-9]{5}$ ]] || fail "Ctrl+J gave '$group'"
log "group: $group"

rec_start "$WORK/recording.wav"
keys ctrl+F1
sleep 17
rec_stop
program_running || fail "program ended during the correction"
quit_program

# 50 ms windows: silent, tone (700 Hz) or other. A character is a run of
# tones with gaps under 0.5 s; a voice is a run of 4 or more "other" windows.
python3 - "$WORK/recording.wav" >"$WORK/windows.txt" <<'PY' || fail "cannot read the recording"
import math, struct, sys, wave
w = wave.open(sys.argv[1]); rate = w.getframerate(); n = w.getnframes()
data = struct.unpack('<%dh' % n, w.readframes(n)); size = rate // 20
k = 2 * math.cos(2 * math.pi * 700 / rate)
out = []
for i in range(0, n - size, size):
    seg = data[i:i + size]; e = sum(x * x for x in seg) / size
    if e < 1000:
        out.append('.'); continue
    s1 = s2 = 0.0
    for x in seg:
        s1, s2 = x + k * s1 - s2, s1
    tone = (s1 * s1 + s2 * s2 - k * s1 * s2) / (size * size / 4) / e
    out.append('M' if tone > 0.5 else 's')
print(''.join(out))
PY
windows=$(cat "$WORK/windows.txt")
log "windows: $windows"
python3 - "$windows" <<'PY' || fail "the voice is not heard after each character, or is heard over the Morse"
import re, sys
w = sys.argv[1]
chars = [m.span() for m in re.finditer(r'M(?:[.s]{0,9}M)*', w)]
voices = [m.span() for m in re.finditer(r's{4,}', w)]
print('characters', chars, 'voices', voices)
assert len(chars) == 5, 'five characters'
for i, (start, end) in enumerate(chars):
    nxt = chars[i + 1][0] if i + 1 < len(chars) else len(w)
    assert any(end <= a and b <= nxt for a, b in voices), 'a voice after character %d' % (i + 1)
    assert not any(start < a < end for a, b in voices), 'no voice inside character %d' % (i + 1)
PY
pass

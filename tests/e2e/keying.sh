#!/usr/bin/env bash
# Keying on a pseudo terminal (socat): the program holds the port open while
# its exercise plays from the transport bar, and lets it go at the end.
# "keying.sh frozen": the sound server is stopped (SIGSTOP) mid-play; the
# port is let go within the bound and the learner is told why.
MODE=${1:-end}
E2E_NAME=keying
. "$(dirname "$0")/lib.sh"

need_program
need_display
need_sound
command -v socat >/dev/null || skip "socat not installed"
fresh_program_folder

timeout 200 socat pty,raw,echo=0,link="$WORK/ptyA" pty,raw,echo=0,link="$WORK/ptyB" \
    2>"$WORK/socat.log" &
E2E_PIDS+=($!)
for _ in $(seq 50); do
    [ -e "$WORK/ptyA" ] && break
    sleep 0.1
done
[ -e "$WORK/ptyA" ] || fail "socat made no pseudo terminal: $(cat "$WORK/socat.log")"
pty=$(readlink -f "$WORK/ptyA")
log "port: $pty"

if [ "$MODE" = frozen ]; then
    [ -n "${TAVELIN_E2E_PULSE_PID:-}" ] || skip "the harness's sound server is not known"
    # Ten groups at 12 wpm: the freeze comes well before the end.
    settings défaut activecom=1 "ncom=$WORK/ptyA" nbgroup=10 vitesse=12 fcorrection=0
else
    # A short exercise: one group at 25 wpm.
    settings défaut activecom=1 "ncom=$WORK/ptyA" nbgroup=1 vitesse=25 fcorrection=0
fi

# port_held: the program has the pseudo terminal open.
port_held() {
    local fd
    for fd in /proc/"$PROG_PID"/fd/*; do
        [ "$(readlink "$fd" 2>/dev/null)" = "$pty" ] && return 0
    done
    return 1
}

start_with_digit_groups
secs=$(wav_seconds "$APP/tmp/test.wav")
port_held && fail "the port is open before playing"

click_play
held=
for _ in $(seq 30); do
    port_held && held=1 && break
    sleep 0.1
done
[ -n "$held" ] || fail "playing did not open the port (did the click reach play?)"
[ -z "$(other_windows)" ] || fail "a message was shown for a port that opens"
log "port held while playing ($secs s)"

if [ "$MODE" = frozen ]; then
    sleep 1
    kill -STOP "$TAVELIN_E2E_PULSE_PID"
    thaw() { kill -CONT "$TAVELIN_E2E_PULSE_PID" 2>/dev/null || true; }
    trap 'thaw; e2e_cleanup' EXIT
    frozen_at=$(date +%s%N)
    # What the server had taken before the freeze, then the bound of 2 s.
    while port_held && [ $(( ($(date +%s%N) - frozen_at) / 1000000 )) -lt 8000 ]; do
        sleep 0.1
    done
    released_ms=$(( ($(date +%s%N) - frozen_at) / 1000000 ))
    port_held && fail "the port is still open ${released_ms} ms into the freeze"
    log "port let go ${released_ms} ms into the freeze"
    wait_message
    [ -n "$BOX" ] || fail "the release is not said"
    thaw
    close_message
    program_running || fail "program ended after the freeze"
    quit_program
    pass
fi

deadline=$((SECONDS + ${secs%.*} + 5))
while port_held && [ $SECONDS -lt $deadline ]; do
    sleep 0.2
done
port_held && fail "the port is still open after the end of the sound"
program_running || fail "program ended while keying"
quit_program
pass

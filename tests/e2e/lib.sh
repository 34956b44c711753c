# shellcheck shell=bash
# Shared helpers of the end-to-end tests; sourced by each test script.
#
# Environment (set by tests/e2e/CMakeLists.txt):
#   TAVELIN_BIN      the built program
#   TAVELIN_APPDIR   the built program folder
#   MORSE_DECODE     the recording decoder
#   E2E_SETTINGS     writes a user's settings before the program starts
#   E2E_ARTIFACTS    where screenshots and logs are kept
# Environment (set by scripts/test.sh):
#   DISPLAY, PULSE_SERVER, TAVELIN_E2E_SINK (the null sink recorded from)
#
# Exit status 77 means "skipped": the display or the sound server is missing.

set -euo pipefail

E2E_NAME=${E2E_NAME:-$(basename "${0%.sh}")}
E2E_SINK=${TAVELIN_E2E_SINK:-tavelin_null}
E2E_ARTIFACTS=${E2E_ARTIFACTS:-$PWD/e2e-artifacts}
mkdir -p "$E2E_ARTIFACTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavelin-e2e.XXXXXX")
REC_PID=
PROG_PID=
E2E_PIDS=() # helpers a test started, ended with it

log() { printf '[%s] %s\n' "$E2E_NAME" "$*"; }
fail() {
    log "FAIL: $*"
    exit 1
}
skip() {
    log "SKIP: $*"
    exit 77
}
pass() {
    log "PASS"
    exit 0
}

e2e_cleanup() {
    local rc=$?
    [ -n "$REC_PID" ] && kill -KILL "$REC_PID" 2>/dev/null || true
    for pid in "${E2E_PIDS[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    if [ -n "$PROG_PID" ] && kill -0 "$PROG_PID" 2>/dev/null; then
        kill -TERM "$PROG_PID" 2>/dev/null || true
        sleep 0.5
        kill -KILL "$PROG_PID" 2>/dev/null || true
    fi
    # Keep what helps to understand a failure.
    if [ "$rc" -ne 0 ] && [ "$rc" -ne 77 ]; then
        for f in "$WORK"/*.log "$WORK"/*.txt "$WORK"/*.wav "$WORK"/app/tmp/test.txt; do
            [ -f "$f" ] && cp "$f" "$E2E_ARTIFACTS/$E2E_NAME-$(basename "$f")" 2>/dev/null || true
        done
        log "work files kept under $E2E_ARTIFACTS/$E2E_NAME-*"
    fi
    rm -rf "$WORK"
}
trap e2e_cleanup EXIT

# --- what a test needs ---------------------------------------------------

need_program() {
    [ -x "${TAVELIN_BIN:-}" ] || fail "program not built: ${TAVELIN_BIN:-unset}"
    [ -d "${TAVELIN_APPDIR:-}/db" ] || fail "program folder incomplete: ${TAVELIN_APPDIR:-unset}"
}

need_display() {
    [ -n "${DISPLAY:-}" ] || skip "no DISPLAY (run scripts/test.sh to get Xvfb)"
    command -v xdotool >/dev/null || skip "xdotool not installed"
    timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 || skip "X server $DISPLAY does not answer"
}

need_sound() {
    command -v pactl >/dev/null || skip "PulseAudio utilities not installed"
    command -v parecord >/dev/null || skip "PulseAudio utilities not installed"
    timeout 5 pactl info >/dev/null 2>&1 || skip "no sound server (run scripts/test.sh)"
    # Only the harness's own null sink: never record or play on a real desktop.
    timeout 5 pactl list short sinks 2>/dev/null | awk '{print $2}' | grep -qx "$E2E_SINK" ||
        skip "sound server has no sink $E2E_SINK (run scripts/test.sh)"
}

# A program folder and a home of its own, so settings start fresh.
# need_a11y_bus: a private session bus with the accessibility bus on it, the
# program's controls on it (Qt's AT-SPI bridge); A11Y runs the walk/reader.
need_a11y_bus() {
    command -v dbus-launch >/dev/null || skip "dbus-launch not installed (dbus-x11)"
    /usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
        skip "python3-gi with Atspi not installed"
    eval "$(dbus-launch --sh-syntax)"
    E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    A11Y="timeout 60 /usr/bin/python3 -W ignore::DeprecationWarning $(dirname "${BASH_SOURCE[0]}")/a11y_walk.py"
}

fresh_program_folder() {
    cp -a "$TAVELIN_APPDIR" "$WORK/app"
    mkdir -p "$WORK/home" "$WORK/config" "$WORK/data"
    export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
    export LANG=C.UTF-8 LC_ALL=C.UTF-8
    unset TAVELIN_HOME
    APP="$WORK/app"
    SETTINGS_FILE="$XDG_CONFIG_HOME/Tavelin/Tavelin.ini"
}

# settings USER key=value...: stored before the program starts.
settings() {
    mkdir -p "$(dirname "$SETTINGS_FILE")"
    timeout 20 "$E2E_SETTINGS" "$SETTINGS_FILE" "$@" || fail "cannot write settings"
}

# --- sound ---------------------------------------------------------------

# rec_start FILE: records the null sink's monitor, mono 8000 Hz 16-bit.
rec_start() {
    REC_FILE=$1
    timeout 600 parecord --device="$E2E_SINK.monitor" --format=s16le --rate=8000 --channels=1 \
        --file-format=wav "$REC_FILE" 2>"$WORK/parecord.log" &
    REC_PID=$!
    # The monitor delivers nothing for about 2 s after a recorder connects:
    # wait for its first samples past the 44-byte header.
    local size=0
    for _ in $(seq 100); do
        kill -0 "$REC_PID" 2>/dev/null || fail "recorder did not start: $(cat "$WORK/parecord.log")"
        size=$(stat -c %s "$REC_FILE" 2>/dev/null || echo 0)
        [ "$size" -gt 44 ] && break
        sleep 0.1
    done
    [ "$size" -gt 44 ] || fail "the sink's monitor delivers nothing"
    sleep 0.2
}

rec_stop() {
    [ -n "$REC_PID" ] || return 0
    # timeout passes the signal on; parecord then writes the final header.
    kill -INT "$REC_PID" 2>/dev/null || true
    local i
    for _ in $(seq 50); do
        kill -0 "$REC_PID" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$REC_PID" 2>/dev/null || true
    wait "$REC_PID" 2>/dev/null || true
    REC_PID=
    [ -s "$REC_FILE" ] || fail "recorder wrote nothing"
}

# Duration in seconds of an 8000 Hz 8-bit mono file (44-byte header).
wav_seconds() {
    local size
    size=$(stat -c %s "$1")
    awk -v s="$size" 'BEGIN { printf "%.2f", (s - 44) / 8000 }'
}

# decode OUT WAV [decoder options]: decoder output kept in OUT; status kept.
decode() {
    local out=$1
    shift
    local rc=0
    timeout 60 "$MORSE_DECODE" "$@" >"$out" 2>&1 || rc=$?
    sed "s/^/[$E2E_NAME]   /" "$out"
    return $rc
}

# field FILE NAME: one value of the decoder's output.
field() { sed -n "s/^$2: //p" "$1" | head -n1; }

# near VALUE WANTED TOLERANCE
near() { awk -v v="$1" -v w="$2" -v t="$3" 'BEGIN { d = v - w; if (d < 0) d = -d; exit !(d <= t) }'; }

# The program's own code table, for signs the international table lacks.
code_table() {
    local out="$WORK/codes.txt"
    : >"$out"
    if command -v sqlite3 >/dev/null; then
        timeout 10 sqlite3 "$1/db/tvmot.db" "select car, cw from ref" >"$out" 2>/dev/null || true
    fi
    echo "$out"
}

# A text file as UTF-8 (the program may write Windows-1252).
as_utf8() {
    if iconv -f UTF-8 -t UTF-8 "$1" >/dev/null 2>&1; then
        cat "$1"
    else
        iconv -f WINDOWS-1252 -t UTF-8 "$1"
    fi
}

# --- the program under X -------------------------------------------------

# start_program ARGS...: the program on the fresh folder, output in program.log.
start_program() {
    "$TAVELIN_BIN" --appdir "$APP" "$@" >"$WORK/program.log" 2>&1 &
    PROG_PID=$!
}

program_running() { [ -n "$PROG_PID" ] && kill -0 "$PROG_PID" 2>/dev/null; }

# wait_window SECONDS: sets WIN to the program's main window.
wait_window() {
    local deadline=$((SECONDS + $1))
    WIN=
    while [ $SECONDS -lt $deadline ]; do
        program_running || fail "program ended at start-up: $(tail -n 20 "$WORK/program.log")"
        WIN=$(timeout 5 xdotool search --onlyvisible --pid "$PROG_PID" --name '^Tavelin Version' \
            2>/dev/null | head -n1) || true
        if [ -n "$WIN" ]; then
            # Keep the pointer off the window: a tooltip is a window too.
            timeout 5 xdotool mousemove 4000 4000 >/dev/null 2>&1 || true
            return 0
        fi
        sleep 0.2
    done
    fail "no main window within $1 s"
}

# wait_banner SECONDS: until the main window's title shows the view's count
# (the view is filled after the window shows); sets TITLE.
wait_banner() {
    local deadline=$((SECONDS + $1))
    while [ $SECONDS -lt $deadline ]; do
        TITLE=$(timeout 5 xdotool getwindowname "$WIN" 2>/dev/null) || TITLE=
        [[ $TITLE =~ \([0-9]+\), ]] && return 0
        sleep 0.1
    done
    fail "the banner shows no count within $1 s: '$TITLE'"
}

# Visible windows of the program other than the main window (xdotool also
# lists the root window when it searches by process).
other_windows() {
    local root
    root=$(timeout 5 xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4 }')
    [ -n "$root" ] && root=$((root))
    timeout 5 xdotool search --onlyvisible --pid "$PROG_PID" '' 2>/dev/null |
        grep -vx -e "$WIN" -e "${root:-none}" || true
}

# wait_message: sets BOX to the first other window within 10 s (empty if none).
wait_message() {
    BOX=
    for _ in $(seq 50); do
        BOX=$(other_windows | head -n1)
        [ -n "$BOX" ] && return 0
        sleep 0.2
    done
}

# close_message: Return in BOX, then no other window is left.
close_message() {
    timeout 10 xdotool windowfocus --sync "$BOX" || fail "cannot focus the message"
    timeout 10 xdotool key Return
    for _ in $(seq 50); do
        [ -z "$(other_windows)" ] && return 0
        sleep 0.2
    done
    fail "the message did not close"
}

# window_named REGEX: a visible window of the program with that title.
window_named() {
    timeout 5 xdotool search --all --onlyvisible --pid "$PROG_PID" --name "$1" 2>/dev/null | head -n1 || true
}

# await_window REGEX TENTHS: sets FOUND to that window, within TENTHS × 0.1 s.
await_window() {
    FOUND=
    for _ in $(seq "$2"); do
        program_running || fail "program ended: $(tail -n 20 "$WORK/program.log")"
        FOUND=$(window_named "$1")
        [ -n "$FOUND" ] && return 0
        sleep 0.1
    done
    return 1
}

# focus_window WINDOW: the keyboard to one of the program's windows (a click on its empty
# top-left corner: without a window manager, Qt takes a click as activation).
focus_window() {
    sleep 0.5
    timeout 10 xdotool windowfocus --sync "$1" || fail "cannot focus window $1"
    timeout 5 xdotool mousemove --window "$1" 3 3 click 1
    timeout 5 xdotool mousemove 4000 4000 || true
    sleep 0.3
}

# keys KEY...: typed into the main window.
keys() {
    timeout 10 xdotool windowfocus --sync "$WIN" || fail "cannot give the window the keyboard"
    timeout 10 xdotool key --clearmodifiers "$@"
}

# wait_file_change FILE OLD_CONTENT SECONDS: until FILE exists and differs.
wait_file_change() {
    local deadline=$((SECONDS + $3))
    while [ $SECONDS -lt $deadline ]; do
        if [ -s "$1" ] && [ "$(cat "$1")" != "$2" ]; then
            sleep 0.3 # let the writer finish
            return 0
        fi
        sleep 0.2
    done
    return 1
}

# start_with_digit_groups: the program started, its welcome sound written,
# then "Chiffres" (Ctrl+J); COPY is tmp/test.txt, now holding the groups.
start_with_digit_groups() {
    start_program
    wait_window 30
    COPY="$APP/tmp/test.txt"
    wait_file_change "$COPY" "" 15 || fail "no $COPY after start-up"
    digits_again
}

# digits_again: "Chiffres" (Ctrl+J) once more, waiting for its new text.
digits_again() {
    local before
    before=$(cat "$COPY")
    keys ctrl+j
    wait_file_change "$COPY" "$before" 15 || fail "Ctrl+J changed nothing in tmp/test.txt"
}

# The play button of the transport bar: the second button of the bar at the
# left of the row above the view buttons (its place in the fixed-size window).
click_play() {
    local h
    h=$(timeout 5 xdotool getwindowgeometry "$WIN" | awk '/Geometry:/ { split($2, g, "x"); print g[2] }')
    [ -n "$h" ] || fail "cannot read the window's size"
    timeout 10 xdotool windowfocus --sync "$WIN" || fail "cannot give the window the keyboard"
    timeout 5 xdotool mousemove --window "$WIN" 46 $((h - 49)) click 1
    timeout 5 xdotool mousemove 4000 4000 || true
}

screenshot() {
    command -v import >/dev/null || {
        log "no screenshot: imagemagick not installed"
        return 0
    }
    if timeout 20 import -window root "$E2E_ARTIFACTS/$1"; then
        log "screenshot $E2E_ARTIFACTS/$1"
    else
        log "screenshot failed"
    fi
}

# quit_program: "Quitter" (Ctrl+B) must end the process, with status 0.
quit_program() {
    keys ctrl+b
    local rc=0
    for _ in $(seq 100); do
        program_running || break
        sleep 0.1
    done
    program_running && fail "Ctrl+B (Quitter) did not end the program"
    wait "$PROG_PID" || rc=$?
    PROG_PID=
    [ "$rc" -eq 0 ] || fail "program ended with status $rc"
}

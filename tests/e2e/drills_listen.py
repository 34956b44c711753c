#!/usr/bin/env python3
"""Listens to the drills through the null sink's monitor.

  drills_listen.py tones WAV
      prints each character heard ("start_ms end_ms"), tones closer than
      100 ms joined, from a 16-bit mono 8000 Hz recording.
  drills_listen.py callsigns SINK WINDOW COUNT WRONG DECODER
      listens while a callsign run plays: each call heard is decoded, then
      typed into WINDOW and sent with Return (call number WRONG gets a wrong
      answer); prints "sent typed" per call.
"""
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 8000
WINDOW = 16  # 2 ms
LEVEL = 1500


def loud_windows(samples):
    out = []
    for i in range(0, len(samples) - WINDOW + 1, WINDOW):
        out.append(max(abs(s) for s in samples[i:i + WINDOW]) > LEVEL)
    return out


def segments(samples, join_ms=100):
    """(start_ms, end_ms) of each run of tones, runs closer than join_ms joined."""
    marks = []
    start = None
    for k, loud in enumerate(loud_windows(samples)):
        t = k * WINDOW * 1000.0 / RATE
        if loud and start is None:
            start = t
        elif not loud and start is not None:
            marks.append([start, t])
            start = None
    if start is not None:
        marks.append([start, len(samples) * 1000.0 / RATE])
    joined = []
    for m in marks:
        if joined and m[0] - joined[-1][1] < join_ms:
            joined[-1][1] = m[1]
        else:
            joined.append(m)
    return joined


def read_wav(path):
    with wave.open(path, "rb") as w:
        data = w.readframes(w.getnframes())
    return list(struct.unpack("<%dh" % (len(data) // 2), data))


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def tones(path):
    for s, e in segments(read_wav(path)):
        print("%.1f %.1f" % (s, e))


def callsigns(sink, window, count, wrong, decoder):
    rec = subprocess.Popen(["parec", "--device=%s.monitor" % sink, "--format=s16le",
                            "--rate=%d" % RATE, "--channels=1", "--latency-msec=20"],
                           stdout=subprocess.PIPE)
    samples = []
    heard_from = 0
    done = 0
    print("ready", flush=True)
    try:
        while done < count:
            chunk = rec.stdout.read(320)  # 20 ms
            if not chunk:
                break
            samples.extend(struct.unpack("<%dh" % (len(chunk) // 2), chunk))
            part = samples[heard_from:]
            segs = segments(part, join_ms=500)
            if not segs:
                continue
            # A call is over once 900 ms of silence follow its last tone.
            if len(part) * 1000.0 / RATE - segs[-1][1] < 900:
                continue
            start = max(0, int(segs[0][0] * RATE / 1000) - 800)
            end = int(segs[-1][1] * RATE / 1000) + 800
            with tempfile.NamedTemporaryFile(suffix=".wav") as f:
                write_wav(f.name, part[start:end])
                out = subprocess.run([decoder, f.name], capture_output=True, text=True).stdout
            text = ""
            for line in out.splitlines():
                if line.startswith("text: "):
                    text = line[6:].strip().replace(" ", "")
            done += 1
            typed = text + "Q" if done == wrong else text
            subprocess.run(["xdotool", "windowfocus", "--sync", window], check=False)
            subprocess.run(["xdotool", "type", "--delay", "20", typed.lower()], check=False)
            subprocess.run(["xdotool", "key", "Return"], check=False)
            print("%s %s" % (text, typed), flush=True)
            heard_from = len(samples)
    finally:
        rec.terminate()


if __name__ == "__main__":
    if sys.argv[1] == "tones":
        tones(sys.argv[2])
    else:
        callsigns(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), sys.argv[6])

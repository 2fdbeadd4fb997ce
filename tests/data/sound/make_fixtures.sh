#!/usr/bin/env bash
# Rebuilds the tiny Ogg and MP3 fixtures (needs python3, vorbis-tools and lame; the tests only read the
# results). Each is 0.3 s: a 441 Hz sine on the left, silence on the right, or the sine on a mono track.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp" <<'PY'
import math, struct, sys, wave
def write(path, rate, channels):
    frames = int(rate * 0.3)
    with wave.open(path, "wb") as w:
        w.setnchannels(channels); w.setsampwidth(2); w.setframerate(rate)
        data = bytearray()
        for i in range(frames):
            s = int(16000 * math.sin(2 * math.pi * 441 * i / rate))
            data += struct.pack("<h", s) if channels == 1 else struct.pack("<hh", s, 0)
        w.writeframes(bytes(data))
write(sys.argv[1] + "/stereo44.wav", 44100, 2)
write(sys.argv[1] + "/mono22.wav", 22050, 1)
PY
oggenc -Q -q 0 --resample 44100 -o tone_stereo44.ogg "$tmp/stereo44.wav"
oggenc -Q -q 0 -o tone_mono22.ogg "$tmp/mono22.wav"
lame --quiet -m s -b 128 --resample 44.1 --noreplaygain "$tmp/stereo44.wav" tone_stereo44.mp3
lame --quiet -m m -b 64 --resample 22.05 --noreplaygain "$tmp/mono22.wav" tone_mono22.mp3

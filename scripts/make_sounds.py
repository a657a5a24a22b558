#!/usr/bin/env python3
"""Synthesizes the program's sound files and encodes them with lame.

  resources/Sample.mp3            the sound-check chime (stereo, 44.1 kHz, about 3.6 s)
  tests/audio/fixtures/tone1s.mp3 a plain 1 s tone for the tests (mono, 22.05 kHz)

Run from the repository root: scripts/make_sounds.py. Needs only Python and lame.
The results are committed; the build does not run this script.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
import wave


def write_wav(path, rate, channels, frames):
    """frames: list of per-channel float tuples in -1..1."""
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        data = bytearray()
        for frame in frames:
            for v in frame:
                v = max(-1.0, min(1.0, v))
                data += struct.pack("<h", int(round(v * 32767)))
        w.writeframes(bytes(data))


def chime(rate=44100, seconds=3.6):
    """A rising C major arpeggio of soft bell strokes, each note a little to the right."""
    notes = [(0.00, 523.25, -0.5), (0.35, 659.25, -0.15), (0.70, 783.99, 0.15), (1.05, 1046.50, 0.5)]
    partials = [(1.0, 1.0), (2.0, 0.35), (3.01, 0.12), (4.2, 0.05)]
    n = int(rate * seconds)
    frames = []
    for i in range(n):
        t = i / rate
        left = right = 0.0
        for start, freq, pan in notes:
            dt = t - start
            if dt < 0:
                continue
            attack = min(1.0, dt / 0.008)
            v = 0.0
            for mult, amp in partials:
                v += amp * math.exp(-dt * (1.6 + mult)) * math.sin(2 * math.pi * freq * mult * dt)
            v *= attack * 0.4
            left += v * (1 - pan) / 2 * 1.4
            right += v * (1 + pan) / 2 * 1.4
        fade = min(1.0, (seconds - t) / 0.3)   # quiet ending, no click
        frames.append((left * fade, right * fade))
    return rate, 2, frames


def tone(rate=22050, seconds=1.0, freq=440.0):
    n = int(rate * seconds)
    frames = []
    for i in range(n):
        t = i / rate
        env = min(1.0, t / 0.01, (seconds - t) / 0.01)
        frames.append((0.4 * env * math.sin(2 * math.pi * freq * t),))
    return rate, 1, frames


def encode(target, rate, channels, frames, lame_args):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, rate, channels, frames)
        subprocess.run(["lame", "--quiet", "--noreplaygain", *lame_args, wav, target], check=True)
    print(target, os.path.getsize(target), "bytes")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    encode(os.path.join(root, "resources", "Sample.mp3"), *chime(), ["-b", "128", "-m", "j"])
    encode(os.path.join(root, "tests", "audio", "fixtures", "tone1s.mp3"), *tone(), ["-b", "64", "-m", "m"])
    return 0


if __name__ == "__main__":
    sys.exit(main())

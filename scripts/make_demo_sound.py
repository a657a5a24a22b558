#!/usr/bin/env python3
"""Makes the listening recording of the demo variant from its transcript.

  samples/demo_listening.txt  the transcript (UTF-8, Russian)
  samples/demo_listening.mp3  the recording: the transcript spoken twice by the espeak-ng
                              Russian voice with a pause between, mono 22.05 kHz, 48 kbit/s

Run from the repository root: scripts/make_demo_sound.py. Needs Python, espeak-ng and lame.
The result is committed; the build does not run this script.
"""
import os
import subprocess
import tempfile
import wave


def speak(text, wav):
    subprocess.run(["espeak-ng", "-v", "ru", "-s", "125", "-g", "4", "-w", wav, text], check=True)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    samples = os.path.join(root, "samples")
    with open(os.path.join(samples, "demo_listening.txt"), encoding="utf-8") as f:
        text = " ".join(f.read().split())
    target = os.path.join(samples, "demo_listening.mp3")
    with tempfile.TemporaryDirectory() as tmp:
        once = os.path.join(tmp, "once.wav")
        speak(text, once)
        with wave.open(once, "rb") as w:
            params = w.getparams()
            frames = w.readframes(w.getnframes())
        pause = b"\0" * (params.sampwidth * params.nchannels * params.framerate * 2)  # 2 s
        both = os.path.join(tmp, "both.wav")
        with wave.open(both, "wb") as w:
            w.setparams(params)
            w.writeframes(frames + pause + frames)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-b", "48", "-m", "m", both, target], check=True)
    print(target, os.path.getsize(target), "bytes")
    return 0


if __name__ == "__main__":
    raise SystemExit(main())

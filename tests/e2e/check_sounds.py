#!/usr/bin/env python3
"""Checks the synthesised sounds as a listener would hear them: no click (a jump
from one sample to the next larger than a clean tone makes), and music that lasts,
in stereo.

    check_sounds.py SOUNDS_DIR
"""
import array
import os
import sys
import wave

MAX_STEP = 0.10  # of full scale: a clean tone at these pitches and levels stays under it
MUSIC_SECONDS = 60.0


def read(path):
    with wave.open(path, "rb") as w:
        channels, rate, frames = w.getnchannels(), w.getframerate(), w.getnframes()
        if w.getsampwidth() != 2:
            raise SystemExit("FAIL: %s is not 16-bit" % path)
        data = array.array("h", w.readframes(frames))
    return channels, rate, frames, [data[c::channels] for c in range(channels)]


def main():
    folder = sys.argv[1]
    names = sorted(n for n in os.listdir(folder) if n.endswith(".wav"))
    if not names:
        raise SystemExit("FAIL: no sounds in %s" % folder)
    bad = []
    for name in names:
        if not os.path.isfile(os.path.join(folder, name)):
            continue
        channels, rate, frames, chans = read(os.path.join(folder, name))
        step = max(max((abs(a - b) for a, b in zip(ch, ch[1:])), default=0) for ch in chans) / 32767.0
        music = name == "music.wav"
        if music:
            # A loop: the end meets the start as smoothly as any two samples.
            step = max(step, max(abs(ch[-1] - ch[0]) for ch in chans) / 32767.0)
            if channels != 2 or frames / rate < MUSIC_SECONDS:
                bad.append("%s: %d channel(s), %.1f s" % (name, channels, frames / rate))
        if step > MAX_STEP:
            bad.append("%s: a step of %.3f" % (name, step))
        print("%-14s %d ch %6.2f s  largest step %.3f" % (name, channels, frames / rate, step))
    if bad:
        raise SystemExit("FAIL: " + "; ".join(bad))
    print("ok: %d sounds" % len(names))


if __name__ == "__main__":
    main()

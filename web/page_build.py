#!/usr/bin/python3
"""Build steps of the page that run on this machine (web/CMakeLists.txt calls them).

    page_build.py fonts FONT_DIR OUT_DIR SCAN_DIR...   # fonts cut to the glyphs the game writes
    page_build.py sounds IN_DIR OUT_DIR [--quality Q]  # each WAV as Ogg Vorbis (oggenc)
    page_build.py chars OUT_FILE SCAN_DIR...           # the characters the sources spell, as text
    page_build.py package-sounds DIR [--quality Q]     # every WAV under DIR replaced by its Ogg
    page_build.py finish PAGE_DIR TEMPLATE_DIR [--name NAME]
                                                       # icons, manifest, service worker,
                                                       # the versioned page, .gz and .br copies

Debian's python3-fonttools, python3-brotli and vorbis-tools do the work. Every step
fails loudly: a page with a missing glyph or a silent sound is worse than no build.
"""
import gzip
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import zlib

FONTS = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")
# What a player's own text and the number formats of any locale may bring, on top of
# the characters found in the sources: Latin letters, the spaces and dashes of
# number grouping, quotes, arrows.
ALWAYS = [range(0x20, 0x7F), range(0xA0, 0x180), range(0x2000, 0x2070), range(0x2190, 0x2194),
          [0x20AC, 0x2212, 0xFFFD]]
SOURCE_SUFFIXES = (".cpp", ".h", ".json", ".txt")
ESCAPED = re.compile(r"(?:\\x[0-9A-Fa-f]{2})+")

# Files of the page the service worker keeps, in the order the page needs them.
PAGE_FILES = ["index.html", "kestrune.js", "kestrune.wasm", "kestrune.data", "manifest.webmanifest",
              "icon-192.png", "icon-512.png"]
COMPRESSED = (".html", ".js", ".wasm", ".data", ".webmanifest", ".json")
THEME = "#10141c"
ACCENT = (0xF2, 0xB2, 0x33)


def used_characters(scan_dirs):
    """Every character the sources and assets spell, the C++ escapes decoded."""
    found = set()
    for top in scan_dirs:
        for root, _, files in os.walk(top):
            for name in files:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                with open(os.path.join(root, name), encoding="utf-8", errors="ignore") as f:
                    text = f.read()
                for m in ESCAPED.finditer(text):
                    try:
                        text += bytes.fromhex(m.group(0).replace("\\x", "")).decode("utf-8")
                    except UnicodeDecodeError:
                        pass
                found.update(ord(c) for c in text if ord(c) > 0x7E)
    for r in ALWAYS:
        found.update(r)
    return sorted(found)


def cmd_fonts(font_dir, out_dir, *scan_dirs):
    from fontTools import subset
    os.makedirs(out_dir, exist_ok=True)
    unicodes = used_characters(scan_dirs)
    for name in FONTS:
        options = subset.Options()
        options.layout_features = ["kern", "liga"]
        options.hinting = True  # small HUD labels stay crisp on a 1x screen
        options.name_IDs = [1, 2, 4]
        options.notdef_outline = True
        font = subset.load_font(os.path.join(font_dir, name), options)
        sub = subset.Subsetter(options)
        sub.populate(unicodes=unicodes)
        sub.subset(font)
        subset.save_font(font, os.path.join(out_dir, name), options)
    print(f"page_build: fonts cut to {len(unicodes)} characters")


def cmd_chars(out_file, *scan_dirs):
    """The framework's characters for a game built on its installed package, which
    carries its headers but not its sources: the fonts step scans this file."""
    os.makedirs(os.path.dirname(out_file) or ".", exist_ok=True)
    with open(out_file, "w", encoding="utf-8") as f:
        f.write("".join(chr(c) for c in used_characters(scan_dirs)) + "\n")


def cmd_sounds(in_dir, out_dir, *args):
    quality = "2"
    if args[:1] == ("--quality",):
        quality = args[1]
    if not shutil.which("oggenc"):
        sys.exit("page_build: oggenc is missing (Debian's vorbis-tools; scripts/setup.sh installs it)")
    os.makedirs(out_dir, exist_ok=True)
    for name in sorted(os.listdir(in_dir)):
        if not name.endswith(".wav"):
            continue
        target = os.path.join(out_dir, name[:-4] + ".ogg")
        subprocess.run(["oggenc", "--quiet", "-q", quality, "-o", target, os.path.join(in_dir, name)], check=True)


def cmd_package_sounds(top, *args):
    """A game's package for the page: each .wav becomes a .ogg of the same name (the
    game loads the .ogg where there is one), the .wav goes."""
    quality = "2"
    if args[:1] == ("--quality",):
        quality = args[1]
    wavs = [os.path.join(root, name) for root, _, files in os.walk(top) for name in files if name.endswith(".wav")]
    if wavs and not shutil.which("oggenc"):
        sys.exit("page_build: oggenc is missing (Debian's vorbis-tools; scripts/setup.sh installs it)")
    for wav in sorted(wavs):
        subprocess.run(["oggenc", "--quiet", "-q", quality, "-o", wav[:-4] + ".ogg", wav], check=True)
        os.remove(wav)


# --- icons: the game's own picture, drawn here ------------------------------------


def png(width, height, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def icon(size):
    """A ball dropping past two rows of pins on the game's dark field; full bleed,
    so that a launcher's mask (circle, squircle) cuts only background."""
    s = size / 512.0
    bg = tuple(int(THEME[i:i + 2], 16) for i in (1, 3, 5))
    pin = (0x9A, 0xA3, 0xB5)
    circles = [(256 * s, 196 * s, 84 * s, ACCENT)]
    for row, y in enumerate((330, 410)):
        for k in range(4 - row):
            x = 256 + (k - (3 - row) / 2.0) * 96
            circles.append((x * s, y * s, 16 * s, pin))
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            c = bg
            for cx, cy, r, colour in circles:
                d = ((px + 0.5 - cx) ** 2 + (py + 0.5 - cy) ** 2) ** 0.5
                a = min(1.0, max(0.0, r - d + 0.5))
                if a > 0:
                    c = tuple(int(round(c[i] * (1 - a) + colour[i] * a)) for i in range(3))
            row += bytes(c) + b"\xff"
        rows.append(bytes(row))
    return png(size, size, rows)


def manifest(name):
    return {
        "name": name, "short_name": name, "start_url": "./index.html", "scope": "./",
        "display": "standalone", "orientation": "portrait", "background_color": THEME, "theme_color": THEME,
        "icons": [{"src": f"icon-{n}.png", "sizes": f"{n}x{n}", "type": "image/png", "purpose": "any maskable"}
                  for n in (192, 512)],
    }


def cmd_finish(page_dir, template_dir, *args):
    name = "Kestrune"
    if args[:1] == ("--name",):
        name = args[1]
    for n in (192, 512):
        path = os.path.join(page_dir, f"icon-{n}.png")
        if not os.path.exists(path):  # drawn once: the picture does not change with the build
            with open(path, "wb") as f:
                f.write(icon(n))
    with open(os.path.join(page_dir, "manifest.webmanifest"), "w") as f:
        json.dump(manifest(name), f, indent=1)
    with open(os.path.join(template_dir, "index.html"), encoding="utf-8") as f:
        page = f.read()

    # The build's version: every file the page is made of. A new one makes a new
    # service worker, which replaces the whole cached set at once.
    digest = hashlib.sha256(page.encode())
    sizes = {}
    for name in PAGE_FILES[1:]:
        with open(os.path.join(page_dir, name), "rb") as f:
            data = f.read()
        digest.update(name.encode() + b"\0" + data)
        sizes[name] = len(data)
    version = digest.hexdigest()[:12]
    page = page.replace("@KESTRUNE_BUILD@", version).replace("@KESTRUNE_SIZES@", json.dumps(sizes))
    with open(os.path.join(page_dir, "index.html"), "w", encoding="utf-8") as f:
        f.write(page)
    with open(os.path.join(template_dir, "sw.js"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@KESTRUNE_BUILD@", version).replace("@KESTRUNE_FILES@", json.dumps(PAGE_FILES))
    with open(os.path.join(page_dir, "sw.js"), "w", encoding="utf-8") as f:
        f.write(worker)

    import brotli
    for name in PAGE_FILES + ["sw.js"]:
        if not name.endswith(COMPRESSED + (".js",)):
            continue
        path = os.path.join(page_dir, name)
        with open(path, "rb") as f:
            data = f.read()
        with open(path + ".gz", "wb") as f:
            f.write(gzip.compress(data, 9, mtime=0))
        with open(path + ".br", "wb") as f:
            f.write(brotli.compress(data, quality=11))
    print(f"page_build: page {version} finished in {page_dir}")


def main(argv):
    commands = {"fonts": cmd_fonts, "chars": cmd_chars, "sounds": cmd_sounds, "package-sounds": cmd_package_sounds,
                "finish": cmd_finish}
    if len(argv) < 2 or argv[1] not in commands:
        sys.exit(__doc__)
    commands[argv[1]](*argv[2:])


if __name__ == "__main__":
    main(sys.argv)

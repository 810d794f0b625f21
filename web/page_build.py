#!/usr/bin/python3
"""Build steps of the page that run on this machine (web/CMakeLists.txt calls them).

    page_build.py fonts FONT_DIR OUT_DIR SCAN_DIR...   # fonts cut to the glyphs the game writes
    page_build.py sounds IN_DIR OUT_DIR [--quality Q]  # each WAV as Ogg Vorbis (oggenc)
    page_build.py chars OUT_FILE SCAN_DIR...           # the characters the sources spell, as text
    page_build.py package-sounds DIR [--quality Q]     # every WAV under DIR replaced by its Ogg
    page_build.py finish PAGE_DIR TEMPLATE_DIR [--name NAME] [--icon PNG]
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


# --- icons: the game's own picture, or the framework's neutral one ---------------

ICON_SIZES = (192, 512)
# Bumped when the neutral picture or the scaling changes: the icons are made again.
ICON_VERSION = b"2"


def png(width, height, rgba_rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + row for row in rgba_rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def read_png(path):
    """(width, height, rows of RGBA bytes) of an 8-bit, non-interlaced PNG of any colour
    type; anything else stops the build with the reason."""
    def fail(why):
        sys.exit(f"page_build: the icon {path} {why}")
    try:
        with open(path, "rb") as f:
            data = f.read()
    except OSError as e:
        fail(f"cannot be read ({e.strerror})")
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("is not a PNG file")
    pos, header, palette, alpha, idat = 8, None, b"", b"", []
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length:
            fail("is cut short")
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"tRNS":
            alpha = body
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
    if not header or not idat:
        fail("has no image data")
    width, height, depth, colour, _, _, interlace = header
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if depth != 8 or channels is None or interlace:
        fail(f"is not an 8-bit, non-interlaced PNG (bit depth {depth}, colour type {colour}, interlace {interlace})")
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error:
        fail("has broken image data")
    stride = width * channels
    if len(raw) < height * (stride + 1):
        fail("has less image data than its size")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
            elif kind != 0:
                fail(f"uses an unknown row filter ({kind})")
        previous = line
        if colour == 6:
            rows.append(bytes(line))
        elif colour == 2:
            rows.append(b"".join(bytes(line[i:i + 3]) + b"\xff" for i in range(0, stride, 3)))
        elif colour == 0:
            rows.append(b"".join(bytes((v, v, v, 255)) for v in line))
        elif colour == 4:
            rows.append(b"".join(bytes((line[i], line[i], line[i], line[i + 1])) for i in range(0, stride, 2)))
        else:
            out = bytearray()
            for v in line:
                if 3 * v + 3 > len(palette):
                    fail("names a colour its palette lacks")
                out += palette[3 * v:3 * v + 3] + bytes((alpha[v] if v < len(alpha) else 255,))
            rows.append(bytes(out))
    return width, height, rows


def scale(width, height, rows, size):
    """The picture as size x size, each new pixel the average of the area it covers
    (alpha-weighted, so that a transparent pixel lends no colour to its neighbours)."""
    def weights(n_in):
        out = []
        step = n_in / size
        for o in range(size):
            a, b = o * step, (o + 1) * step
            out.append([(i, min(b, i + 1) - max(a, i)) for i in range(int(a), min(n_in, int(b) + 1))
                        if min(b, i + 1) - max(a, i) > 1e-9])
        return out
    across, down = weights(width), weights(height)
    # Premultiplied: r*a, g*a, b*a, a.
    pre = [[(r[4 * x] * r[4 * x + 3], r[4 * x + 1] * r[4 * x + 3], r[4 * x + 2] * r[4 * x + 3], r[4 * x + 3])
            for x in range(width)] for r in rows]
    wide = [[tuple(sum(row[i][c] * w for i, w in ws) for c in range(4)) for ws in across] for row in pre]
    out = []
    for ws in down:
        total = sum(w for _, w in ws)
        line = bytearray()
        for x in range(size):
            r, g, b, a = (sum(wide[i][x][c] * w for i, w in ws) for c in range(4))
            area = total * (width / size)
            line += bytes((round(r / a), round(g / a), round(b / a), round(a / area))) if a > 0 else b"\0\0\0\0"
        out.append(bytes(line))
    return out


def neutral_icon(size):
    """The framework's picture for a game that gives none: three stacked bars on the
    dark field, full bleed, with the bars inside the middle of the square that a
    launcher's mask (circle, squircle) keeps."""
    s = size / 512.0
    bg = tuple(int(THEME[i:i + 2], 16) for i in (1, 3, 5))
    # (centre y, half width, colour) of each bar; all 40 high with round ends.
    bars = [(166, 96, (0xB4, 0xBF, 0xD0)), (256, 136, (0x7F, 0x8E, 0xA6)), (346, 176, (0x5B, 0x6B, 0x82))]
    half_height, radius = 34 * s, 34 * s
    rows = []
    for py in range(size):
        row = bytearray()
        y = py + 0.5
        for px in range(size):
            x = px + 0.5
            c = bg
            for cy, hw, colour in bars:
                dx = max(abs(x - 256 * s) - (hw * s - radius), 0.0)
                dy = max(abs(y - cy * s) - (half_height - radius), 0.0)
                a = min(1.0, max(0.0, radius - (dx * dx + dy * dy) ** 0.5 + 0.5))
                if a > 0:
                    c = tuple(int(round(c[i] * (1 - a) + colour[i] * a)) for i in range(3))
            row += bytes(c) + b"\xff"
        rows.append(bytes(row))
    return rows


def make_icons(page_dir, template_dir, source):
    """icon-192.png and icon-512.png: the game's picture (a square PNG) scaled, or the
    neutral one. Made again only when the picture (or this step) changed."""
    key_file = os.path.join(template_dir, "icons.key")
    picture = b"neutral"
    if source:
        try:
            with open(source, "rb") as f:
                picture = f.read()
        except OSError as e:
            sys.exit(f"page_build: the icon {source} cannot be read ({e.strerror})")
    key = hashlib.sha256(ICON_VERSION + b"\0" + picture).hexdigest()
    paths = [os.path.join(page_dir, f"icon-{n}.png") for n in ICON_SIZES]
    if all(os.path.exists(p) for p in paths) and os.path.exists(key_file) and open(key_file).read() == key:
        return
    if source:
        width, height, rows = read_png(source)
        if width != height or width < max(ICON_SIZES):
            sys.exit(f"page_build: the icon {source} is {width}x{height}; a square of at least "
                     f"{max(ICON_SIZES)}x{max(ICON_SIZES)} pixels is needed")
    for n, path in zip(ICON_SIZES, paths):
        pixels = scale(width, height, rows, n) if source else neutral_icon(n)
        with open(path, "wb") as f:
            f.write(png(n, n, pixels))
    with open(key_file, "w") as f:
        f.write(key)


def manifest(name):
    return {
        "name": name, "short_name": name, "start_url": "./index.html", "scope": "./",
        "display": "standalone", "orientation": "portrait", "background_color": THEME, "theme_color": THEME,
        "icons": [{"src": f"icon-{n}.png", "sizes": f"{n}x{n}", "type": "image/png", "purpose": "any maskable"}
                  for n in (192, 512)],
    }


def cmd_finish(page_dir, template_dir, *args):
    name, icon = "Kestrune", None
    args = list(args)
    while args:
        option = args.pop(0)
        if option == "--name" and args:
            name = args.pop(0)
        elif option == "--icon" and args:
            icon = args.pop(0) or None
        else:
            sys.exit(f"page_build: finish does not take {option}")
    make_icons(page_dir, template_dir, icon)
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

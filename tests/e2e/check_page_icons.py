#!/usr/bin/env python3
"""The page's icons (web/page_build.py): a game's ICON is read as ImageMagick reads it,
whatever its colour type and row filters; scaled, a transparent pixel lends no colour;
the icons follow a changed ICON, and without one they are the framework's own; an
ICON that cannot serve stops the build with a reason.

    check_page_icons.py SOURCE_DIR WORK_DIR
"""
import os
import shutil
import subprocess
import sys


def main():
    source, work = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.join(source, "web"))
    import page_build as pb

    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    problems = []

    def convert(*args):
        return subprocess.run(["convert", *args], check=True, capture_output=True).stdout

    # A picture with edges and gradients, as every PNG colour type, adaptive filters.
    picture = os.path.join(work, "picture.png")
    convert(os.path.join(source, "docs", "screenshots", "start.png"), "-resize", "61x97!", "-alpha", "set",
            "-channel", "A", "-fx", "i/w", "+channel", picture)
    for colour, extra in ((0, ["-colorspace", "Gray", "-alpha", "off"]), (2, ["-alpha", "off"]),
                          (3, ["-colors", "200"]), (4, ["-colorspace", "Gray"]), (6, [])):
        path = os.path.join(work, f"type{colour}.png")
        convert(picture, *extra, "-depth", "8", "-define", f"png:color-type={colour}",
                "-define", "png:compression-filter=5", path)
        width, height, rows = pb.read_png(path)
        expected = convert(path, "-depth", "8", "rgba:-")
        if (width, height) != (61, 97) or b"".join(rows) != expected:
            problems.append(f"colour type {colour}: read otherwise than ImageMagick reads it")

    # Transparent black beside opaque white: the pixel across the edge is white, half covered.
    half = os.path.join(work, "half.png")
    convert("-size", "2x4", "xc:none", "-size", "2x4", "xc:white", "+append", "-depth", "8", "PNG32:" + half)
    _, _, rows = pb.read_png(half)
    edge = tuple(pb.scale(4, 4, rows, 3)[0][4:8])
    if edge[:3] != (255, 255, 255) or edge[3] not in (127, 128):
        problems.append(f"the pixel across transparent and white scales to {edge}, not white at half cover")

    # The icons follow the ICON: a game's, another, then none (the neutral one).
    page, template = os.path.join(work, "page"), os.path.join(work, "template")
    os.makedirs(page)
    os.makedirs(template)
    made = []
    for colour in ("red", "blue", None):
        icon = None
        if colour:
            icon = os.path.join(work, f"{colour}.png")
            convert("-size", "512x512", f"xc:{colour}", "-depth", "8", "PNG32:" + icon)
        pb.make_icons(page, template, icon)
        _, _, small = pb.read_png(os.path.join(page, "icon-192.png"))
        _, _, large = pb.read_png(os.path.join(page, "icon-512.png"))
        made.append((len(small), len(large), bytes(small[96][384:388]), bytes(large[0][0:4])))
    expected = [(192, 512, b"\xff\0\0\xff", b"\xff\0\0\xff"), (192, 512, b"\0\0\xff\xff", b"\0\0\xff\xff")]
    if made[:2] != expected:
        problems.append(f"the icons of a red and then a blue ICON are {made[:2]}")
    if made[2][2] in (b"\xff\0\0\xff", b"\0\0\xff\xff"):
        problems.append("without an ICON the page keeps the game's old icon")

    # What cannot serve as an icon stops the build, naming the reason.
    bad = [("wide", ["-size", "600x512", "xc:red", "PNG32:-"], "a square of at least 512x512"),
           ("small", ["-size", "256x256", "xc:red", "PNG32:-"], "a square of at least 512x512"),
           ("deep", ["-size", "512x512", "xc:red", "PNG64:-"], "not an 8-bit, non-interlaced PNG"),
           ("interlaced", ["-size", "512x512", "xc:red", "-interlace", "PNG", "PNG32:-"],
            "not an 8-bit, non-interlaced PNG")]
    cases = [(name, convert(*args), why) for name, args, why in bad]
    cases += [("text", b"not a picture", "is not a PNG file"), ("cut", cases[0][1][:60], "is cut short"),
              ("missing", None, "cannot be read")]
    for name, data, why in cases:
        path = os.path.join(work, f"{name}.png")
        if data is not None:
            with open(path, "wb") as f:
                f.write(data)
        run = subprocess.run([sys.executable, "-c", "import sys, page_build; page_build.make_icons(*sys.argv[1:])",
                              page, template, path], cwd=os.path.join(source, "web"), capture_output=True, text=True)
        if run.returncode == 0 or why not in run.stderr:
            problems.append(f"the {name} ICON gives exit {run.returncode}: {run.stderr.strip()!r}, not {why!r}")

    for p in problems:
        print("FAIL: " + p)
    print(f"page icons: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Publishes the browser build as a site: a folder holding nothing but what a static host serves,
and a zip of it. The game's files (both flavours' script and module, the shared data) are named
after a hash of their content, so a host and the browser may keep them for good and a new build
brings only what changed; the page (index.html, which names the current build's files), the
service worker, version.json (which an open page asks to learn of a new build), the manifest and
the icons (drawn here) keep their names. Every file has a gzip -9 copy beside it for hosts that
send precompressed files. Standard library only.

  publish_site.py --compat build/web --fast build/web-fast --out build/web-site [--zip FILE]"""

import argparse
import gzip
import hashlib
import json
import math
import os
import shutil
import struct
import sys
import zipfile
import zlib
from pathlib import Path

# What each flavour's build folder holds; the data must be the same in both.
FLAVOUR_FILES = ["velmora.js", "velmora.wasm", "velmora.data"]
PAGE_FILES = ["manifest.webmanifest"]
ICONS = {  # file: (size, maskable)
    "icon-192.png": (192, False),
    "icon-512.png": (512, False),
    "icon-maskable-512.png": (512, True),
    "apple-touch-icon.png": (180, True),
}


def write_png(path, size, pixels):
    """pixels: bytes of RGBA rows, top row first."""
    rows = b"".join(b"\x00" + pixels[y * size * 4:(y + 1) * size * 4] for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                     chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def rounded_box(x, y, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    dx, dy = abs(x - cx) - hx, abs(y - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - r


def icon_shapes(maskable):
    """The icon as (distance function, colour) layers in a unit square, y down: a chair in cream
    on a dusk-blue tile, with a coral spray can puffing paint at it."""
    cream, coral, mist = (243, 236, 222), (240, 138, 93), (255, 196, 160)
    background = BACKGROUND
    # Maskable icons are cropped to a circle of 80 % of the side: keep the drawing inside it.
    k, o = (0.72, 0.14) if maskable else (0.86, 0.07)

    def at(f):
        return lambda x, y: f((x - o) / k, (y - o) / k) * k

    layers = [
        (at(lambda x, y: rounded_box(x, y, 0.20, 0.06, 0.60, 0.50, 0.08)), cream),  # backrest
        (at(lambda x, y: rounded_box(x, y, 0.28, 0.16, 0.34, 0.46, 0.03)), background),  # slats
        (at(lambda x, y: rounded_box(x, y, 0.37, 0.16, 0.43, 0.46, 0.03)), background),
        (at(lambda x, y: rounded_box(x, y, 0.46, 0.16, 0.52, 0.46, 0.03)), background),
        (at(lambda x, y: rounded_box(x, y, 0.12, 0.50, 0.70, 0.62, 0.05)), cream),  # seat
        (at(lambda x, y: rounded_box(x, y, 0.16, 0.60, 0.25, 0.92, 0.03)), cream),  # front leg
        (at(lambda x, y: rounded_box(x, y, 0.57, 0.60, 0.66, 0.92, 0.03)), cream),  # back leg
        (at(lambda x, y: rounded_box(x, y, 0.78, 0.34, 0.93, 0.72, 0.04)), coral),  # can
        (at(lambda x, y: rounded_box(x, y, 0.81, 0.27, 0.90, 0.35, 0.02)), cream),  # cap
    ]
    for cx, cy, r in [(0.70, 0.25, 0.035), (0.64, 0.32, 0.03), (0.72, 0.16, 0.025), (0.62, 0.21, 0.02)]:
        layers.append((at(lambda x, y, cx=cx, cy=cy, r=r: math.hypot(x - cx, y - cy) - r), mist))
    return layers


BACKGROUND = (27, 31, 42)


def draw_icon(size, maskable):
    background = BACKGROUND
    layers = icon_shapes(maskable)
    tile = (lambda x, y: -1.0) if maskable else (lambda x, y: rounded_box(x, y, 0.0, 0.0, 1.0, 1.0, 0.2))
    pixels = bytearray(size * size * 4)
    edge = 1.0 / size  # a pixel's width: distances within it blend, which smooths the edges
    for py in range(size):
        y = (py + 0.5) / size
        for px in range(size):
            x = (px + 0.5) / size
            coverage = min(max(0.5 - tile(x, y) / edge, 0.0), 1.0)
            if coverage <= 0.0:
                continue
            r, g, b = background
            for shape, colour in layers:
                a = min(max(0.5 - shape(x, y) / edge, 0.0), 1.0)
                if a > 0.0:
                    r, g, b = (r + (colour[0] - r) * a, g + (colour[1] - g) * a, b + (colour[2] - b) * a)
            i = (py * size + px) * 4
            pixels[i:i + 4] = bytes((round(r), round(g), round(b), round(255 * coverage)))
    return bytes(pixels)


def content_name(data, stem, suffix):
    return f"{stem}-{hashlib.sha256(data).hexdigest()[:12]}{suffix}"


def write_site(compat, fast, out, stamp):
    for flavour, folder in (("compat", compat), ("fast", fast)):
        missing = [name for name in FLAVOUR_FILES if not (folder / name).is_file()]
        if missing:
            sys.exit(f"publish_site: the {flavour} build in {folder} has no " + ", ".join(missing))
    data = (compat / "velmora.data").read_bytes()
    if (fast / "velmora.data").read_bytes() != data:
        sys.exit("publish_site: the two flavours packed different data; build both from one source")

    # A fresh folder each time: nothing of an older build or of the build tree can stay in it.
    if out.exists():
        shutil.rmtree(out)
    (out / "icons").mkdir(parents=True)
    files = {}  # the page's names -> what was published

    def publish(data, name):
        (out / name).write_bytes(data)
        return name

    game = {"data": {"name": publish(data, content_name(data, "velmora", ".data")), "size": len(data)}}
    for flavour, folder in (("compat", compat), ("fast", fast)):
        entry = {}
        for kind in ("js", "wasm"):
            body = (folder / ("velmora." + kind)).read_bytes()
            entry[kind] = {"name": publish(body, content_name(body, "velmora-" + flavour, "." + kind)),
                           "size": len(body)}
        game[flavour] = entry
    build = hashlib.sha256(json.dumps(game, sort_keys=True).encode() + stamp.encode()).hexdigest()[:16]
    game["build"] = build

    source = Path(__file__).resolve().parent
    for name in PAGE_FILES:
        shutil.copyfile(source / name, out / name)
    # The icons are drawn once into the build tree (slow in Python) and copied from there.
    drawn = compat / "icons"
    drawn.mkdir(exist_ok=True)
    script_time = Path(__file__).stat().st_mtime
    for name, (size, maskable) in ICONS.items():
        if not (drawn / name).exists() or (drawn / name).stat().st_mtime < script_time:
            write_png(drawn / name, size, draw_icon(size, maskable))
        shutil.copyfile(drawn / name, out / "icons" / name)
    page = (source / "index.html").read_text()
    if "@GAME@" not in page:
        sys.exit("publish_site: app/web/index.html has no @GAME@ for the build's files")
    (out / "index.html").write_text(page.replace("@GAME@", json.dumps(game, sort_keys=True)))
    shutil.copyfile(source / "sw.js", out / "sw.js")
    (out / "version.json").write_text(json.dumps({"build": build}) + "\n")

    # What a real host would send: each file through gzip -9 (not the PNGs, already packed).
    for path in sorted(out.rglob("*")):
        if path.is_file() and path.suffix != ".png":
            packed = gzip.compress(path.read_bytes(), compresslevel=9, mtime=0)
            (path.parent / (path.name + ".gz")).write_bytes(packed)
    return build


def write_zip(out, archive):
    archive.parent.mkdir(parents=True, exist_ok=True)
    partial = archive.with_suffix(".zip.part")
    with zipfile.ZipFile(partial, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as packed:
        for path in sorted(out.rglob("*")):
            if path.is_file():
                info = zipfile.ZipInfo(str(path.relative_to(out)), date_time=(2000, 1, 1, 0, 0, 0))
                info.external_attr = 0o644 << 16
                packed.writestr(info, path.read_bytes(), zipfile.ZIP_DEFLATED)
    os.replace(partial, archive)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--compat", required=True, type=Path, help="the build without exceptions or SIMD")
    parser.add_argument("--fast", required=True, type=Path, help="the build with WebAssembly exceptions and SIMD")
    parser.add_argument("--out", required=True, type=Path, help="the site folder (replaced)")
    parser.add_argument("--zip", type=Path, help="also pack the site into this zip")
    parser.add_argument("--stamp", default="", help="mixed into the build's id (tests publish twice)")
    args = parser.parse_args()
    build = write_site(args.compat, args.fast, args.out, args.stamp)
    if args.zip:
        write_zip(args.out, args.zip)
    print(f"site {build} in {args.out}" + (f", packed in {args.zip}" if args.zip else ""))


if __name__ == "__main__":
    main()

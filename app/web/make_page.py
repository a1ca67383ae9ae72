#!/usr/bin/env python3
"""Writes the web build's page around the compiled game: index.html, the manifest, the icons
(drawn here), the service worker with its list of files, and a gzip -9 copy of every file for
servers that send precompressed files. Standard library only."""

import argparse
import gzip
import hashlib
import json
import math
import shutil
import struct
import zlib
from pathlib import Path

GAME_FILES = ["velmora.js", "velmora.wasm", "velmora.data"]
PAGE_FILES = ["index.html", "manifest.webmanifest"]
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


def build_hash(out, files):
    digest = hashlib.sha256()
    for name in files:
        digest.update(name.encode())
        digest.update((out / name).read_bytes())
    return digest.hexdigest()[:16]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", required=True, type=Path, help="app/web")
    parser.add_argument("--out", required=True, type=Path, help="the build folder")
    args = parser.parse_args()
    out = args.out

    for name in PAGE_FILES:
        shutil.copyfile(args.source / name, out / name)
    icons = out / "icons"
    icons.mkdir(exist_ok=True)
    script_time = Path(__file__).stat().st_mtime
    for name, (size, maskable) in ICONS.items():
        path = icons / name
        if not path.exists() or path.stat().st_mtime < script_time:
            write_png(path, size, draw_icon(size, maskable))

    cached = PAGE_FILES + GAME_FILES + ["icons/" + name for name in ICONS]
    missing = [name for name in cached if not (out / name).exists()]
    if missing:
        raise SystemExit("make_page: missing " + ", ".join(missing))
    worker = (args.source / "sw.js").read_text()
    worker = worker.replace("@BUILD@", build_hash(out, cached))
    worker = worker.replace("@FILES@", json.dumps(["./"] + cached))
    (out / "sw.js").write_text(worker)

    # What a real host would send: each file through gzip -9.
    for name in cached + ["sw.js"]:
        data = (out / name).read_bytes()
        (out / (name + ".gz")).write_bytes(gzip.compress(data, compresslevel=9, mtime=0))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Makes the browser build's font: the system font cut down to the characters the game can draw.
Those are printable ASCII and Latin-1 (names and numbers), plus every other character that a
string in the content (JSON) or a text in the game's and the engine's sources (the character
itself or a \\uXXXX escape) holds. A character the font lacks fails the build, naming where it is
used; so does a subset that came out without one of them. Needs fontTools (python3-fonttools)."""

import argparse
import json
import re
import subprocess
import sys
from pathlib import Path

from fontTools.ttLib import TTFont

ALWAYS = set(range(0x20, 0x7F)) | set(range(0xA0, 0x180)) | set(range(0x2010, 0x2028)) | {0x20AC, 0x2122}
ESCAPE = re.compile(r"\\u([0-9A-Fa-f]{4})|\\U([0-9A-Fa-f]{8})")
SOURCES = (".cpp", ".h")


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from json_strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item)


def used_characters(root):
    """{code point: first file that uses it} beyond plain ASCII."""
    used = {}

    def note(text, where):
        for ch in text:
            if ord(ch) > 0x7E and ord(ch) not in used and ch.isprintable():
                used[ord(ch)] = where

    for path in sorted((root / "content").rglob("*.json")):
        try:
            data = json.loads(path.read_text(encoding="utf-8"))
        except (ValueError, UnicodeDecodeError) as error:
            sys.exit(f"font_subset: {path}: {error}")
        for text in json_strings(data):
            note(text, path.relative_to(root))
    for folder in ("game", "engine"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCES:
                continue
            text = path.read_text(encoding="utf-8", errors="replace")
            where = path.relative_to(root)
            note(text.replace("\ufffd", ""), where)
            for match in ESCAPE.finditer(text):
                code = int(match.group(1) or match.group(2), 16)
                if code > 0x7E and code not in used:
                    used[code] = where
    return used


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True, type=Path, help="the repository")
    parser.add_argument("--font", required=True, type=Path, help="the full font")
    parser.add_argument("--output", required=True, type=Path)
    args = parser.parse_args()

    used = used_characters(args.root)
    cmap = TTFont(args.font).getBestCmap()
    missing = [code for code in sorted(used) if code not in cmap]
    if missing:
        sys.exit("font_subset: the font " + str(args.font) + " has no " + ", ".join(
            f"U+{code:04X} ({chr(code)}, used in {used[code]})" for code in missing))
    wanted = sorted((ALWAYS & set(cmap)) | set(used))
    args.output.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["/usr/bin/pyftsubset", str(args.font), "--unicodes=" + ",".join(f"U+{c:04X}" for c in wanted),
                    "--layout-features=kern", "--legacy-kern", "--no-hinting", "--output-file=" + str(args.output)],
                   check=True)
    made = TTFont(args.output).getBestCmap()
    lost = [code for code in used if code not in made]
    if lost:
        sys.exit("font_subset: the subset lacks " + ", ".join(f"U+{code:04X} (used in {used[code]})" for code in lost))
    extra = ", ".join(f"U+{code:04X}" for code in sorted(used) if code not in ALWAYS)
    print(f"font_subset: {len(wanted)} characters" + (f", beyond the fixed ranges {extra}" if extra else ""))


if __name__ == "__main__":
    main()

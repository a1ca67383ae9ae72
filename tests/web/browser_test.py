#!/usr/bin/env python3
"""The web build in a real browser: serves build/web, opens it in headless Chromium (over
WebDriver, on an emulated phone with touch), and checks that

  - the page reaches its first interactive frame (and how long that takes);
  - the shop looks like the desktop's golden picture of it (within a tolerance);
  - the first chair level can be played to a win by touch, following the same scenario script the
    headless tests play (tests/e2e/scripts/chair_level1_win.script), with the analytics lines for
    the level's start and completion read back from the page;
  - the run, recorded in the page, replays on the desktop game (--velmora) to the same analytics;
  - after the next-level button and a reload, the stored level counter is kept;
  - the service worker's copy starts the game with the server stopped;
  - corrupt stored settings are kept aside and the game starts;
  - two tabs share the stored settings: one's save never sets the other's progress back;
  - a browser without WebGL 2 gets a plain message;
  - spraying runs at a measured frame rate (reported, not checked: the machine varies).

Prints one line per check and a summary of the figures; exits 1 on the first failure.
Usage: tests/web/browser_test.py [--build build/web] [--keep-pictures DIR]
"""

import argparse
import json
import re
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from webdriver import Session, WebDriverError, free_port  # noqa: E402

ROOT = Path(__file__).resolve().parents[2]
REFERENCE_HEIGHT = 1920.0
# The phone the test emulates: 270 x 480 CSS pixels at a pixel ratio of 2 draws 540 x 960, the
# size of the golden pictures.
PHONE = dict(width=270, height=480, pixel_ratio=2)


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok   " + message, flush=True)


# --- pictures -------------------------------------------------------------------------------------

def read_png(data):
    """(width, height, rows of RGB(A) bytes) of an 8-bit RGB or RGBA PNG."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("only 8-bit RGB or RGBA")
            channels = 4 if colour == 6 else 3
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def compare_pictures(actual, golden, channel_tolerance=40):
    """The share of pixels whose colour differs by more than the tolerance in any channel."""
    aw, ah, ac, arows = actual
    gw, gh, gc, grows = golden
    if (aw, ah) != (gw, gh):
        return 1.0
    differing = 0
    for y in range(ah):
        a, g = arows[y], grows[y]
        for x in range(aw):
            i, j = x * ac, x * gc
            if (abs(a[i] - g[j]) > channel_tolerance or abs(a[i + 1] - g[j + 1]) > channel_tolerance or
                    abs(a[i + 2] - g[j + 2]) > channel_tolerance):
                differing += 1
    return differing / float(aw * ah)


# --- the game through the page ---------------------------------------------------------------------

class Game:
    def __init__(self, session, base_url):
        self.s = session
        self.base = base_url

    def open(self, query=""):
        started = time.time()
        self.s.navigate(self.base + query)
        self.s.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60,
                        what="the first interactive frame")
        return time.time() - started

    def state(self):
        return self.s.script("return window.velmora.state()")

    def frame(self):
        return self.state()["frame"]

    def wait_frames(self, count):
        target = self.frame() + count
        self.s.wait_for(f"return window.velmora.state().frame >= {target}", timeout=60,
                        interval=0.02, what=f"{count} frames")

    def page_point(self, target, timeout=15.0):
        """A script target (an object path, or "X Y" in reference pixels) in the page's CSS pixels.
        An object path waits until the object is shown, as a player waits for a button."""
        parts = target.split()
        if len(parts) == 2 and all(p.lstrip("-").replace(".", "", 1).isdigit() for p in parts):
            source = f"return window.velmora.referenceToCss({float(parts[0])}, {float(parts[1])})"
        else:
            source = f"return window.velmora.pointOf({json.dumps(target)})"
        deadline = time.time() + timeout
        while True:
            point = self.s.script(source)
            if "error" not in point and point.get("active", True):
                break
            if time.time() > deadline:
                raise Failure(f"{target}: {point.get('error', 'never shown')}")
            time.sleep(0.05)
        offset = self.s.script("const r = document.getElementById('canvas').getBoundingClientRect();"
                               "return {x: r.left, y: r.top};")
        return point["x"] + offset["x"], point["y"] + offset["y"]

    def tap(self, target):
        x, y = self.page_point(target)
        self.s.actions("touch", [
            {"type": "pointerMove", "duration": 0, "x": round(x), "y": round(y), "origin": "viewport"},
            {"type": "pointerDown", "button": 0},
            {"type": "pause", "duration": 40},
            {"type": "pointerUp", "button": 0},
        ])
        self.wait_frames(2)

    def drag(self, target, dx, dy, frames):
        """Presses on the target and moves by (dx, dy) reference pixels over the given number of
        frames (16 ms apart), then lifts the finger."""
        x, y = self.page_point(target)
        scale = self.s.script("return document.getElementById('canvas').getBoundingClientRect().height") \
            / REFERENCE_HEIGHT
        # The letterbox may leave the picture shorter than the canvas; the width decides then.
        width_scale = self.s.script("return document.getElementById('canvas').getBoundingClientRect().width") \
            / 1080.0
        scale = min(scale, width_scale)
        steps = [{"type": "pointerMove", "duration": 0, "x": round(x), "y": round(y), "origin": "viewport"},
                 {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 32}]
        for i in range(1, frames + 1):
            px = x + dx * scale * i / frames
            py = y - dy * scale * i / frames  # reference y points up, the page's down
            steps.append({"type": "pointerMove", "duration": 16, "x": round(px), "y": round(py),
                          "origin": "viewport"})
        steps += [{"type": "pause", "duration": 32}, {"type": "pointerUp", "button": 0}]
        before = self.state()
        started = time.time()
        self.s.actions("touch", steps)
        elapsed = time.time() - started
        after = self.state()
        return {"fps": (after["frame"] - before["frame"]) / max(elapsed, 1e-6),
                "step_ms": after["stepMs"], "draw_ms": after["drawMs"]}

    def play_script(self, path, stop_after=None):
        """Plays a scenario script by touch. Returns the frame rates measured during drags."""
        rates = []
        lines = Path(path).read_text().splitlines()
        for number, raw in enumerate(lines, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            verb, *rest = line.split()
            where = f"{Path(path).name}:{number}"
            if verb == "frames":
                self.wait_frames(int(rest[0]))
            elif verb == "seconds":
                time.sleep(float(rest[0]))
            elif verb == "tap":
                self.tap(" ".join(rest))
            elif verb == "drag":
                target, dx, dy, frames = " ".join(rest[:-3]), float(rest[-3]), float(rest[-2]), int(rest[-1])
                rates.append(self.drag(target, dx, dy, frames))
            elif verb in ("release", "inspect", "settings", "screenshot"):
                pass  # a drag here lifts its finger itself; the rest only write the trace
            else:
                raise Failure(f"{where}: the browser test cannot play \"{verb}\"")
            if stop_after and line == stop_after:
                break
        return rates

    def analytics(self):
        return [json.loads(line) for line in self.s.script("return window.velmoraAnalytics || []")]


def start_server(build, port):
    server = subprocess.Popen([sys.executable, str(ROOT / "app" / "web" / "serve.py"), build, "--port", str(port)],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    server.stdout.readline()  # "served on ..."
    return server


def stop_server(server):
    if server.poll() is None:
        server.terminate()
        server.wait(10)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "web"))
    parser.add_argument("--keep-pictures", default=None, help="write the browser's pictures into this folder")
    parser.add_argument("--velmora", default=None,
                        help="the desktop game: replays the browser's recording headless and compares")
    args = parser.parse_args()

    pictures = Path(args.keep_pictures or tempfile.mkdtemp(prefix="velmora-web-"))
    pictures.mkdir(parents=True, exist_ok=True)
    port = free_port()
    base = f"http://127.0.0.1:{port}/"
    figures = {}
    server = start_server(args.build, port)
    try:
        with Session(**PHONE) as session:
            try:
                run(Game(session, base), session, figures, pictures, server, args.build, args.velmora)
            except (Failure, WebDriverError) as error:
                print("FAIL " + str(error), flush=True)
                for entry in session.browser_log()[-25:]:
                    print("     console: " + entry.get("message", "")[:300])
                session_picture = pictures / "failure.png"
                session_picture.write_bytes(session.screenshot_png())
                print(f"     the page as it was: {session_picture}")
                return 1
        stop_server(server)

        server = start_server(args.build, port)
        with Session(**PHONE) as session:
            two_tabs_share_the_store(session, Game(session, base))
        stop_server(server)

        # A browser without WebGL 2 gets a plain message, not a blank page.
        server = start_server(args.build, port)
        with Session(**PHONE, extra_args=["--disable-webgl2"]) as session:
            session.navigate(base)
            text = session.wait_for("const m = document.getElementById('message').textContent;"
                                    "return m.includes('WebGL') ? m : null", timeout=20, what="the message")
            check("needs WebGL 2" in text, "without WebGL 2 the page says so")
    except (Failure, WebDriverError) as error:
        print("FAIL " + str(error), flush=True)
        return 1
    finally:
        stop_server(server)
    print("figures " + json.dumps(figures), flush=True)
    return 0


def download_size(build):
    """Bytes of everything a first visit fetches, each file through gzip -9 as the server sends it."""
    worker = (Path(build) / "sw.js").read_text()
    files = json.loads(worker[worker.index("const FILES = ") + len("const FILES = "):].split(";", 1)[0])
    files = ["index.html" if name == "./" else name for name in dict.fromkeys(files)] + ["sw.js"]
    return sum((Path(build) / (name + ".gz")).stat().st_size for name in dict.fromkeys(files))


def golden_shop_setup():
    """The seed and the script lines with which tests/e2e/GoldenImageTest.cpp reaches its shop picture,
    read from that test so the two never disagree."""
    source = (ROOT / "tests" / "e2e" / "GoldenImageTest.cpp").read_text()
    seed = re.search(r"Random::Seed\((\d+)\)", source)
    shop = re.search(r"void ToTheShop\(\) \{\s*Play\(((?:\s*\"[^\"]*\")+)\)", source)
    if not seed or not shop:
        raise Failure("cannot read the golden shop's seed and script from GoldenImageTest.cpp")
    script = "".join(re.findall(r"\"([^\"]*)\"", shop.group(1))).replace("\\n", "\n")
    return int(seed.group(1)), [line for line in script.split("\n") if line.strip()]


def replay_on_desktop(velmora, recording, events):
    """The run recorded in the browser, replayed headless by the desktop game, ends the same way."""
    trace = recording.with_suffix(".trace.jsonl")
    result = subprocess.run([velmora, "--replay", str(recording), "--trace", str(trace)],
                            capture_output=True, text=True, timeout=300)
    check(result.returncode == 0, f"the desktop game replays the browser's recording (exit {result.returncode}"
                                  f"{': ' + result.stderr.strip()[-300:] if result.returncode else ''})")
    lines = [json.loads(line) for line in trace.read_text().splitlines() if line.strip()]
    replayed = [(l.get("status"), l.get("name")) for l in lines if l.get("kind") == "analytics"]
    played = [(e["status"], e["name"]) for e in events]
    check(replayed[:len(played)] == played, f"its analytics are the browser's: {replayed}")


def run(game, session, figures, pictures, server, build, velmora):
    figures["first_visit_download_gzip_bytes"] = download_size(build)
    # The shop, as the golden test sees it: its seed, the first chair level, its script to the shop.
    seed, steps = golden_shop_setup()
    figures["first_visit_to_interactive_s"] = round(game.open(f"?seed={seed}&scene=ChairLevel1"), 3)
    interactive_ms = session.script("return window.velmora.interactiveMs")
    figures["navigation_to_interactive_ms"] = round(interactive_ms)
    state = game.state()
    check(state["scene"] == "ChairLevel1" and state["width"] == 540 and state["height"] == 960,
          f"the page draws the first chair level at {state['width']} x {state['height']}")
    for line in steps:
        verb, *rest = line.split()
        game.wait_frames(int(rest[0])) if verb == "frames" else game.tap(" ".join(rest))
    shot = session.screenshot_png()
    (pictures / "shop.png").write_bytes(shot)
    golden = read_png((ROOT / "tests" / "e2e" / "golden" / "shop.png").read_bytes())
    share = compare_pictures(read_png(shot), golden)
    figures["shop_pixels_differing_from_golden"] = round(share, 4)
    check(share <= 0.03, f"the shop matches the desktop's golden picture ({share:.2%} of pixels differ, "
                         f"at most 3 % may; browser picture in {pictures / 'shop.png'})")

    # A whole level by touch, from a first visit: the boot scene stores the counters.
    session.script("window.localStorage.clear()")
    # The script says in its first comment which seed it is written for ("seed 2: ...").
    win_script = ROOT / "tests" / "e2e" / "scripts" / "chair_level1_win.script"
    win_seed = re.search(r"seed (\d+)", win_script.read_text().split("\n", 1)[0])
    if not win_seed:
        raise Failure(f"{win_script.name} does not name its seed in its first line")
    figures["second_visit_to_interactive_s"] = round(game.open(f"?seed={win_seed.group(1)}&record=1"), 3)
    check(game.state()["scene"] == "ChairLevel1", "a first visit boots into the first chair level")
    rates = game.play_script(win_script)
    for key in ("fps", "step_ms", "draw_ms"):
        if rates:
            figures[key + "_while_spraying"] = round(sum(r[key] for r in rates) / len(rates), 2)
    session.wait_for("return (window.velmoraAnalytics || []).some(l => JSON.parse(l).status === 'complete')",
                     timeout=30, what="the level's completion")
    events = game.analytics()
    check([e["status"] for e in events] == ["start", "complete"] and all(e["name"] == "1" for e in events),
          "analytics read back from the page: start and complete of level \"1\"")
    game.tap("Canvas/Win/NextButton")
    session.wait_for("return window.velmora.state().settings.NumLevel === 2", timeout=20,
                     what="the next level to be stored")
    (pictures / "win.png").write_bytes(session.screenshot_png())
    recording = session.script("return window.velmora.recording()")
    (pictures / "browser-run.jsonl").write_text(recording)
    figures["recording_bytes"] = len(recording.encode())
    if velmora:
        replay_on_desktop(velmora, pictures / "browser-run.jsonl", events)

    # A reload keeps the level reached; local storage holds it.
    stored = session.script("return window.localStorage.getItem('velmora.settings')")
    check(stored is not None and '"NumLevel"' in stored, "the settings are in the browser's local storage")
    session.refresh()
    session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60,
                     what="the reloaded page")
    state = game.state()
    check(state["settings"].get("NumLevel") == 2 and state["scene"] == "ChairLevel2",
          f"after a reload the game continues at level 2 in ChairLevel2 (got {state['scene']}, "
          f"{state['settings']})")
    (pictures / "reloaded.png").write_bytes(session.screenshot_png())

    # Visited once, the game starts without a network: the service worker serves its copy.
    session.wait_for("return navigator.serviceWorker && navigator.serviceWorker.controller !== null",
                     timeout=30, what="the service worker to take the page")
    stop_server(server)
    session.refresh()
    session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60,
                     what="the page without a server")
    check(game.state()["scene"] == "ChairLevel2", "with the server stopped, a reload starts the game from "
                                                  "the offline copy")

    # A corrupt stored value: kept aside under its own key, a warning, and the game starts afresh.
    session.script("window.localStorage.setItem('velmora.settings', '{\"NumLevel\": tru')")
    session.refresh()
    session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60,
                     what="the page with corrupt settings")
    state = game.state()
    aside = session.script("return window.localStorage.getItem('velmora.settings.corrupt')")
    check(state["scene"] == "ChairLevel1" and state["settings"].get("NumLevel") == 1 and
          aside == '{"NumLevel": tru', "corrupt stored settings are kept aside and the game starts from level 1")



def two_tabs_share_the_store(session, game):
    """Two tabs of the game on one local storage: what one stores reaches the other at once (the
    storage event), and a save in the other never sets it back; a stored value that is not
    settings is kept aside and the game stores afresh."""
    def stored():
        text = session.script("return window.localStorage.getItem('velmora.settings')")
        try:
            value = json.loads(text) if text else {}
        except ValueError:
            return {}
        return value if isinstance(value, dict) else {}

    session.script("window.localStorage.clear()")
    game.open("")
    session.wait_for("return window.velmora.state().settings.NumLevel === 1", timeout=20,
                     what="the first tab to store level 1")
    first = session.call("GET", "/window")
    second = session.call("POST", "/window/new", {"type": "tab"})["handle"]
    session.call("POST", "/window", {"handle": second})
    game.open("")
    check(game.state()["settings"].get("NumLevel") == 1, "a second tab opens at level 1")

    # The first tab's store wins a level and writes it (as its save would).
    session.call("POST", "/window", {"handle": first})
    won = dict(stored(), NumLevel=2, NumScene=2)
    session.script("window.localStorage.setItem('velmora.settings', arguments[0])", json.dumps(won))
    session.call("POST", "/window", {"handle": second})
    session.wait_for("return window.velmora.state().settings.NumLevel === 2", timeout=10,
                     what="the second tab to take the first tab's level")
    check(True, "the second tab sees the level the first stored, without a reload")

    # The second tab changes another setting: its save keeps the first tab's level.
    sound = game.state()["settings"].get("Sound", 1)
    game.tap("Canvas/SoundLayer/SoundToggle")
    session.wait_for(f"return (window.velmora.state().settings.Sound ?? 1) !== {sound}", timeout=10,
                     what="the sound setting to change")
    after = stored()
    check(after.get("NumLevel") == 2 and after.get("Sound", 1) != sound,
          f"the second tab's save keeps the first tab's level 2 ({after})")
    session.refresh()
    session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60, what="the reload")
    check(game.state()["settings"].get("NumLevel") == 2, "after a reload the second tab is at level 2")

    # Values that are no settings object: kept aside, and the game stores afresh at once.
    for value in ("null", "[]", "hello"):
        session.script("window.localStorage.setItem('velmora.settings', arguments[0])", value)
        session.refresh()
        session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60,
                         what=f"the page with {value} stored")
        aside = session.script("return window.localStorage.getItem('velmora.settings.corrupt')")
        check(aside == value and stored().get("NumLevel") == 1,
              f"a stored {value} is kept aside and the game stores level 1 again")

    # A full quota: the save is refused and said once, however often the game saves; it plays on
    # with the setting in memory.
    session.browser_log()  # what was said so far
    session.script("""
        window.localStorage.removeItem('velmora.settings');
        for (const size of [1 << 20, 1 << 14, 1 << 8, 1]) {
            try { for (let i = 0; ; ++i) window.localStorage.setItem('filler' + size + '-' + i, 'x'.repeat(size)); }
            catch (e) {}
        }""")
    sound = game.state()["settings"].get("Sound", 1)
    for _ in range(3):
        game.tap("Canvas/SoundLayer/SoundToggle")
    refused = [e for e in session.browser_log() if "refused to store the settings" in e.get("message", "")]
    state = game.state()["settings"]
    session.script("Object.keys(window.localStorage).filter(k => k.startsWith('filler'))"
                   ".forEach(k => window.localStorage.removeItem(k))")
    check(len(refused) == 1 and state.get("Sound", 1) != sound,
          f"a full quota is said once over three saves ({len(refused)} times) and the game keeps the "
          f"setting in memory")
    session.call("DELETE", "/window")
    session.call("POST", "/window", {"handle": first})


if __name__ == "__main__":
    sys.exit(main())

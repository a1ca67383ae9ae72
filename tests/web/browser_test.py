#!/usr/bin/env python3
"""The web build in a real browser: copies the published site (build/web-site) to a folder of
its own, serves it, opens it in headless Chromium (over WebDriver, on an emulated phone with
touch), and checks that

  - the page picks the fast flavour (WebAssembly exceptions and SIMD) and reaches its first
    interactive frame; the first visit downloads each file once, the offline copy included;
  - the shop looks like the desktop's golden picture of it (within a tolerance), and its marks
    (the checklist's ticks and circles) match the desktop's closely;
  - the first chair level can be played to a win by touch, following the same scenario script the
    headless tests play (tests/e2e/scripts/chair_level1_win.script), with the analytics lines for
    the level's start and completion read back from the page; on the way, spraying is timed at
    1x, 4x and 6x CPU throttling and every screen's tap targets are measured on a 360 x 640 and a
    390 x 844 phone;
  - the run, recorded in the page, replays on the desktop game (--velmora) to the same analytics;
  - after the next-level button and a reload, the stored level counter is kept;
  - a build published on the same address is what the next load runs, and an open page says
    "A new version is ready" and reloads into it at a tap;
  - the service worker's copy starts the game with the server stopped;
  - corrupt stored settings are kept aside and the game starts;
  - two tabs share the stored settings: one's save never sets the other's progress back;
  - a failed download names the file and offers "Try again", which then starts the game;
  - a browser without SIMD or WebAssembly exceptions gets the other flavour, which plays;
  - a browser without WebGL 2 gets a plain message.

Prints one line per check and a `figures` line; exits 1 on the first failure.
Usage: tests/web/browser_test.py [--build build/web] [--site build/web-site] [--velmora GAME]
       [--keep-pictures DIR]
"""

import argparse
import json
import os
import re
import shutil
import statistics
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

    def play_script(self, path, stop_after=None, before=None):
        """Plays a scenario script by touch. Returns the frame rates measured during drags. before
        (verb, target) is called ahead of each tap and drag."""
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
                if before:
                    before(verb, " ".join(rest))
                self.tap(" ".join(rest))
            elif verb == "drag":
                target, dx, dy, frames = " ".join(rest[:-3]), float(rest[-3]), float(rest[-2]), int(rest[-1])
                if before:
                    before(verb, target)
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


def start_server(site, port, access_log=None):
    command = [sys.executable, str(ROOT / "app" / "web" / "serve.py"), str(site), "--port", str(port)]
    if access_log:
        command += ["--access-log", str(access_log)]
    server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    line = server.stdout.readline().decode(errors="replace")  # "served on ..."
    if "served on" not in line:
        raise Failure("the dev server did not start: " + line.strip())
    return server


def stop_server(server):
    if server.poll() is None:
        server.terminate()
        server.wait(10)


def publish(build, out, stamp):
    """Publishes the build trees' flavours into out, as scripts/web.sh does (for a second build)."""
    build = Path(build)
    fast = build.parent / (build.name + "-fast")
    result = subprocess.run([sys.executable, str(ROOT / "app" / "web" / "publish_site.py"), "--compat", str(build),
                             "--fast", str(fast), "--out", str(out), "--stamp", stamp],
                            capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        raise Failure("publishing a second build failed: " + result.stderr.strip()[-400:])
    return json.loads((Path(out) / "version.json").read_text())["build"]


def replace_site(served, published):
    """Puts a newly published site in place of the served one, as a deploy to a static host does."""
    for path in Path(served).iterdir():
        shutil.rmtree(path) if path.is_dir() else path.unlink()
    for path in Path(published).iterdir():
        (shutil.copytree if path.is_dir() else shutil.copyfile)(path, Path(served) / path.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=str(ROOT / "build" / "web"),
                        help="the build tree of the compatible flavour (the fast one is beside it, -fast)")
    parser.add_argument("--site", default=None, help="the published site (default: the build tree's name + -site)")
    parser.add_argument("--keep-pictures", default=None, help="write the browser's pictures into this folder")
    parser.add_argument("--velmora", default=None,
                        help="the desktop game: replays the browser's recording headless and compares")
    args = parser.parse_args()
    site = Path(args.site or (str(Path(args.build)) + "-site"))
    if not (site / "index.html").is_file():
        print(f"FAIL no published site in {site} (./scripts/web.sh --build-only makes it)", flush=True)
        return 1

    pictures = Path(args.keep_pictures or tempfile.mkdtemp(prefix="velmora-web-"))
    pictures.mkdir(parents=True, exist_ok=True)
    work = Path(tempfile.mkdtemp(prefix="velmora-web-site-"))
    served = work / "site"
    shutil.copytree(site, served)
    access_log = work / "access.jsonl"
    port = free_port()
    base = f"http://127.0.0.1:{port}/"
    figures = {}
    started = time.time()
    server = None
    try:
        check(not any(served.glob("CMake*")) and not any(served.rglob("*.a")) and not (served / "system-headers").exists(),
              f"the site folder holds no build files ({sum(1 for p in served.rglob('*') if p.is_file())} files)")
        server = start_server(served, port, access_log)
        context = dict(base=base, served=served, work=work, build=args.build, port=port, access_log=access_log)
        with Session(**PHONE) as session:
            try:
                context["server"] = server
                run(Game(session, base), session, figures, pictures, context, args.velmora)
                server = context["server"]
            except (Failure, WebDriverError) as error:
                print("FAIL " + str(error), flush=True)
                for entry in session.browser_log()[-25:]:
                    print("     console: " + entry.get("message", "")[:300])
                session_picture = pictures / "failure.png"
                session_picture.write_bytes(session.screenshot_png())
                print(f"     the page as it was: {session_picture}")
                return 1
        stop_server(server)
        server = start_server(served, port)
        with Session(**PHONE) as session:
            try:
                failed_download_and_fallback(Game(session, base), session, served)
            except (Failure, WebDriverError) as error:
                print("FAIL " + str(error), flush=True)
                for entry in session.browser_log()[-25:]:
                    print("     console: " + entry.get("message", "")[:300])
                return 1

        with Session(**PHONE) as session:
            two_tabs_share_the_store(session, Game(session, base))

        # A browser without WebGL 2 gets a plain message, not a blank page.
        with Session(**PHONE, extra_args=["--disable-webgl2"]) as session:
            session.navigate(base)
            text = session.wait_for("const m = document.getElementById('message').textContent;"
                                    "return m.includes('WebGL') ? m : null", timeout=20, what="the message")
            check("needs WebGL 2" in text, "without WebGL 2 the page says so")
    except (Failure, WebDriverError) as error:
        print("FAIL " + str(error), flush=True)
        return 1
    finally:
        if server:
            stop_server(server)
        shutil.rmtree(work, ignore_errors=True)
    figures["browser_test_s"] = round(time.time() - started, 1)
    print("figures " + json.dumps(figures), flush=True)
    return 0


def read_access_log(path, since=0):
    lines = Path(path).read_text().splitlines()[since:] if Path(path).exists() else []
    return [json.loads(line) for line in lines if line.strip()]


def first_visit(game, session, figures, context, query):
    """Opens the page on a fresh browser and waits for the offline copy; what the server sent for all
    of it is the first visit's download, and no file may come twice."""
    game.open(query)
    figures["navigation_to_interactive_ms"] = round(session.script("return window.velmora.interactiveMs"))
    check(session.script("return window.velmora.flavour") == "fast",
          "the browser has SIMD and WebAssembly exceptions: the page runs the fast flavour")
    session.wait_for("return window.velmora.offline !== null", timeout=30, what="the offline copy")
    check(session.script("return window.velmora.offline") is True and
          session.script("return navigator.serviceWorker.controller !== null"),
          "the offline copy is kept and the service worker runs the page")
    time.sleep(0.5)  # the browser's own requests (the manifest, the icon) settle
    answers = read_access_log(context["access_log"])
    sent = [a for a in answers if a["status"] == 200]
    figures["first_visit_download_gzip_bytes"] = sum(a["bytes"] for a in sent)
    figures["first_visit_requests"] = len(answers)
    paths = [a["path"].split("?", 1)[0] for a in sent]
    paths = ["/" if p in ("/", "/index.html") else p for p in paths]
    twice = sorted({p for p in paths if paths.count(p) > 1})
    check(not twice, f"the first visit downloads each file once ({len(sent)} files, "
                     f"{figures['first_visit_download_gzip_bytes']} bytes{'; twice: ' + ', '.join(twice) if twice else ''})")
    return len(answers)


def compare_marks(shot, golden, top, bottom):
    """The share of differing pixels in the rows [top, bottom) of two pictures: the shop's
    checklist, where a missing glyph shows as "?"."""
    def rows(picture):
        w, h, c, r = picture
        return (w, bottom - top, c, r[top:bottom])
    return compare_pictures(rows(shot), rows(golden))


SIZES = [(360, 640), (390, 844)]


def measure_targets(game, session, measured, screen):
    """Every tap target of the screen shown now, at each phone size: the smallest side and the
    widest bar beside the picture, in CSS pixels."""
    for width, height in SIZES:
        session.cdp("Emulation.setDeviceMetricsOverride",
                    {"width": width, "height": height, "deviceScaleFactor": 2, "mobile": True})
        session.wait_for(f"const r = document.getElementById('canvas').getBoundingClientRect();"
                         f"return Math.round(r.width) === {width} && Math.round(r.height) === {height}",
                         timeout=10, what=f"the canvas at {width} x {height}")
        game.wait_frames(3)
        answer = session.script("return window.velmora.tapTargets()")
        view = session.script("const r = document.getElementById('canvas').getBoundingClientRect();"
                              "return {x: r.left, y: r.top, width: innerWidth, height: innerHeight};")
        picture = answer["picture"]
        left, top = view["x"] + picture["x"], view["y"] + picture["y"]
        bars = [left, top, view["width"] - left - picture["width"], view["height"] - top - picture["height"]]
        measured["bars"].append(max(0.0, max(bars)))
        for target in answer["targets"]:
            side = min(target["width"], target["height"])
            key = (screen, width, height, target["path"])
            measured["targets"][key] = side
    session.cdp("Emulation.setDeviceMetricsOverride",
                {"width": PHONE["width"], "height": PHONE["height"], "deviceScaleFactor": PHONE["pixel_ratio"],
                 "mobile": True})
    session.wait_for(f"return Math.round(document.getElementById('canvas').getBoundingClientRect().width) === "
                     f"{PHONE['width']}", timeout=10, what="the phone's own size again")
    game.wait_frames(3)


def spray_at_rates(game, session, target, figures):
    """Sprays back and forth at 1x, 4x and 6x CPU throttling (mid- and low-end phones) and takes the
    main thread's median time per frame and the game's step."""
    for rate in (1, 4, 6):
        session.cdp("Emulation.setCPUThrottlingRate", {"rate": rate})
        try:
            session.script("window.velmora.frameMs = []")
            result = game.drag(target, 300 if rate != 4 else -300, -20, 40)
            frames = session.script("return window.velmora.frameMs")
        finally:
            session.cdp("Emulation.setCPUThrottlingRate", {"rate": 1})
        if len(frames) < 5:
            raise Failure(f"only {len(frames)} frames were drawn while spraying at {rate}x")
        figures[f"main_thread_ms_{rate}x"] = round(statistics.median(frames), 3)
        figures[f"step_ms_{rate}x"] = round(result["step_ms"], 3)
        figures[f"draw_ms_{rate}x"] = round(result["draw_ms"], 3)
        if rate == 1:
            figures["fps_while_spraying"] = round(result["fps"], 1)


def two_builds(game, session, figures, context):
    """Publishes a second and a third build on the same address: the next load runs the second;
    an open page tells of the third and reloads into it at a tap."""
    served, work, build = context["served"], context["work"], context["build"]
    first = session.script("return window.velmora.build")
    second = publish(build, work / "second", "second")
    replace_site(served, work / "second")
    session.refresh()
    session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60, what="the second build")
    check(session.script("return window.velmora.build") == second != first,
          f"a build published on the same address is what the next load runs ({first} -> {second})")
    try:
        session.wait_for("return window.velmora.offline !== null", timeout=30, what="the second build's offline copy")
    except WebDriverError:
        print(session.script("return [window.velmora.offlineStep, window.velmora.offline, window.velmora.interactiveMs, location.href]"))
        raise
    third = publish(build, work / "third", "third")
    replace_site(served, work / "third")
    check(session.script("return window.velmora.build") == second, "the open page still runs the second build")
    session.wait_for("return window.velmora.checkForUpdate().then(() => true)", timeout=10, what="the update check")
    text = session.wait_for("const b = document.getElementById('update');"
                            "return getComputedStyle(b).display !== 'none' ? b.textContent : null",
                            timeout=10, what="the new version's notice")
    check("A new version is ready" in text, f"the open page says: \"{text}\"")
    rect = session.script("const r = document.getElementById('update').getBoundingClientRect();"
                          "return {x: r.left + r.width / 2, y: r.top + r.height / 2};")
    session.actions("touch", [
        {"type": "pointerMove", "duration": 0, "x": round(rect["x"]), "y": round(rect["y"]), "origin": "viewport"},
        {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 40}, {"type": "pointerUp", "button": 0}])
    session.wait_for(f"return window.velmora && window.velmora.build === '{third}' && window.velmora.interactiveMs",
                     timeout=60, what="the third build after the tap")
    check(True, "a tap on the notice reloads into the new build")
    session.wait_for("return window.velmora.offline !== null", timeout=30, what="the third build's offline copy")
    return third


def failed_download_and_fallback(game, session, served):
    data = next(served.glob("velmora-*.data"))
    hidden = data.with_name("hidden.bin")
    data.rename(hidden)
    try:
        game.s.navigate(game.base)
        text = session.wait_for("const o = document.getElementById('overlay');"
                                "return o.classList.contains('failed') ? document.getElementById('message').textContent : null",
                                timeout=30, what="the failed download's message")
        shown = session.script("return getComputedStyle(document.getElementById('retry')).display !== 'none'")
        check(data.name in text and "404" in text and shown,
              f"a failed download names the file and offers \"Try again\": \"{text}\"")
    finally:
        hidden.rename(data)
    rect = session.script("const r = document.getElementById('retry').getBoundingClientRect();"
                          "return {x: r.left + r.width / 2, y: r.top + r.height / 2};")
    session.actions("touch", [
        {"type": "pointerMove", "duration": 0, "x": round(rect["x"]), "y": round(rect["y"]), "origin": "viewport"},
        {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": 40}, {"type": "pointerUp", "button": 0}])
    session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60,
                     what="the game after \"Try again\"")
    check(True, "after \"Try again\" the game starts")

    # The level framework's demo with its navigation surface: built at the start, refreshed while
    # it plays (each second), and a path found across the ground.
    game.open("?scene=FrameworkDemo")
    game.tap("Canvas/Menu/StartButton")  # the level's time runs from its start
    query = "return window.velmora.navigation([-2, 0, -2], [8, 0, 2])"
    navigation = session.wait_for(f"const n = window.velmora.navigation([-2, 0, -2], [8, 0, 2]);"
                                  f"return n.built && n.swaps >= 1 ? n : null", timeout=20,
                                  what="the demo's navigation mesh to be built and refreshed")
    navigation = session.script(query)
    check(navigation["surfaces"] >= 1 and len(navigation["path"]) >= 2,
          f"the framework demo builds and refreshes its navigation mesh in the page ({navigation['swaps']} "
          f"refreshes) and finds a path of {len(navigation['path'])} corners")

    # A browser that validates neither SIMD nor WebAssembly exceptions (Safari before 16.4) runs
    # the compatible flavour; its first level starts and takes a tap.
    session.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": "WebAssembly.validate = () => false;"})
    game.open("?seed=2")
    check(session.script("return window.velmora.flavour") == "compat",
          "without SIMD or WebAssembly exceptions the page runs the compatible flavour")
    game.tap("Canvas/Menu/StartButton")
    session.wait_for("return window.velmora.state().frame > 10", timeout=20, what="frames of the compatible flavour")
    check(True, "the compatible flavour plays")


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


def run(game, session, figures, pictures, context, velmora):
    # The shop, as the golden test sees it: its seed, the first chair level, its script to the shop.
    seed, steps = golden_shop_setup()
    first_visit(game, session, figures, context, f"?seed={seed}&scene=ChairLevel1")
    state = game.state()
    check(state["scene"] == "ChairLevel1" and state["width"] == 540 and state["height"] == 960,
          f"the page draws the first chair level at {state['width']} x {state['height']}")
    for line in steps:
        verb, *rest = line.split()
        game.wait_frames(int(rest[0])) if verb == "frames" else game.tap(" ".join(rest))
    shot = session.screenshot_png()
    (pictures / "shop.png").write_bytes(shot)
    golden = read_png((ROOT / "tests" / "e2e" / "golden" / "shop.png").read_bytes())
    actual = read_png(shot)
    share = compare_pictures(actual, golden)
    figures["shop_pixels_differing_from_golden"] = round(share, 4)
    check(share <= 0.03, f"the shop matches the desktop's golden picture ({share:.2%} of pixels differ, "
                         f"at most 3 % may; browser picture in {pictures / 'shop.png'})")
    # The checklist's marks: a glyph missing from the page's font would draw as "?" there.
    point = game.page_point("GUI/Screens/ShopScreen/Goal/Checklist")
    scale = PHONE["pixel_ratio"]
    middle = round(point[1] * scale)
    marks = compare_marks(actual, golden, max(0, middle - 30), min(actual[1], middle + 30))
    figures["shop_marks_pixels_differing"] = round(marks, 4)
    check(marks <= 0.005, f"the shop's checklist marks are drawn as on the desktop ({marks:.2%} of its pixels "
                          f"differ, at most 0.5 % may)")

    # A whole level by touch, from a first visit: the boot scene stores the counters.
    session.script("window.localStorage.clear()")
    # The script says in its first comment which seed it is written for ("seed 2: ...").
    win_script = ROOT / "tests" / "e2e" / "scripts" / "chair_level1_win.script"
    win_seed = re.search(r"seed (\d+)", win_script.read_text().split("\n", 1)[0])
    if not win_seed:
        raise Failure(f"{win_script.name} does not name its seed in its first line")
    figures["second_visit_to_interactive_s"] = round(game.open(f"?seed={win_seed.group(1)}&record=1"), 3)
    check(game.state()["scene"] == "ChairLevel1", "a first visit boots into the first chair level")
    measured = {"targets": {}, "bars": []}
    sprayed = []

    def before(verb, target):
        screen = "/".join(target.split("/")[:3]) if "/" in target else None
        if verb == "tap" and screen and screen not in measured.setdefault("screens", []):
            measured["screens"].append(screen)
            measure_targets(game, session, measured, screen)
        if verb == "drag" and not sprayed:
            sprayed.append(target)
            spray_at_rates(game, session, target, figures)

    game.play_script(win_script, before=before)
    session.wait_for("return (window.velmoraAnalytics || []).some(l => JSON.parse(l).status === 'complete')",
                     timeout=30, what="the level's completion")
    events = game.analytics()
    check([e["status"] for e in events] == ["start", "complete"] and all(e["name"] == "1" for e in events),
          "analytics read back from the page: start and complete of level \"1\"")
    before("tap", "Canvas/Win/NextButton")
    game.tap("Canvas/Win/NextButton")
    session.wait_for("return window.velmora.state().settings.NumLevel === 2", timeout=20,
                     what="the next level to be stored")
    (pictures / "win.png").write_bytes(session.screenshot_png())
    recording = session.script("return window.velmora.recording()")
    (pictures / "browser-run.jsonl").write_text(recording)
    figures["recording_bytes"] = len(recording.encode())
    if velmora:
        replay_on_desktop(velmora, pictures / "browser-run.jsonl", events)

    targets = measured["targets"]
    if targets:
        smallest = min(targets, key=targets.get)
        figures["min_touch_target_css_px"] = round(targets[smallest], 1)
        figures["min_touch_target"] = f"{smallest[3]} at {smallest[1]} x {smallest[2]}"
    figures["touch_targets_measured"] = len(targets)
    figures["max_letterbox_css_px"] = round(max(measured["bars"]), 1) if measured["bars"] else None
    check(len(measured.get("screens", [])) >= 4 and targets,
          f"tap targets measured on {len(measured.get('screens', []))} screens at 360 x 640 and 390 x 844 "
          f"({len(targets)} in all)")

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

    # New builds on the same address, then the last one without a network.
    third = two_builds(game, session, figures, context)
    stop_server(context["server"])
    session.refresh()
    session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60,
                     what="the page without a server")
    check(game.state()["scene"] == "ChairLevel2" and session.script("return window.velmora.build") == third,
          "with the server stopped, a reload starts the newest build from the offline copy")

    # A corrupt stored value: kept aside under its own key, a warning, and the game starts afresh.
    session.script("window.localStorage.setItem('velmora.settings', '{\"NumLevel\": tru')")
    session.refresh()
    session.wait_for("return window.velmora && window.velmora.interactiveMs", timeout=60,
                     what="the page with corrupt settings")
    state = game.state()
    aside = session.script("return window.localStorage.getItem('velmora.settings.corrupt')")
    check(state["scene"] == "ChairLevel1" and state["settings"].get("NumLevel") == 1 and
          aside == '{"NumLevel": tru', "corrupt stored settings are kept aside and the game starts from level 1")
    context["server"] = start_server(context["served"], context["port"])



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

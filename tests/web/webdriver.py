"""A small W3C WebDriver client over plain HTTP (urllib), enough to drive headless Chromium through
chromedriver: sessions, navigation, scripts, pointer actions (touch and mouse) and screenshots."""

import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def find_browser():
    """Chromium from the setting VELMORA_CHROMIUM, or on PATH; chromedriver likewise."""
    browser = os.environ.get("VELMORA_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    driver = os.environ.get("VELMORA_CHROMEDRIVER") or shutil.which("chromedriver")
    return browser, driver


class WebDriverError(RuntimeError):
    pass


class Session:
    def __init__(self, width=360, height=640, pixel_ratio=1.5, mobile=True, extra_args=()):
        self.browser, driver = find_browser()
        if not self.browser or not driver:
            raise WebDriverError("no chromium or chromedriver found (set VELMORA_CHROMIUM / VELMORA_CHROMEDRIVER)")
        self.port = free_port()
        self.profile = tempfile.mkdtemp(prefix="velmora-chromium-")
        self.driver = subprocess.Popen([driver, f"--port={self.port}"], stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        self._wait_for_driver()
        args = [
            "--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--ignore-gpu-blocklist",
            "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
            f"--user-data-dir={self.profile}",
        ] + list(extra_args)
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium does not start as root without it
        options = {"binary": self.browser, "args": args}
        if mobile:
            # A phone's screen, with touch: what a player on a phone gets.
            options["mobileEmulation"] = {
                "deviceMetrics": {"width": width, "height": height, "pixelRatio": pixel_ratio, "touch": True},
                "userAgent": "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
                             "Chrome/156.0 Mobile Safari/537.36",
            }
        else:
            args.append(f"--window-size={width},{height}")
        caps = {"capabilities": {"alwaysMatch": {"browserName": "chrome", "goog:chromeOptions": options,
                                                 "goog:loggingPrefs": {"browser": "ALL"}}}}
        self.id = self._call("POST", "/session", caps)["sessionId"]

    def _wait_for_driver(self):
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                urllib.request.urlopen(self.base + "/status", timeout=2).read()
                return
            except (urllib.error.URLError, ConnectionError, OSError):
                time.sleep(0.1)
        raise WebDriverError("chromedriver did not start")

    def _call(self, method, path, body=None, timeout=60):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                return json.loads(response.read() or b"{}").get("value")
        except urllib.error.HTTPError as error:
            detail = error.read().decode(errors="replace")
            raise WebDriverError(f"{method} {path}: {error.code} {detail[:600]}") from None

    def call(self, method, path, body=None, timeout=60):
        return self._call(method, f"/session/{self.id}{path}", body, timeout)

    def navigate(self, url):
        self.call("POST", "/url", {"url": url})

    def refresh(self):
        self.call("POST", "/refresh", {})

    def script(self, source, *args):
        return self.call("POST", "/execute/sync", {"script": source, "args": list(args)})

    def wait_for(self, source, timeout=30.0, interval=0.05, what="a condition"):
        """Runs the script until it returns something truthy; returns that."""
        deadline = time.time() + timeout
        while True:
            value = self.script(source)
            if value:
                return value
            if time.time() > deadline:
                raise WebDriverError(f"timed out after {timeout} s waiting for {what}")
            time.sleep(interval)

    def actions(self, pointer_type, steps, pointer_id="finger1"):
        """One pointer's action sequence (W3C pointer actions); the pointer is released at the end
        of the call, as chromedriver keeps no state between calls we rely on."""
        self.call("POST", "/actions", {"actions": [{
            "type": "pointer", "id": pointer_id, "parameters": {"pointerType": pointer_type},
            "actions": steps}]})
        self.call("DELETE", "/actions")

    def cdp(self, command, params=None):
        """A command of the browser's DevTools protocol (CPU throttling, device metrics)."""
        return self.call("POST", "/goog/cdp/execute", {"cmd": command, "params": params or {}})

    def screenshot_png(self):
        return base64.b64decode(self.call("GET", "/screenshot"))

    def browser_log(self):
        try:
            return self._call("POST", f"/session/{self.id}/se/log", {"type": "browser"}) or []
        except WebDriverError:
            return []

    def close(self):
        try:
            self._call("DELETE", f"/session/{self.id}", timeout=20)
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

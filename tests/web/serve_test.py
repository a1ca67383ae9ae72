#!/usr/bin/env python3
"""The dev server (app/web/serve.py) against what a client or a planted file can do: links out of
the site, bad paths, idle and crowding clients, types and caching, where it listens. Standard
library only; every server here listens on 127.0.0.1 and stops at the end of its test."""

import gzip
import http.client
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "app" / "web"))
import serve  # noqa: E402

WASM = "velmora-fast-0123456789ab.wasm"


class ServedSite(unittest.TestCase):
    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp(prefix="velmora-serve-"))
        self.site = self.tmp / "site"
        (self.site / "icons").mkdir(parents=True)
        (self.site / "index.html").write_text("<!doctype html><title>Velmora</title>")
        (self.site / "index.html.gz").write_bytes(gzip.compress(b"<!doctype html><title>Velmora</title>"))
        (self.site / WASM).write_bytes(b"\0asm\1\0\0\0")
        (self.site / "version.json").write_text('{"build": "1"}')
        (self.site / "help").mkdir()
        (self.site / "help" / "index.html").write_text("<!doctype html><title>Help</title>")
        (self.site / ".env").write_text("secret")
        (self.tmp / "outside.txt").write_text("not part of the site")
        # Links planted in the site: out of it (a folder and a file), and one within it.
        os.symlink("/etc", self.site / "etc")
        os.symlink(self.tmp / "outside.txt", self.site / "outside.txt")
        os.symlink(self.site / "version.json", self.site / "icons" / "same.json")
        self.server = None

    def tearDown(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
        subprocess.run(["rm", "-rf", str(self.tmp)], check=False)

    def start(self, timeout=5, max_clients=64):
        serve.Handler.timeout = timeout
        serve.Server.max_clients = max_clients
        self.server = serve.Server(("127.0.0.1", 0), str(self.site))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.port = self.server.server_address[1]

    def get(self, path, headers=None):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        connection.request("GET", path, headers=headers or {})
        response = connection.getresponse()
        body = response.read()
        connection.close()
        return response, body

    def raw(self, request_line):
        """The status of a request sent as raw bytes (clients would clean the path up first)."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=10) as client:
            client.sendall(request_line + b"\r\nHost: x\r\n\r\n")
            answer = client.recv(4096)
        return int(answer.split(b" ", 2)[1]) if answer.startswith(b"HTTP/") else None

    def test_types_compression_and_caching(self):
        self.start()
        cases = [  # path, accepts gzip, status, type, encoding, cache
            ("/", True, 200, "text/html; charset=utf-8", "gzip", "no-cache"),
            ("/index.html", False, 200, "text/html; charset=utf-8", None, "no-cache"),
            ("/" + WASM, True, 200, "application/wasm", None, "public, max-age=31536000, immutable"),
            ("/version.json", True, 200, "application/json", None, "no-cache"),
            ("/icons/same.json", False, 200, "application/json", None, "no-cache"),
        ]
        for path, gz, status, kind, encoding, cache in cases:
            with self.subTest(path=path):
                response, _ = self.get(path, {"Accept-Encoding": "gzip"} if gz else {})
                self.assertEqual(response.status, status)
                self.assertEqual(response.getheader("Content-Type"), kind)
                self.assertEqual(response.getheader("Content-Encoding"), encoding)
                self.assertEqual(response.getheader("Cache-Control"), cache)
        response, _ = self.get("/version.json")
        again, body = self.get("/version.json", {"If-None-Match": response.getheader("ETag")})
        self.assertEqual((again.status, body), (304, b""))
        moved, _ = self.get("/help")
        self.assertEqual((moved.status, moved.getheader("Location")), (301, "/help/"))

    def test_nothing_outside_the_site_nor_hidden_nor_a_listing(self):
        self.start()
        for path in ["/etc/passwd", "/etc/", "/outside.txt", "/.env", "/icons/", "/missing.js",
                     "/index.html.gz/x"]:
            with self.subTest(path=path):
                response, body = self.get(path)
                self.assertEqual(response.status, 404)
                self.assertNotIn(b"root:", body)

    def test_bad_paths_are_answered_with_400(self):
        self.start()
        for line in [b"GET /%00 HTTP/1.1", b"GET /index.html%00.png HTTP/1.1", b"GET /../etc/passwd HTTP/1.1",
                     b"GET /icons/../../outside.txt HTTP/1.1", b"GET /..%2f..%2fetc/passwd HTTP/1.1",
                     b"GET /%2e%2e/outside.txt HTTP/1.1", b"GET /%ff%fe HTTP/1.1", b"GET /a\\b HTTP/1.1"]:
            with self.subTest(line=line):
                self.assertEqual(self.raw(line), 400)
        # The server is still there.
        self.assertEqual(self.get("/")[0].status, 200)

    def test_idle_clients_are_dropped_and_cannot_crowd_others_out(self):
        self.start(timeout=1, max_clients=8)
        idle = [socket.create_connection(("127.0.0.1", self.port), timeout=10) for _ in range(40)]
        try:
            started = time.time()
            response, _ = self.get("/version.json")
            self.assertEqual(response.status, 200)
            # Forty silent clients in slots of eight, a second each: served within a few seconds.
            self.assertLess(time.time() - started, 8.0)
            self.assertLessEqual(threading.active_count(), 8 + 4)
            idle[0].settimeout(5)
            self.assertEqual(idle[0].recv(1), b"", "an idle client is closed after the timeout")
        finally:
            for client in idle:
                client.close()

    def test_a_burst_of_clients_is_served_without_waiting_on_the_backlog(self):
        self.start()
        self.assertGreaterEqual(self.server.request_queue_size, 128)
        results = []

        def fetch():
            try:
                results.append(self.get("/version.json")[0].status)
            except OSError as error:
                results.append(str(error))

        threads = [threading.Thread(target=fetch) for _ in range(200)]
        started = time.time()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join(30)
        self.assertEqual(results.count(200), 200, results[:5])
        self.assertLess(time.time() - started, 10.0)


class CommandLine(unittest.TestCase):
    def run_serve(self, folder, *args):
        return subprocess.Popen([sys.executable, str(ROOT / "app" / "web" / "serve.py"), str(folder), "--port", "0",
                                 *args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def test_listens_on_the_loopback_unless_told_otherwise(self):
        with tempfile.TemporaryDirectory() as site:
            Path(site, "index.html").write_text("<!doctype html>")
            process = self.run_serve(site)
            try:
                line = process.stdout.readline()
                self.assertRegex(line, r"served on http://127\.0\.0\.1:\d+/")
            finally:
                process.terminate()
                process.wait(10)

    def test_refuses_a_build_tree_or_a_folder_without_a_page(self):
        with tempfile.TemporaryDirectory() as build:
            process = self.run_serve(build)
            self.assertNotEqual(process.wait(10), 0)
            self.assertIn("no site", process.stdout.read())
            Path(build, "index.html").write_text("<!doctype html>")
            Path(build, "CMakeCache.txt").write_text("")
            process = self.run_serve(build)
            self.assertNotEqual(process.wait(10), 0)
            self.assertIn("build tree", process.stdout.read())


if __name__ == "__main__":
    unittest.main(verbosity=2)

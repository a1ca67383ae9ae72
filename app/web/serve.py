#!/usr/bin/env python3
"""Serves the published site folder (build/web-site, see scripts/web.sh) as a static host would:
each file's gzip -9 copy where the browser takes gzip, the types browsers insist on
(application/wasm), revalidation by ETag, the game's content-named files kept for good and the
rest revalidated at each load. Only files inside the folder are served: a link that leads out of
it, a folder, a hidden file or a path with NUL or ".." is refused. Idle clients are dropped after a
few seconds and at most a bounded number are served at once (the others wait in a long listen
queue), so no client can tie the server up. Listens on 127.0.0.1 unless told otherwise.
Standard library only."""

import argparse
import hashlib
import http.server
import json
import os
import re
import socketserver
import sys
import threading
import time
from email.utils import formatdate
from urllib.parse import unquote, urlsplit

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".json": "application/json",
    ".zip": "application/zip",
}
CONTENT_NAMED = re.compile(r"-[0-9a-f]{12}\.(js|wasm|data)$")


class BadPath(Exception):
    pass


def resolve(root, raw_path):
    """The real file (inside root) that a request path names; BadPath for a malformed path, None
    for one that names nothing servable."""
    path = urlsplit(raw_path).path
    if "\x00" in raw_path or "%00" in path.lower():
        raise BadPath("a NUL in the path")
    try:
        path = unquote(path, errors="strict")
    except UnicodeDecodeError:
        raise BadPath("the path is not UTF-8")
    if not path.startswith("/") or "\x00" in path or "\\" in path:
        raise BadPath("a malformed path")
    parts = path.split("/")[1:]
    if any(part == ".." for part in parts):
        raise BadPath("\"..\" in the path")
    if any(part.startswith(".") for part in parts if part):
        return None  # hidden files (.git, .env) are never part of the site
    if path.endswith("/"):
        parts = parts[:-1] + ["index.html"]
    candidate = os.path.join(root, *[part for part in parts if part])
    real = os.path.realpath(candidate)
    # Every link is followed to its end: what it leads to must still be inside the folder.
    if os.path.commonpath([real, root]) != root or not os.path.isfile(real):
        return None
    return real


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "VelmoraServe"
    protocol_version = "HTTP/1.1"
    # Seconds a client may stay silent (before and between requests) before it is dropped.
    timeout = 5

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)

    def log_sent(self, status, size):
        if self.server.access_log:
            with self.server.log_lock:
                self.server.access_log.write(json.dumps({"path": self.path, "status": status, "bytes": size}) + "\n")
                self.server.access_log.flush()

    def refuse(self, status, text):
        body = (text + "\n").encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self.log_sent(status, len(body))

    def do_GET(self):
        self.serve(with_body=True)

    def do_HEAD(self):
        self.serve(with_body=False)

    def serve(self, with_body):
        try:
            path = resolve(self.server.root, self.path)
        except BadPath as error:
            self.refuse(400, "Bad request: " + str(error) + ".")
            return
        if path is None:
            # A folder's address without its slash goes to the folder's page, as hosts do.
            try:
                folder = resolve(self.server.root, urlsplit(self.path).path + "/")
            except BadPath:
                folder = None
            if folder and not urlsplit(self.path).path.endswith("/"):
                self.send_response(301)
                self.send_header("Location", urlsplit(self.path).path + "/")
                self.send_header("Content-Length", "0")
                self.end_headers()
                self.log_sent(301, 0)
                return
            self.refuse(404, "Not found.")
            return
        accepts_gzip = "gzip" in self.headers.get("Accept-Encoding", "")
        packed = path + ".gz"
        use_gzip = accepts_gzip and not path.endswith(".gz") and os.path.isfile(packed)
        try:
            file = open(packed if use_gzip else path, "rb")
        except OSError:
            self.refuse(404, "Not found.")
            return
        with file:
            stat = os.fstat(file.fileno())
            tag = '"%s"' % hashlib.sha1(f"{stat.st_size}-{stat.st_mtime_ns}-{use_gzip}".encode()).hexdigest()[:20]
            name = os.path.basename(path)
            if self.headers.get("If-None-Match") == tag:
                self.send_response(304)
                self.send_common_headers(name, tag, stat)
                self.end_headers()
                self.log_sent(304, 0)
                return
            self.send_response(200)
            self.send_header("Content-Type", TYPES.get(os.path.splitext(path)[1], "application/octet-stream"))
            if use_gzip:
                self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(stat.st_size))
            self.send_common_headers(name, tag, stat)
            self.end_headers()
            if with_body:
                sent = 0
                while chunk := file.read(1 << 16):
                    self.wfile.write(chunk)
                    sent += len(chunk)
                self.log_sent(200, sent)
            else:
                self.log_sent(200, 0)

    def send_common_headers(self, name, tag, stat):
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", formatdate(stat.st_mtime, usegmt=True))
        self.send_header("Vary", "Accept-Encoding")
        # A content-named file never changes; the rest is asked again (cheaply, by its tag).
        self.send_header("Cache-Control", "public, max-age=31536000, immutable" if CONTENT_NAMED.search(name)
                         else "no-cache")
        # Isolated from other origins: the page's timers are precise (the browser test reads them).
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("X-Content-Type-Options", "nosniff")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    request_queue_size = 256  # the listen backlog: a burst of clients waits, not refused
    max_clients = 64

    def __init__(self, address, root, verbose=False, access_log=None):
        self.root = os.path.realpath(root)
        self.verbose = verbose
        self.access_log = access_log
        self.log_lock = threading.Lock()
        self.slots = threading.BoundedSemaphore(self.max_clients)
        super().__init__(address, Handler)

    def process_request(self, request, client_address):
        # With every slot taken, no more connections are accepted until one frees: the rest wait
        # in the listen queue instead of each taking a thread and a file.
        self.slots.acquire()
        try:
            super().process_request(request, client_address)
        except BaseException:
            self.slots.release()
            raise

    def process_request_thread(self, request, client_address):
        try:
            super().process_request_thread(request, client_address)
        finally:
            self.slots.release()

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("folder", nargs="?", default="build/web-site", help="the published site")
    parser.add_argument("--host", default="127.0.0.1",
                        help="address to listen on; 0.0.0.0 lets a phone on the same network in")
    parser.add_argument("--port", type=int, default=8080, help="0 picks a free port")
    parser.add_argument("--verbose", action="store_true", help="log every request")
    parser.add_argument("--access-log", help="write a JSON line per answer (path, status, bytes) to this file")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"serve: no site in {args.folder}; run ./scripts/web.sh --build-only first")
    if os.path.isfile(os.path.join(args.folder, "CMakeCache.txt")):
        sys.exit(f"serve: {args.folder} is a build tree, not a published site (see ./scripts/web.sh)")
    log = open(args.access_log, "a") if args.access_log else None
    server = Server((args.host, args.port), args.folder, args.verbose, log)
    host, port = server.server_address[:2]
    shown = "127.0.0.1" if host == "0.0.0.0" else host
    print(f"Velmora is served on http://{shown}:{port}/", flush=True)
    if host == "0.0.0.0":
        print("On a phone on the same network, open http://<this machine's address>:%d/" % port, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

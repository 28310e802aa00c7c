#!/usr/bin/env python3
"""Serves the web build on a loopback port: python3 web/serve.py SITE_DIR [--port N] [--service URL]

Prints "serving http://127.0.0.1:PORT/" once it listens (port 0 picks a free one). A file with a
precompressed twin (NAME.br, NAME.gz, written by the build) is sent as that twin with its
Content-Encoding when the browser takes it. Every answer must be revalidated (no-cache), and an
unchanged file answers 304, so a rebuilt game never meets a cached older half of itself and a
revalidation costs no body. With --service, requests under /service/ are passed to the game web
service at URL, so the game reaches it from the page's own origin (no cross-origin rules
involved)."""
import argparse
import email.utils
import http.server
import os
import socketserver
import sys
import urllib.error
import urllib.parse
import urllib.request

TYPES = {".wasm": "application/wasm", ".js": "text/javascript; charset=utf-8",
         ".data": "application/octet-stream", ".html": "text/html; charset=utf-8",
         ".webmanifest": "application/manifest+json", ".png": "image/png", ".json": "application/json"}
# Preferred first.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
# The service's answers are a few bytes; anything longer is not passed on whole.
MAX_SERVICE_ANSWER = 1 << 20


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 excluded)."""
    out = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for p in params.split(";"):
            k, _, v = p.strip().partition("=")
            if k == "q":
                try:
                    q = float(v)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            out.add(name.strip().lower())
    return out


def handler_for(site, service):
    site = os.path.realpath(site)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def do_GET(self):
            self.answer(send_body=True)

        def do_HEAD(self):
            self.answer(send_body=False)

        def answer(self, send_body):
            path = urllib.parse.urlsplit(self.path).path
            if path.startswith("/service/"):
                return self.proxy(send_body)
            file = self.file_for(path)
            if not file:
                return self.plain(404, "not found", send_body)
            _, ext = os.path.splitext(file)
            chosen, coding = file, None
            codings = accepted(self.headers.get("Accept-Encoding"))
            for name, suffix in ENCODINGS:
                twin = file + suffix
                if name in codings and os.path.isfile(twin) and os.stat(twin).st_mtime_ns >= os.stat(file).st_mtime_ns:
                    chosen, coding = twin, name
                    break
            st = os.stat(chosen)
            tag = f'"{st.st_mtime_ns:x}-{st.st_size:x}{"-" + coding if coding else ""}"'
            headers = {"Content-Type": TYPES.get(ext, "application/octet-stream"), "ETag": tag,
                       "Last-Modified": email.utils.formatdate(st.st_mtime, usegmt=True),
                       "Cache-Control": "no-cache", "Vary": "Accept-Encoding"}
            if coding:
                headers["Content-Encoding"] = coding
            if tag in [t.strip() for t in (self.headers.get("If-None-Match") or "").split(",")]:
                self.send_response(304)
                for k, v in headers.items():
                    self.send_header(k, v)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return self.sent(304, 0, coding)
            try:
                with open(chosen, "rb") as f:
                    body = f.read()
            except OSError:
                return self.plain(404, "not found", send_body)
            self.send_response(200)
            for k, v in headers.items():
                self.send_header(k, v)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if send_body:
                self.wfile.write(body)
            self.sent(200, len(body) if send_body else 0, coding)

        def file_for(self, path):
            rel = urllib.parse.unquote(path).lstrip("/")
            if rel == "" or rel.endswith("/"):
                rel += "index.html"
            full = os.path.realpath(os.path.join(site, rel))
            # Nothing outside the site, and never a precompressed twin by its own name.
            if not full.startswith(site + os.sep) or full.endswith((".br", ".gz")):
                return None
            return full if os.path.isfile(full) else None

        def plain(self, status, text, send_body=True):
            self.plain_bytes(status, (text + "\n").encode(), send_body)

        def plain_bytes(self, status, body, send_body):
            self.send_response(status)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            if send_body:
                self.wfile.write(body)
            self.sent(status, len(body) if send_body else 0)

        def proxy(self, send_body):
            # Short plain answers: the game logs what happened instead of failing on an error page.
            if not service:
                return self.plain(502, "no game web service", send_body)
            url = service.rstrip("/") + self.path[len("/service"):]
            try:
                with urllib.request.urlopen(url, timeout=15) as answer:
                    body, status = answer.read(MAX_SERVICE_ANSWER), answer.status
            except urllib.error.HTTPError as e:
                body, status = e.read(MAX_SERVICE_ANSWER), e.code
            except OSError:
                return self.plain(502, "the game web service does not answer", send_body)
            self.plain_bytes(status, body, send_body)

        def log_request(self, code="-", size="-"):
            pass  # each answer is logged once it is sent, with its body's size (sent())

        def sent(self, status, size, coding=None):
            # "serve: GET /game-rest.data 200 1737118 br": what went over the wire (bench/measure_web.mjs).
            sys.stderr.write(f"serve: {self.command} {self.path} {status} {size}{' ' + coding if coding else ''}\n")

        def log_message(self, fmt, *args):
            sys.stderr.write("serve: " + (fmt % args) + "\n")

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--service", default="")
    args = parser.parse_args()
    socketserver.TCPServer.allow_reuse_address = True
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler_for(args.site, args.service)) as server:
        print(f"serving http://127.0.0.1:{server.server_address[1]}/", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()

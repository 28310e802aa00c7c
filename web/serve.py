#!/usr/bin/env python3
"""Serves the web build on a loopback port: python3 web/serve.py SITE_DIR [--port N] [--service URL]

Prints "serving http://127.0.0.1:PORT/" once it listens (port 0 picks a free one). With
--service, requests under /service/ are passed to the game web service at URL, so the game
reaches it from the page's own origin (no cross-origin rules involved)."""
import argparse
import http.server
import socketserver
import sys
import urllib.error
import urllib.request

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
         ".html": "text/html; charset=utf-8"}


def handler_for(site, service):
    class Handler(http.server.SimpleHTTPRequestHandler):
        extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES}

        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=site, **kwargs)

        def end_headers(self):
            # A rebuilt game must never meet a cached older half of itself.
            self.send_header("Cache-Control", "no-cache")
            super().end_headers()

        def do_GET(self):
            if self.path.startswith("/service/"):
                return self.proxy()
            return super().do_GET()

        def proxy(self):
            if not service:
                self.send_error(502, "no game web service")
                return
            url = service.rstrip("/") + self.path[len("/service"):]
            try:
                with urllib.request.urlopen(url, timeout=15) as answer:
                    body, status = answer.read(1 << 20), answer.status
            except urllib.error.HTTPError as e:
                body, status = e.read(1 << 20), e.code
            except OSError:
                self.send_error(502, "the game web service does not answer")
                return
            self.send_response(status)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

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

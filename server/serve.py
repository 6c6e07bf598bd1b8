#!/usr/bin/env python3
"""Gobbleroo's vendor site: serves the files under www/ and writes down the error reports that
the program sends to /products/errorreport.asp, one JSON line each.

    python3 server/serve.py                 # http://127.0.0.1:8080, reports on standard output
    python3 server/serve.py --port 0        # any free port (the first line says which)
    python3 server/serve.py --log reports.jsonl --bind 0.0.0.0   # serve other machines too

Then start the program with GOBBLEROO_SERVER=http://127.0.0.1:8080.
"""

import argparse
import datetime
import functools
import http.server
import json
import os
import sys
import urllib.parse

SITE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "www")
REPORT_PATH = "/products/errorreport.asp"
REPORT_FIELDS = ("application", "errorlocation", "errornumber", "errordescription")
# A report is three short values; anything longer is cut, so nobody can fill the disk.
MAX_FIELD = 2000


class SiteHandler(http.server.SimpleHTTPRequestHandler):
    server_version = "GobblerooSite/1.0"
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".asp": "text/html; charset=utf-8",
        ".html": "text/html; charset=utf-8",
    }

    def do_GET(self):
        address = urllib.parse.urlsplit(self.path)
        if address.path == REPORT_PATH:
            self.receive_report(address.query)
        else:
            super().do_GET()

    def receive_report(self, query):
        values = urllib.parse.parse_qs(query, keep_blank_values=True)
        record = {
            "time": datetime.datetime.now(datetime.timezone.utc).isoformat(timespec="seconds"),
            "from": self.client_address[0],
        }
        for field in REPORT_FIELDS:
            record[field] = values.get(field, [""])[0][:MAX_FIELD]
        # json.dumps escapes line ends and control characters: one report stays one line.
        self.server.reports.write(json.dumps(record) + "\n")
        self.server.reports.flush()
        body = b"Thank you for your report."
        self.send_response(200)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def list_directory(self, path):
        self.send_error(404, "Not Found")
        return None

    def log_message(self, format, *args):
        if not self.server.quiet:
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve Gobbleroo's vendor site.")
    parser.add_argument("--bind", default="127.0.0.1", help="address to listen on (loopback)")
    parser.add_argument("--port", type=int, default=8080, help="port, 0 for any free one")
    parser.add_argument("--log", help="append error reports to this file (default: stdout)")
    parser.add_argument("--quiet", action="store_true", help="do not log every request")
    options = parser.parse_args()

    handler = functools.partial(SiteHandler, directory=SITE)
    server = http.server.ThreadingHTTPServer((options.bind, options.port), handler)
    server.daemon_threads = True
    server.quiet = options.quiet
    server.reports = open(options.log, "a", encoding="utf-8") if options.log else sys.stdout
    host, port = server.server_address[:2]
    print(f"Serving http://{host}:{port}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
